/*
 * Answers message boxes, file dialogs and popup menus that open on the responder's own thread
 * while a command waits in their modal loops, and records what they showed. A thread timer drives
 * it: those loops dispatch the timer, Tick walks the thread's top-level windows through Visit, and
 * Handle or HandleMenu reads a popup and posts its reply. Planned answers are taken from the front
 * of queues, so they must be planned in the order the popups will come. Once read, a window goes
 * into m_handled, which keeps later ticks from answering it again.
 */
#include "tests/ui/PopupResponder.h"

#include <commctrl.h>

#include "ui/resource.h"

namespace {

// SetTimer's callback carries no user pointer, so Tick finds its object here. The constructor
// overwrites it and the destructor clears it: one responder at a time.
PopupResponder* g_responder = nullptr;

constexpr int kMessageBoxText = 0xFFFF;
constexpr int kMessageBoxIcon = 0x440;
constexpr int kModernFileName = 0x480;
constexpr int kClassicFileName = 0x47C;

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return lstrcmpiW(className, name) == 0;
}

// The push button with the given id; other children carry id 1 as well.
HWND FindButton(HWND dialog, int id) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id && HasClass(child, L"Button")) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

// The buffer has one place more than the length, for the null GetWindowTextW writes: a 5-character
// caption is read into 6 places and cut back to 5.
std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

void SetText(HWND window, const std::u16string& text) {
    SetWindowTextW(window, reinterpret_cast<const wchar_t*>(text.c_str()));
}

// The list changes only the bits named in stateMask, so both flags go there as well as in state.
void SelectRow(HWND main, int row) {
    LVITEMW state = {};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(GetDlgItem(main, IDC_EVENTS), LVM_SETITEMSTATE, row,
                 reinterpret_cast<LPARAM>(&state));
}

PopupResponder::PopupResponder() {
    g_responder = this;
    m_timer = SetTimer(nullptr, 0, 30, Tick);
}

PopupResponder::~PopupResponder() {
    KillTimer(nullptr, m_timer);
    g_responder = nullptr;
}

void CALLBACK PopupResponder::Tick(HWND, UINT, UINT_PTR, DWORD) {
    // KillTimer leaves timer messages already queued, so a tick may still come after the
    // destructor. m_busy turns away a tick that arrives while a callback such as whileOpen pumps
    // messages.
    if (g_responder == nullptr || g_responder->m_busy) {
        return;
    }
    g_responder->m_busy = true;
    // The Enter that chooses a menu's marked item goes one tick after the
    // key that marked it, once the menu has taken that key.
    if (g_responder->m_confirmMenu != nullptr) {
        if (IsWindow(g_responder->m_confirmMenu)) {
            PostMessageW(g_responder->m_confirmMenu, WM_KEYDOWN, VK_RETURN, 0);
        }
        // Done before the windows are visited: HandleMenu may set m_confirmMenu there, and Enter
        // would otherwise follow Up within the same tick.
        g_responder->m_confirmMenu = nullptr;
    }
    EnumThreadWindows(GetCurrentThreadId(), Visit, reinterpret_cast<LPARAM>(g_responder));
    g_responder->CancelRefusingDialogs();
    g_responder->m_busy = false;
}

BOOL CALLBACK PopupResponder::Visit(HWND window, LPARAM self) {
    auto* responder = reinterpret_cast<PopupResponder*>(self);
    if (IsWindowVisible(window) && HasClass(window, L"#32768") &&
        !responder->m_handled.count(window)) {
        responder->HandleMenu(window);
        return TRUE;
    }
    if (IsWindowVisible(window) && HasClass(window, L"#32770") &&
        !responder->m_ignored.count(window) && !responder->m_handled.count(window)) {
        responder->Handle(window);
    }
    return TRUE;
}

void PopupResponder::Handle(HWND popup) {
    const HWND text = GetDlgItem(popup, kMessageBoxText);
    if (text != nullptr) {
        MessageBoxSeen seen;
        seen.text = WindowText(text);
        seen.caption = WindowText(popup);
        const auto icon =
            reinterpret_cast<HICON>(SendDlgItemMessageW(popup, kMessageBoxIcon, STM_GETICON, 0, 0));
        // System icons loaded with a null instance are shared, so comparing handles is enough. A
        // box without an icon leaves all three flags false.
        seen.errorIcon = icon != nullptr && icon == LoadIconW(nullptr, IDI_ERROR);
        seen.informationIcon = icon != nullptr && icon == LoadIconW(nullptr, IDI_INFORMATION);
        seen.warningIcon = icon != nullptr && icon == LoadIconW(nullptr, IDI_WARNING);
        seen.owner = GetWindow(popup, GW_OWNER);
        GetWindowRect(popup, &seen.place);
        for (HWND child = GetWindow(popup, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (HasClass(child, L"Button")) {
                seen.buttons.push_back(GetDlgCtrlID(child));
                // Button types are values, not single flags, so the type bits are masked out and
                // compared whole.
                if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                    seen.defaultButton = GetDlgCtrlID(child);
                }
            }
        }
        messageBoxes.push_back(seen);
        m_handled.insert(popup);
        if (whileBoxOpen) {
            whileBoxOpen(seen);
        }
        // The box belongs to a file dialog that was given a path with cancelIfStillOpen;
        // CancelRefusingDialogs acts on this mark later.
        if (m_cancelWhenAlone.count(seen.owner)) {
            m_refused.insert(seen.owner);
        }
        // Unplanned, a box is confirmed: OK where it has one, else its
        // default button.
        int answer = FindButton(popup, IDOK) != nullptr ? IDOK : seen.defaultButton;
        // Read after whileBoxOpen has run, so with an empty queue an answer planned in that
        // callback goes to this very box.
        if (!m_boxAnswers.empty()) {
            answer = m_boxAnswers.front();
            m_boxAnswers.pop_front();
        }
        PostMessageW(popup, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(FindButton(popup, answer)));
        return;
    }
    // The shell's dialog has no owner; the classic one is owned by the
    // window that was active. Its file-name box is a combo box, or an edit
    // box when the caller used the older, shorter structure.
    HWND name = GetDlgItem(popup, kClassicFileName);
    if (name == nullptr) {
        name = GetDlgItem(popup, kModernFileName);
    }
    // The popup stays out of m_handled and no planned answer is used up, so the next tick tries
    // again.
    if (name == nullptr) {
        return;  // not ready yet
    }
    const FileDialogKind kind =
        GetWindow(popup, GW_OWNER) == nullptr ? FileDialogKind::Modern : FileDialogKind::Classic;
    m_handled.insert(popup);
    fileDialogs.push_back(kind);
    // Without a plan the path stays empty, which cancels the dialog below.
    FileAnswer answer;
    if (!m_answers.empty()) {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    // Runs before the path is typed, so it still sees the name the dialog proposes.
    if (answer.inspect) {
        answer.inspect(popup);
    }
    if (answer.whileOpen) {
        answer.whileOpen();
    }
    if (answer.path.empty()) {
        PostMessageW(popup, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SetText(name, answer.path);
    // Posted, so Tick returns before the dialog acts. If it were sent, a box the dialog opens in
    // reply would run its loop with m_busy still set, and no tick would answer it.
    PostMessageW(popup, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(FindButton(popup, IDOK)));
    if (answer.cancelIfStillOpen) {
        m_cancelWhenAlone.insert(popup);
    }
}

void PopupResponder::HandleMenu(HWND window) {
    constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, kGetMenu, 0, 0));
    if (menu == nullptr) {
        return;
    }
    m_handled.insert(window);
    MenuSeen seen;
    GetWindowRect(window, &seen.place);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        // Set up afresh for each item, because GetMenuItemInfoW overwrites cch with the length of
        // the text it found.
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 128;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        MenuItemSeen item;
        // A separator keeps the defaults: id 0, empty text, not enabled.
        if ((info.fType & MFT_SEPARATOR) == 0) {
            item.id = info.wID;
            item.text = reinterpret_cast<const char16_t*>(text);
            item.enabled = (info.fState & MFS_DISABLED) == 0;
        }
        seen.items.push_back(item);
    }
    menus.push_back(seen);
    // The menu's own loop reads the keys of this thread.
    if (m_menuKeys.empty()) {
        PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
        return;
    }
    if (m_menuKeys.front() == kLastItem) {
        PostMessageW(window, WM_KEYDOWN, VK_UP, 0);
        m_confirmMenu = window;
    } else {
        PostMessageW(window, WM_CHAR, m_menuKeys.front(), 0);
    }
    m_menuKeys.pop_front();
}

// A file dialog that refused the typed path with a box of its own is
// cancelled once that box is gone.
void PopupResponder::CancelRefusingDialogs() {
    for (auto it = m_cancelWhenAlone.begin(); it != m_cancelWhenAlone.end();) {
        const HWND dialog = *it;
        // The dialog took the path and closed, so there is nothing to cancel.
        if (!IsWindow(dialog) || !IsWindowVisible(dialog)) {
            it = m_cancelWhenAlone.erase(it);
            continue;
        }
        // A modal box disables its owner while open. A refused path thus goes: box seen, dialog
        // marked in m_refused, box answered, dialog enabled again, and only then Cancel.
        if (m_refused.count(dialog) && IsWindowEnabled(dialog)) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            it = m_cancelWhenAlone.erase(it);
            continue;
        }
        ++it;
    }
}
