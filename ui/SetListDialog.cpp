#include "ui/SetListDialog.h"

#include <windowsx.h>
#include <commctrl.h>

#include <utility>

#include "ui/DialogWindowOperations.h"
#include "ui/EventList.h"
#include "ui/FitToScreen.h"
#include "ui/SetListSize.h"
#include "ui/SetListView.h"
#include "win/AccessibleName.h"

namespace {

// Posted when a name typed in the list is to be given to its set: the list's
// edit has ended by then, and the questions and messages of a rename are not
// shown from inside the list's notification.
constexpr UINT kRenameMessage = WM_APP + 1;
// Posted by the read beside the window once it has read every set.
constexpr UINT kReadMessage = WM_APP + 2;

// The buttons that act on the selected set.
constexpr int kSetButtons[] = {IDC_SET_OPEN, IDC_SET_PACK, IDC_SET_RENAME, IDC_SET_DELETE,
                               IDC_SET_SHOW};

constexpr ResizeEntry kResizeMap[] = {
    {IDC_SETS, DLSZ_SIZE_X | DLSZ_SIZE_Y}, {IDC_SET_OPEN, DLSZ_MOVE_X},
    {IDC_SET_PACK, DLSZ_MOVE_X},           {IDC_SET_RENAME, DLSZ_MOVE_X},
    {IDC_SET_DELETE, DLSZ_MOVE_X},         {IDC_SET_SHOW, DLSZ_MOVE_X},
    {IDCANCEL, DLSZ_MOVE_X | DLSZ_MOVE_Y}, {-1, 0},
};

std::u16string ItemText(HWND list, int row) {
    wchar_t text[1024] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return reinterpret_cast<const char16_t*>(text);
}

// Whether a message asks the dialog to do something: a button, Esc, a key or
// a click the list passes on, or a name typed in it.
bool IsCommand(UINT message, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_CLOSE:
        case kRenameMessage:
            return true;
        case WM_NOTIFY:
            switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
                case LVN_KEYDOWN:
                case LVN_COLUMNCLICK:
                case LVN_BEGINLABELEDIT:
                case NM_RETURN:
                case NM_DBLCLK:
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// Whether a command closes the dialog: Esc, "Zamknij", the title bar's close.
bool IsClosing(UINT message, WPARAM wParam) {
    return message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL);
}

}  // namespace

bool SetListDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    // One command at a time: long work answers this dialog's messages, and a
    // second command (or closing the list) must not act on a set that the
    // first one is changing. A label edit asked for then is refused.
    // While the sets are read beside the window, only closing is taken: a
    // command never acts on a list half read.
    if (IsCommand(message, lParam) &&
        (m_open > 0 || (m_reading.Reading() && !IsClosing(message, wParam)))) {
        result = message == WM_NOTIFY ? TRUE : 0;
        return true;
    }
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog();
            result = FALSE;  // the focus is set on the list
            return true;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam));
            return true;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result);
        case WM_SIZE:
            m_resizer.OnSize(wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return true;
        case WM_GETMINMAXINFO:
            m_resizer.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return true;
        case kRenameMessage:
            Rename(m_renameFrom, m_renameTo);
            return true;
        case kReadMessage: {
            std::vector<ListedSet> sets;
            if (m_reading.Finished(wParam, sets)) {
                ShowRead(std::move(sets));
            }
            return true;
        }
        case WM_SETCURSOR:
            if (m_reading.Reading() && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
                result = TRUE;
                return true;
            }
            return false;
        case WM_DESTROY:
            // The read ends before the window it reports to goes.
            m_reading.Stop();
            return false;
        default:
            return false;
    }
}

void SetListDialog::OnInitDialog() {
    if (m_font != nullptr) {
        const WPARAM font = reinterpret_cast<WPARAM>(m_font);
        SendMessageW(m_hWnd, WM_SETFONT, font, FALSE);
        for (HWND child = GetWindow(m_hWnd, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            SendMessageW(child, WM_SETFONT, font, FALSE);
        }
    }
    const HWND list = List();
    InitSetListView(list, m_dpi);
    // The list has no label of its own to be named by.
    SetAccessibleName(list, L"Zestawy");
    m_resizer.Init(m_hWnd, kResizeMap, WS_THICKFRAME);
    // Measured while the controls are where the template put them.
    SIZE least = SetListLeastSize(m_hWnd, m_resizer);
    PlaceForCutTemplate(m_hWnd, IDD, m_resizer, least);
    // As large as the template asks, within the screen's work area, and
    // centred there; never smaller than every button needs when dragged.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(GetWindow(m_hWnd, GW_OWNER), MONITOR_DEFAULTTONEAREST),
                        &monitor)) {
        const RECT& work = monitor.rcWork;
        RECT window = {};
        GetWindowRect(m_hWnd, &window);
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        FitToWorkArea(m_hWnd, m_resizer, work, least);
    }
    m_resizer.SetMinTrackSize(least);
    Refresh({}, 0);
}

void SetListDialog::Refresh(const std::u16string& name, int row) {
    m_focusName = name;
    m_focusRow = row;
    std::vector<ListedSet> sets;
    if (m_reading.Start(m_hWnd, kReadMessage, sets)) {
        ShowRead(std::move(sets));
        return;
    }
    // Read beside the window: no row of the old list stays meanwhile.
    const HWND list = List();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    m_sets.clear();
    SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
    for (int id : kSetButtons) {
        EnableWindow(GetDlgItem(id), FALSE);
    }
}

void SetListDialog::ShowRead(std::vector<ListedSet> sets) {
    const HWND list = List();
    m_sets = std::move(sets);
    FillSetListView(list, m_sets, m_sortColumn, m_ascending);
    for (int id : kSetButtons) {
        EnableWindow(GetDlgItem(id), TRUE);
    }
    const std::u16string& name = m_focusName;
    const int row = m_focusRow;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int at = name.empty() ? -1 : RowOfSet(list, m_sets, name);
    if (at < 0) {
        at = row < count ? row : count - 1;
    }
    SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
    if (at >= 0) {
        SelectSetRow(list, at);
    }
}

std::u16string SetListDialog::Selected() const {
    const int index = SelectedSetIndex(List());
    return index < 0 ? std::u16string() : m_sets[static_cast<size_t>(index)].name;
}

void SetListDialog::OnCommand(int id) {
    const std::u16string name = Selected();
    switch (id) {
        case IDOK:
        case IDC_SET_OPEN:
            Open();
            break;
        case IDCANCEL:
            m_reading.AskToStop();
            EndDialog(m_hWnd, IDCANCEL);
            break;
        case IDC_SET_PACK:
            if (!name.empty()) {
                {
                    const ModalScope busy(m_open);
                    m_actions.Pack(m_hWnd, name);
                }
                Refresh(name, SelectedRow(List()));
            }
            break;
        case IDC_SET_RENAME:
            if (!name.empty()) {
                SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List()), TRUE);
                SendMessageW(List(), LVM_EDITLABELW, SelectedRow(List()), 0);
            }
            break;
        case IDC_SET_DELETE:
            Delete();
            break;
        case IDC_SET_SHOW:
            if (!name.empty()) {
                const ModalScope busy(m_open);
                m_actions.ShowInFolder(m_hWnd, name);
            }
            break;
        default:
            break;
    }
}

void SetListDialog::Open() {
    const std::u16string name = Selected();
    if (name.empty()) {
        return;
    }
    m_toOpen = name;
    EndDialog(m_hWnd, IDOK);
}

void SetListDialog::Delete() {
    const std::u16string name = Selected();
    if (name.empty()) {
        return;
    }
    const int row = SelectedRow(List());
    {
        const ModalScope busy(m_open);
        m_actions.Delete(m_hWnd, name);
    }
    // Gone: the row that took its place, or the one before at the end.
    Refresh(name, row);
}

void SetListDialog::Rename(const std::u16string& name, const std::u16string& typed) {
    const int row = RowOfSet(List(), m_sets, name);
    std::u16string renamed;
    {
        const ModalScope busy(m_open);
        renamed = m_actions.Rename(m_hWnd, name, typed);
    }
    Refresh(renamed.empty() ? name : renamed, row < 0 ? 0 : row);
}

bool SetListDialog::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.idFrom != IDC_SETS) {
        return false;
    }
    switch (header.code) {
        case LVN_COLUMNCLICK: {
            const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
            m_ascending = column == m_sortColumn ? !m_ascending : true;
            m_sortColumn = column;
            SortSetListView(List(), m_sets, m_sortColumn, m_ascending);
            return true;
        }
        case LVN_KEYDOWN:
            switch (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey) {
                case VK_F2:
                    OnCommand(IDC_SET_RENAME);
                    return true;
                case VK_DELETE:
                    Delete();
                    return true;
                default:
                    return false;
            }
        case NM_RETURN:
        case NM_DBLCLK:
            Open();
            return true;
        case LVN_BEGINLABELEDIT:
            result = FALSE;  // the name may be edited
            return true;
        case LVN_ENDLABELEDIT: {
            const auto& edit = reinterpret_cast<const NMLVDISPINFOW&>(header);
            // The row keeps its text: the list is read again once the set
            // has its new name, or keeps its old one.
            result = FALSE;
            if (edit.item.pszText == nullptr) {
                return true;  // cancelled
            }
            m_renameFrom = ItemText(List(), edit.item.iItem);
            m_renameTo = reinterpret_cast<const char16_t*>(edit.item.pszText);
            PostMessageW(m_hWnd, kRenameMessage, 0, 0);
            return true;
        }
        default:
            return false;
    }
}
