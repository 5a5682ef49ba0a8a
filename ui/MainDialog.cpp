#include "ui/MainDialog.h"

#include <windowsx.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstddef>

#include "catalogue/Catalogue.h"
#include "generate/GenerateSet.h"
#include "packs/InstallSet.h"
#include "platform/Win32OemCodePage.h"
#include "sound/SoundCheck.h"
#include "store/LoadSet.h"
#include "store/RecoverSets.h"
#include "system/SavingLock.h"
#include "text/Paths.h"
#include "ui/CellTips.h"
#include "ui/DialogWindowOperations.h"
#include "ui/EventList.h"
#include "ui/FileDrop.h"
#include "ui/FitToScreen.h"
#include "ui/ListMenu.h"
#include "ui/PackCommand.h"
#include "ui/SoundFilePicker.h"
#include "ui/WindowOrder.h"
#include "ui/WorkProgress.h"
#include "win/AccessibleName.h"

namespace {

constexpr char16_t kErrorCaption[] = u"Błąd";
constexpr char16_t kNothingToAssign[] =
    u"Musisz zaznaczyć na liście element do którego chcesz przypisać plik!";
constexpr char16_t kNothingToClear[] =
    u"Musisz zaznaczyć na liście element w którym chcesz usunąć plik!";
constexpr char16_t kQuestionCaption[] = u"Tonvaro";
constexpr char16_t kCloseWithUnsavedWork[] =
    u"Przypisania i pola, które nie zostały zapisane w zestawie, zostaną utracone. "
    u"Zamknąć program?";
constexpr char16_t kSkippedFiles[] =
    u"Pominięto pliki, które nie są dźwiękami MP3 ani WAV albo nie zmieściły się na liście:";
constexpr char16_t kSkippedFolders[] = u"Pominięto foldery:";
constexpr char16_t kLoadReplacesWork[] =
    u"Wczytanie zestawu zastąpi przypisania i pola, które nie zostały zapisane w zestawie. "
    u"Kontynuować?";
constexpr char16_t kNotASoundPicked[] = u"Wybrany plik nie jest dźwiękiem MP3 ani WAV:\n";
constexpr char16_t kSoundPickerTitle[] = u"Wybierz dźwięk: ";
constexpr char16_t kInstalledBefore[] = u"Zainstalowano zestaw „";
constexpr char16_t kInstalledAfter[] = u"”.";
constexpr char16_t kDropOnARow[] =
    u"Upuść pliki dźwiękowe na wiersz zdarzenia, od którego mają zostać przypisane.";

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
      m_sound(sound) {}

bool MainDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // One box at a time: while a message box, a question or a file dialog of
    // ours is open, no command of the window runs, so that nothing changes or
    // opens behind it. The modern file dialog has no owner and leaves this
    // window enabled; commands are therefore stopped here, before any of them
    // is told apart.
    if (m_open > 0 && IsCommand(message, lParam)) {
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
                    result = AssignToSelected();
                    return true;
                case IDC_GENERATE:
                    result = GenerateSet();
                    return true;
                case IDC_CLEAR:
                    result = ClearSelected();
                    return true;
                default:
                    return false;
            }
        case WM_SIZE:
            m_resizer.OnSize(wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            result = 0;
            return true;
        case WM_GETMINMAXINFO:
            m_resizer.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            result = 0;
            return true;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) != m_list) {
                return false;
            }
            result = OnContextMenu(m_list, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom != m_list) {
                return false;
            }
            result = 0;
            return OnListNotify(*header);
        }
        case WM_DROPFILES:
            result = OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return true;
        case kRecoverMessage:
            RecoverInterruptedSaves();
            result = 0;
            return true;
        case MM_MCINOTIFY:
            if (m_preview) {
                m_preview->OnMciNotify(wParam, lParam);
            }
            result = 0;
            return true;
        case WM_TIMER:
            if (wParam != SoundPreview::kWaveTimer) {
                return false;
            }
            if (m_preview) {
                m_preview->OnWaveTimer();
            }
            result = 0;
            return true;
        default:
            return false;
    }
}

LRESULT MainDialog::OnInitDialog() {
    m_ending = false;
    MakeFont();
    m_list = InitEventList(m_hWnd, m_themeFacts, m_readDpi());
    ApplyFont();
    SetReadingOrder(m_hWnd);
    AddCellTips(m_list);
    // The list and the source box have no label of their own to be named by.
    SetAccessibleName(m_list, L"Zdarzenia i dźwięki");
    SetAccessibleName(GetDlgItem(IDC_SOURCE), L"Źródło dźwięku");
    m_resizer.Init(m_hWnd, kResizeMap, WS_THICKFRAME);
    FitToScreen(m_hWnd, m_resizer);
    m_preview.emplace(m_sound, m_system, m_hWnd);
    m_previewRow = -1;
    AcceptDrops(m_hWnd);
    m_saved = Contents();
    PostMessageW(m_hWnd, kRecoverMessage, 0, 0);
    return 0;  // the program sets no focus of its own
}

LRESULT MainDialog::OnDestroy() {
    m_preview.reset();  // stops what plays
    m_list = nullptr;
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
    if (m_ending || m_open > 0) {
        return 0;
    }
    if (HasUnsavedWork() && !Ask(kCloseWithUnsavedWork)) {
        return 0;
    }
    m_ending = true;
    EndDialog(m_hWnd, result);
    return 0;
}

WindowContents MainDialog::Contents() {
    DialogWindowOperations window(m_hWnd, m_list, m_open);
    return ReadWindowContents(window);
}

void MainDialog::Tell(const std::u16string& text, MessageIcon icon) {
    DialogWindowOperations(m_hWnd, m_list, m_open)
        .ShowMessage(text, icon == MessageIcon::Error ? kErrorCaption : kQuestionCaption, icon);
}

bool MainDialog::Ask(const std::u16string& text) {
    return DialogWindowOperations(m_hWnd, m_list, m_open).AskYesNo(text, kQuestionCaption);
}

template <typename Picker>
std::u16string MainDialog::PickFile(Picker picker) {
    const HWND list = m_list;
    std::u16string path;
    {
        const ModalScope open(m_open);
        path = picker();
    }
    // The modern dialog has no owner: the window may have been destroyed
    // while it was open.
    if (m_ending || m_list != list || !IsWindow(list)) {
        return {};
    }
    return path;
}

void MainDialog::SetRow(int row, const std::u16string& value) {
    if (row == m_previewRow && m_preview && RowFileValue(m_list, row) != value) {
        m_preview->Stop();
        m_previewRow = -1;
    }
    SetRowFileValue(m_list, row, value);
}

bool MainDialog::HasUnsavedWork() {
    return Contents() != m_saved;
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

LRESULT MainDialog::AssignToSelected() {
    const int row = SelectedRow(m_list);
    if (row < 0) {
        Tell(kNothingToAssign, MessageIcon::Error);
        return 0;
    }
    AssignToRow(row);
    return 0;
}

void MainDialog::AssignToRow(int row) {
    const int position = static_cast<int>(SendMessageW(GetDlgItem(IDC_SOURCE), CB_GETCURSEL, 0, 0));
    std::u16string value = PlaceholderOf(position);
    if (value.empty()) {
        // The picker says which event the sound is for: the selection may
        // move while the modern dialog is open, the row it fills does not.
        const std::u16string title = kSoundPickerTitle + EventLabel(static_cast<unsigned>(row));
        value = PickFile([&] { return PickSoundFile(m_readVersion(), title); });
        if (value.empty()) {
            return;
        }
        if (CheckSoundFile(m_system, value).state != SoundFileState::Sound) {
            Tell(kNotASoundPicked + value, MessageIcon::Error);
            return;
        }
    }
    SetRow(row, value);
    FocusRow(row);
}

bool MainDialog::OnListNotify(const NMHDR& header) {
    switch (header.code) {
        case LVN_KEYDOWN:
            // Delete in the list clears the selected row as "Usuń zaznaczenie"
            // does; with no row selected there is nothing to say.
            if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey != VK_DELETE) {
                return false;
            }
            if (SelectedRow(m_list) >= 0) {
                ClearSelected();
            }
            return true;
        case NM_DBLCLK: {
            // A double-click on a row does what "Ustaw..." does for it.
            const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
            if (row < 0 || row >= RowCount(m_list)) {
                return false;
            }
            SelectRow(row);
            AssignToRow(row);
            return true;
        }
        case NM_SETFOCUS:
            // Reached with Tab and nothing selected, the list still shows
            // where the arrows, Space and the menu key start: its first row
            // takes the focus mark, without being selected.
            if (RowCount(m_list) > 0 &&
                SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) < 0) {
                LVITEMW state = {};
                state.stateMask = LVIS_FOCUSED;
                state.state = LVIS_FOCUSED;
                SendMessageW(m_list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            }
            return false;
        default:
            return false;
    }
}

LRESULT MainDialog::ClearSelected() {
    const int row = SelectedRow(m_list);
    if (row < 0) {
        Tell(kNothingToClear, MessageIcon::Error);
        return 0;
    }
    SetRow(row, u"");
    return 0;
}

void MainDialog::RecoverInterruptedSaves() {
    const ModalScope busy(m_open);
    const std::u16string folder = FolderOf(m_system.ProgramPath());
    // While another window saves there, what its run stages is not a
    // leftover: that window, or the next start, looks at it.
    const SavingLock lock(m_system, folder);
    if (!lock.Held()) {
        return;
    }
    const Recovery recovery = RecoverSets(m_system, folder);
    if (!recovery.finished.empty() || !recovery.restored.empty() || !recovery.keptAside.empty() ||
        !recovery.leftAlone.empty()) {
        // The dialog is shown only once its first messages are handled: what
        // is said at start stands in front of the window, not alone.
        ShowWindow(m_hWnd, SW_SHOW);
        UpdateWindow(m_hWnd);
    }
    const std::u16string report = RecoveryReport(recovery);
    if (!report.empty()) {
        Tell(report, MessageIcon::Information);
    }
    if (!recovery.leftAlone.empty()) {
        Tell(LeftAloneReport(recovery.leftAlone), MessageIcon::Error);
    }
}

LRESULT MainDialog::GenerateSet() {
    // The whole generation counts as a box of ours: the shell may show a
    // question of its own while it sends an old set to the Recycle Bin, and
    // nothing may change or close the window meanwhile.
    const ModalScope busy(m_open);
    // A sound being played may be held open inside the set that is about to
    // be renamed.
    if (m_preview) {
        m_preview->Stop();
    }
    m_previewRow = -1;
    DialogWindowOperations window(m_hWnd, m_list, m_open);
    const ObservedWork work(m_system, m_hWnd);
    if (::GenerateSet(window, m_system)) {
        m_saved = Contents();
    }
    return 0;
}

void MainDialog::FocusRow(int row) {
    SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_list), TRUE);
    SelectRow(row);
}

void MainDialog::SelectRow(int row) {
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(m_list, LVM_ENSUREVISIBLE, row, FALSE);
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
        SelectRow(row);
    }
    const bool hasValue = row >= 0 && !RowFileValue(m_list, row).empty();
    switch (ShowListMenu(m_hWnd, at, row >= 0, hasValue, m_preview && m_preview->Playing())) {
        case IDM_PLAY:
            Preview(row);
            break;
        case IDM_STOP:
            if (m_preview) {
                m_preview->Stop();
            }
            m_previewRow = -1;
            break;
        case IDC_ASSIGN:
            AssignToSelected();
            break;
        case IDC_CLEAR:
            ClearSelected();
            break;
        case IDM_LOAD:
            LoadSetFromMenu();
            break;
        case IDM_PACK:
            PackSetFromMenu();
            break;
        default:
            break;
    }
    return 0;
}

bool MainDialog::MayReplaceWork() {
    return !HasUnsavedWork() || Ask(kLoadReplacesWork);
}

void MainDialog::LoadSetFromMenu() {
    const std::u16string folder = FolderOf(m_system.ProgramPath());
    const std::u16string path = PickFile([&] { return PickSetFile(m_readVersion(), folder); });
    if (path.empty() || !MayReplaceWork()) {
        return;
    }
    if (IsPackFileName(path)) {
        InstallSetFrom(path);
    } else {
        LoadSetFrom(path);
    }
}

void MainDialog::PackSetFromMenu() {
    const ModalScope busy(m_open);
    const ObservedWork work(m_system, m_hWnd);
    DialogWindowOperations window(m_hWnd, m_list, m_open);
    PackCommand(window, m_system, HasUnsavedWork(), [&](const std::u16string& setName) {
        return PickFile([&] { return PickPackFile(m_readVersion(), m_hWnd, setName); });
    });
}

void MainDialog::LoadSetFrom(const std::u16string& path) {
    const LoadResult result = LoadSet(path, m_system);
    if (!ShowLoadedSet(result)) {
        return;
    }
    const std::u16string summary = LoadSummary(result.set);
    if (!summary.empty()) {
        Tell(summary, MessageIcon::Information);
    }
}

void MainDialog::InstallSetFrom(const std::u16string& pack) {
    // A sound being played may be held open inside the set that the install
    // is about to replace.
    if (m_preview) {
        m_preview->Stop();
    }
    m_previewRow = -1;
    DialogWindowOperations window(m_hWnd, m_list, m_open);
    const Win32OemCodePage oem;
    InstalledSet installed;
    {
        const ModalScope busy(m_open);
        const ObservedWork work(m_system, m_hWnd);
        installed = InstallSet(window, m_system, oem, pack);
    }
    // The window changes only once the set is installed, and then shows it
    // as a load from beside the program does.
    if (!installed.installed || !ShowLoadedSet(LoadSet(installed.descriptor, m_system))) {
        return;
    }
    std::u16string text = kInstalledBefore + installed.name + kInstalledAfter;
    if (!installed.notes.empty()) {
        text += u"\n\n" + installed.notes;
    }
    Tell(text, MessageIcon::Information);
}

bool MainDialog::ShowLoadedSet(const LoadResult& result) {
    if (!result.loaded) {
        Tell(result.failure, MessageIcon::Error);
        return false;
    }
    if (m_preview) {
        m_preview->Stop();  // it played a row of the set being replaced
    }
    m_previewRow = -1;
    const LoadedSet& set = result.set;
    DialogWindowOperations window(m_hWnd, m_list, m_open);
    WriteWindowContents(window, {set.name, set.author, set.description, set.rows});
    // The window holds what the file holds: nothing unsaved.
    m_saved = Contents();
    const auto filled = std::find_if(set.rows.begin(), set.rows.end(),
                                     [](const std::u16string& value) { return !value.empty(); });
    FocusRow(filled == set.rows.end() ? 0 : static_cast<int>(filled - set.rows.begin()));
    return true;
}

void MainDialog::Preview(int row) {
    if (!m_preview) {
        return;
    }
    m_previewRow = row;
    const std::u16string failure = m_preview->Play(RowFileValue(m_list, row));
    if (!failure.empty()) {
        m_previewRow = -1;
        Tell(failure, MessageIcon::Error);
    }
}

LRESULT MainDialog::OnDropFiles(HDROP drop) {
    // Nothing changes behind a box or a file dialog of ours; the drop is
    // still finished, so that its memory is freed.
    if (m_open > 0) {
        FinishDrop(drop);
        return 0;
    }
    POINT point = {};
    std::vector<std::u16string> paths;
    if (!ReadDrop(drop, point, paths)) {
        return 0;
    }
    // A descriptor dropped alone, anywhere, opens the set; a pack installs
    // the set it holds.
    if (paths.size() == 1 && IsDescriptorFileName(paths[0]) && !IsFolder(paths[0])) {
        if (MayReplaceWork()) {
            LoadSetFrom(paths[0]);
        }
        return 0;
    }
    if (paths.size() == 1 && IsPackFileName(paths[0]) && !IsFolder(paths[0])) {
        if (MayReplaceWork()) {
            InstallSetFrom(paths[0]);
        }
        return 0;
    }
    MapWindowPoints(m_hWnd, m_list, &point, 1);
    LVHITTESTINFO hit = {};
    hit.pt = point;
    int row =
        static_cast<int>(SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if ((hit.flags & LVHT_ONITEM) == 0) {
        row = -1;
    }
    const DropPlan plan =
        PlanDrop(row, RowCount(m_list), paths, [this](const std::u16string& path) {
            return CheckSoundFile(m_system, path).state == SoundFileState::Sound;
        });
    if (!plan.onRow) {
        Tell(kDropOnARow, MessageIcon::Error);
        return 0;
    }
    for (const auto& [target, path] : plan.assignments) {
        SetRow(target, path);
    }
    if (!plan.assignments.empty()) {
        FocusRow(plan.assignments.front().first);
    }
    // Files first, then folders, each under its heading and apart by an
    // empty line, as the summary after loading a set has its sections.
    std::u16string text;
    const auto section = [&text](const char16_t* heading,
                                 const std::vector<std::u16string>& paths) {
        if (paths.empty()) {
            return;
        }
        text += text.empty() ? heading : u"\n\n" + std::u16string(heading);
        for (const std::u16string& path : paths) {
            text += u'\n' + path;
        }
    };
    section(kSkippedFiles, plan.skipped);
    section(kSkippedFolders, plan.skippedFolders);
    if (!text.empty()) {
        Tell(text, MessageIcon::Error);
    }
    return 0;
}
