#include "ui/MainDialog.h"

#include <windowsx.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <cstddef>

#include "ui/CellTips.h"
#include "ui/EventList.h"
#include "ui/FileDrop.h"
#include "ui/FitToScreen.h"
#include "ui/ListMenu.h"
#include "ui/WindowOrder.h"
#include "ui/commands/AssignCommand.h"
#include "ui/commands/CloseCommand.h"
#include "ui/commands/DropCommand.h"
#include "ui/commands/GenerateCommand.h"
#include "ui/commands/LoadCommand.h"
#include "ui/commands/NewSetCommand.h"
#include "ui/commands/PackCommand.h"
#include "ui/commands/PreviewCommand.h"
#include "ui/commands/SetListCommand.h"
#include "ui/commands/RecoveryCommand.h"
#include "win/AccessibleName.h"

namespace {

// Posted at start: what an interrupted save left is looked at once the
// window shows, so that what the user is told has the window as its owner.
constexpr UINT kRecoverMessage = WM_APP + 1;

constexpr ResizeEntry kResizeMap[] = {
    {IDC_EVENTS, DLSZ_SIZE_X | DLSZ_SIZE_Y},
    {IDC_DESCRIPTION, DLSZ_SIZE_X},
    {IDC_SETNAME, DLSZ_SIZE_X},
    {IDC_SOURCE, DLSZ_MOVE_Y | DLSZ_SQUEEZE_X},
    {IDC_ASSIGN, DLSZ_MOVE_Y | DLSZ_SQUEEZE_X},
    {IDC_CLEAR, DLSZ_MOVE_Y | DLSZ_SQUEEZE_X},
    {IDOK, DLSZ_MOVE_Y},
    {IDC_GENERATE, DLSZ_MOVE_X},
    {IDOK, DLSZ_MOVE_X},
    {-1, 0},
};

// Whether a message asks the window to do something: a button or any other
// WM_COMMAND, a context menu, or a key or a click that a control passes on.
bool IsCommand(UINT message, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_CONTEXTMENU:
            return true;
        case WM_NOTIFY:
            switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
                case LVN_KEYDOWN:
                case NM_RETURN:
                case NM_CLICK:
                case NM_DBLCLK:
                case NM_RCLICK:
                case NM_RDBLCLK:
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

}  // namespace

MainDialog::MainDialog(SystemOperations& system, ReadWindowsVersionFunction readVersion,
                       ThemeFacts& themeFacts, SoundSystem& sound, ReadScreenDpiFunction readDpi)
    : m_system(system),
      m_readVersion(readVersion),
      m_themeFacts(themeFacts),
      m_readDpi(readDpi),
      m_sound(sound),
      m_window(m_hWnd, system, readVersion) {}

bool MainDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // One box at a time: while a message box, a question or a file dialog of
    // ours is open, no command of the window runs, so that nothing changes or
    // opens behind it. The modern file dialog has no owner and leaves this
    // window enabled; commands are therefore stopped here, before any of them
    // is told apart.
    if (m_window.Open() > 0 && IsCommand(message, lParam)) {
        result = 0;
        return true;
    }
    switch (message) {
        case WM_INITDIALOG:
            result = OnInitDialog();
            return true;
        case WM_DESTROY:
            result = OnDestroy();
            return true;
        case WM_CLOSE:
            result = OnClose(0);
            return true;
        case WM_COMMAND:
            // Commands are told apart by control id alone.
            switch (LOWORD(wParam)) {
                case IDOK:
                    result = OnClose(1);
                    return true;
                case IDC_ASSIGN:
                    AssignToSelected(m_window);
                    break;
                case IDC_GENERATE:
                    GenerateCommand(m_window);
                    break;
                case IDC_CLEAR:
                    ClearSelected(m_window);
                    break;
                case IDM_SETS:
                    SetListCommand(m_window, m_font);
                    break;
                default:
                    return false;
            }
            result = 0;
            return true;
        case WM_SIZE:
            m_resizer.OnSize(wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            result = 0;
            return true;
        case WM_GETMINMAXINFO:
            m_resizer.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            result = 0;
            return true;
        case WM_CONTEXTMENU: {
            // The list's menu comes from the list, and from the keyboard
            // (Shift+F10, the menu key) wherever else the focus is in the
            // window: after a message box the focus is on "Generuj". The
            // text fields keep their own menus and never pass this on.
            const HWND from = reinterpret_cast<HWND>(wParam);
            const bool fromKeyboard = GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1;
            if (from != m_window.List() &&
                !(fromKeyboard && (from == m_hWnd || IsChild(m_hWnd, from)))) {
                return false;
            }
            result = OnContextMenu(m_window.List(), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return true;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom != m_window.List()) {
                return false;
            }
            result = 0;
            return OnListNotify(*header);
        }
        case WM_DROPFILES:
            DropCommand(m_window, reinterpret_cast<HDROP>(wParam));
            result = 0;
            return true;
        case kRecoverMessage:
            RecoverInterruptedSaves(m_window);
            result = 0;
            return true;
        case MM_MCINOTIFY:
            m_window.Preview().OnMciNotify(wParam, lParam);
            result = 0;
            return true;
        case WM_TIMER:
            if (wParam != SoundPreview::kWaveTimer) {
                return false;
            }
            m_window.Preview().OnWaveTimer();
            result = 0;
            return true;
        default:
            return false;
    }
}

LRESULT MainDialog::OnInitDialog() {
    m_window.SetEnding(false);
    MakeFont();
    m_window.SetList(InitEventList(m_hWnd, m_themeFacts, m_readDpi()));
    ApplyFont();
    SetReadingOrder(m_hWnd);
    AddCellTips(m_window.List());
    // The list and the source box have no label of their own to be named by.
    SetAccessibleName(m_window.List(), L"Zdarzenia i dźwięki");
    SetAccessibleName(GetDlgItem(IDC_SOURCE), L"Źródło dźwięku");
    m_resizer.Init(m_hWnd, kResizeMap, WS_THICKFRAME);
    FitToScreen(m_hWnd, m_resizer);
    m_window.Preview().Start(m_sound, m_system, m_hWnd);
    AcceptDrops(m_hWnd);
    m_listOfSets.Start(m_hWnd, 'O', IDM_SETS);
    m_window.MarkSaved(false);
    PostMessageW(m_hWnd, kRecoverMessage, 0, 0);
    return 0;  // the program sets no focus of its own
}

LRESULT MainDialog::OnDestroy() {
    m_listOfSets.Stop();
    m_window.Preview().End();  // stops what plays
    m_window.SetList(nullptr);
    if (m_font != nullptr) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
    return 0;
}

LRESULT MainDialog::OnClose(INT_PTR result) {
    // One box at a time: a close that arrives while a message box, a
    // question or a file dialog of ours is open (the modern file dialog
    // leaves this window usable) would end the window behind it.
    if (m_window.Ending() || m_window.Open() > 0) {
        return 0;
    }
    if (!MayClose(m_window)) {
        return 0;
    }
    m_window.SetEnding(true);
    EndDialog(m_hWnd, result);
    return 0;
}

void MainDialog::MakeFont() {
    // The full structure (504 bytes) first; systems before Vista know it
    // without the last field (500 bytes). Without any metrics, the system's
    // GUI font keeps the window readable.
    NONCLIENTMETRICSW metrics = {};
    LOGFONTW font = {};
    bool read = false;
    for (const UINT size :
         {UINT{sizeof(metrics)}, UINT{offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)}}) {
        metrics.cbSize = size;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &metrics, 0)) {
            read = true;
            break;
        }
    }
    if (read) {
        font = metrics.lfMessageFont;
    } else {
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    }
    m_font = CreateFontIndirectW(&font);
}

void MainDialog::ApplyFont() {
    const WPARAM font = reinterpret_cast<WPARAM>(m_font);
    SendMessageW(m_hWnd, WM_SETFONT, font, FALSE);
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, font, FALSE);
    }
}

bool MainDialog::OnListNotify(const NMHDR& header) {
    switch (header.code) {
        case LVN_KEYDOWN:
            // Delete in the list clears the selected row as "Usuń zaznaczenie"
            // does; with no row selected there is nothing to say.
            if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey != VK_DELETE) {
                return false;
            }
            if (SelectedRow(m_window.List()) >= 0) {
                ClearSelected(m_window);
            }
            return true;
        case NM_DBLCLK: {
            // A double-click on a row does what "Ustaw..." does for it.
            const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
            if (row < 0 || row >= RowCount(m_window.List())) {
                return false;
            }
            m_window.SelectRow(row);
            AssignToRow(m_window, row);
            return true;
        }
        case NM_SETFOCUS:
            // Reached with Tab and nothing selected, the list still shows
            // where the arrows, Space and the menu key start: its first row
            // takes the focus mark, without being selected.
            if (RowCount(m_window.List()) > 0 &&
                SendMessageW(m_window.List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                             LVNI_FOCUSED) < 0) {
                LVITEMW state = {};
                state.stateMask = LVIS_FOCUSED;
                state.state = LVIS_FOCUSED;
                SendMessageW(m_window.List(), LVM_SETITEMSTATE, 0,
                             reinterpret_cast<LPARAM>(&state));
            }
            return false;
        default:
            return false;
    }
}

LRESULT MainDialog::OnContextMenu(HWND from, int x, int y) {
    POINT at = {x, y};
    int row = -1;
    if (x == -1 && y == -1) {
        // From the keyboard, with or without a selected row: at the selected
        // row, else at the row with the focus mark, else at the list's
        // corner, wherever the mouse is. Without a selection, what needs a
        // row is disabled.
        row = SelectedRow(from);
        const int anchor = row >= 0
                               ? row
                               : static_cast<int>(SendMessageW(
                                     from, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        RECT bounds = {};
        bounds.left = LVIR_LABEL;
        if (anchor >= 0 &&
            SendMessageW(from, LVM_GETITEMRECT, anchor, reinterpret_cast<LPARAM>(&bounds)) != 0) {
            at = {bounds.left, bounds.bottom};
        } else {
            at = {0, 0};
        }
        ClientToScreen(from, &at);
    } else {
        LVHITTESTINFO hit = {};
        hit.pt = at;
        ScreenToClient(from, &hit.pt);
        row = static_cast<int>(SendMessageW(from, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (row < 0 || (hit.flags & LVHT_ONITEM) == 0) {
            return 0;  // no row there: no menu
        }
        m_window.SelectRow(row);
    }
    const bool hasValue = row >= 0 && !RowFileValue(m_window.List(), row).empty();
    switch (ShowListMenu(m_hWnd, at, row >= 0, hasValue, m_window.Preview().Playing())) {
        case IDM_PLAY:
            PreviewCommand(m_window, row);
            break;
        case IDM_STOP:
            m_window.Preview().Stop();
            break;
        case IDC_ASSIGN:
            AssignToSelected(m_window);
            break;
        case IDC_CLEAR:
            ClearSelected(m_window);
            break;
        case IDM_NEW:
            NewSetCommand(m_window);
            break;
        case IDM_SETS:
            SetListCommand(m_window, m_font);
            break;
        case IDM_LOAD:
            LoadCommand(m_window).FromMenu();
            break;
        case IDM_PACK:
            PackFromMenu(m_window);
            break;
        default:
            break;
    }
    return 0;
}
