// Reads and drives a running Tonvaro window from another process, one step a
// call, for tests/xdnd/release-preview-drop.sh, which gives the real X input
// (drops, clicks, keys) in between:
//
//   tonvaro_release_driver <step> [<argument>...]
//
//   wait-window <seconds>         the main window "Tonvaro v0.3" shown and answering
//   row-point <row>               prints "<x> <y>": the middle of the row's first cell
//   field-point <id>              prints "<x> <y>": the middle of the control
//   selected <row>                the list's selected row is row (-1: none)
//   focus <id>                    the control has the keyboard focus
//   layout                        prints the work area, the window and every control;
//                                 the window lies in the work area, every control in
//                                 the client area, no two overlap, 4 rows or more show
//   smallest                      the window made as small as it goes, then as layout
//   sets-layout                   the dialog "Zestawy w folderze programu" (open it with
//                                 command 2006) as layout, without the rows, and every
//                                 button as wide as its label in the message font
//   sets-smallest                 the dialog made as small as it goes, then as sets-layout
//   sets-close                    closes that dialog
//   tip-shown                     a tooltip of the program is shown; prints where
//   expect-box <caption> <line>...  a message box owned by the main window, with
//                                 this caption and the lines as its text
//   expect-box-starting <caption> <line>...  the same, its text these lines and
//                                 at least one more
//   box-inside                    a message box of the program is shown, its window
//                                 inside the work area of its monitor; prints where,
//                                 and its text
//   press-ok                      presses OK on the message box; it goes away
//   box-focus <id>                a message box is shown and its button with this id
//                                 (6: Yes, 7: No) has the keyboard focus; prints its label
//   file-dialog                   a file dialog of the program is shown, the keyboard
//                                 focus in its file-name box
//   file-name                     prints "name: <text>", what the file dialog's
//                                 focused file-name box holds (no check)
//   box-gone                      no message box or file dialog of the program is left
//   no-box <ms>                   no message box appears for that long
//   menu-shown                    the list's context menu is open
//   menu-at-row <row>             the menu is open at the row's lower left corner
//   menu-gone                     no context menu is open
//   set-text <id> <text>          the control's text
//   command <id>                  posts WM_COMMAND for the control
//   post-foreign-drop             posts WM_DROPFILES with a handle made elsewhere
//   alive                         the program runs and its window answers
//   responsive <seconds>          until a message box of the program shows (at most
//                                 seconds), the main window answers WM_NULL sent from
//                                 here every 20 ms, none left unanswered for 5 s (a
//                                 hang); prints how often and the slowest answer, a
//                                 figure for the eye: no check rests on the time
//   progress-shown                the program's progress window is shown, owned by the
//                                 main window, with "Anuluj" focused
//   progress-gone                 no progress window is left
//   close                         posts "Zamknij": the program ends at once, exit code 0
//   close-asks                    posts "Zamknij": a question with "Tak" and "Nie" is
//                                 shown instead, and the program goes on running
//
// Every check prints "ok: ..." or "FAILED: ..."; the exit status is 1 when one
// failed, 2 for a step it does not know. Every wait has a limit.
//
// Nothing here writes into the program's memory, so the steps work on a
// 32-bit program under emulation too: rows are placed from the list header's
// rectangle and the row height the list gives as a number (the growth of its
// approximate view from one row to two).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/resource.h"

namespace {

constexpr wchar_t kTitle[] = L"Tonvaro v0.3";
constexpr DWORD kWaitMs = 60000;
constexpr DWORD kAnswerMs = 10000;
int g_failures = 0;

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// Line breaks shown as "\n", so that every check stays on one line.
std::string Shown(const std::wstring& text) {
    std::string shown;
    for (const char c : Utf8(text)) {
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return shown;
}

bool Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    g_failures += ok ? 0 : 1;
    return ok;
}

bool CheckText(const std::string& what, const std::wstring& expected, const std::wstring& actual) {
    if (expected == actual) {
        return Check(true, what + ": \"" + Shown(actual) + "\"");
    }
    return Check(false, what + "\n  expected: \"" + Shown(expected) + "\"\n  actual:   \"" +
                            Shown(actual) + "\"");
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// WM_GETTEXT from another process: Wine carries the text across.
std::wstring TextOf(HWND window) {
    wchar_t text[4096] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, kAnswerMs, &copied)) {
        return L"(no answer)";
    }
    return text;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// The visible top-level windows of a class, of one process (0: of any).
std::vector<HWND> TopLevels(const wchar_t* className, DWORD process) {
    struct Search {
        const wchar_t* className;
        DWORD process;
        std::vector<HWND> found;
    } search{className, process, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && ClassOf(window) == search->className &&
                (search->process == 0 || ProcessOf(window) == search->process)) {
                search->found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls until ready() holds or timeoutMs has passed; says whether it held.
template <typename Ready>
bool WaitFor(DWORD timeoutMs, Ready ready) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (ready()) {
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(50);
    }
}

class Program {
public:
    // The main window, when exactly one is shown.
    bool Find() {
        std::vector<HWND> windows = TopLevels(L"#32770", 0);
        std::erase_if(windows, [](HWND window) { return TextOf(window) != kTitle; });
        if (windows.size() != 1) {
            return false;
        }
        m_main = windows[0];
        m_process = ProcessOf(m_main);
        m_list = GetDlgItem(m_main, IDC_EVENTS);
        return m_list != nullptr;
    }

    bool FindOrFail() {
        return Find() || Check(false, "one main window titled \"Tonvaro v0.3\" shown");
    }

    HWND Main() const { return m_main; }
    HWND List() const { return m_list; }
    DWORD Process() const { return m_process; }

    bool Answers() const {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(m_main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result) !=
               0;
    }

    // The message box the program shows now, if any: a dialog of its process
    // other than the main window.
    HWND Box() const {
        for (HWND window : TopLevels(L"#32770", m_process)) {
            if (window != m_main) {
                return window;
            }
        }
        return nullptr;
    }

    HWND Menu() const {
        const std::vector<HWND> menus = TopLevels(L"#32768", m_process);
        return menus.empty() ? nullptr : menus.front();
    }

    // Where row is on the screen: rows follow the header from the top row on,
    // each as high as the list says the view grows by one more row.
    bool RowRect(int row, RECT& place) const {
        const HWND header = FindWindowExW(m_list, nullptr, L"SysHeader32", nullptr);
        if (!Check(header != nullptr && IsWindowVisible(header), "the list has a visible header")) {
            return false;
        }
        const auto viewHeight = [this](int rows) {
            return HIWORD(SendMessageW(m_list, LVM_APPROXIMATEVIEWRECT, rows, MAKELPARAM(-1, -1)));
        };
        const int height = viewHeight(2) - viewHeight(1);
        const int top = static_cast<int>(SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0));
        const int perPage = static_cast<int>(SendMessageW(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
        if (!Check(height > 0 && row >= top && row < top + perPage,
                   "row " + std::to_string(row) + " in view (rows " + std::to_string(top) + " to " +
                       std::to_string(top + perPage - 1) + ", " + std::to_string(height) +
                       " px high)")) {
            return false;
        }
        RECT headerRect = {};
        GetWindowRect(header, &headerRect);
        POINT origin = {0, 0};
        ClientToScreen(m_list, &origin);
        const int firstColumn = static_cast<int>(SendMessageW(m_list, LVM_GETCOLUMNWIDTH, 0, 0));
        place.left = origin.x;
        place.right = origin.x + firstColumn;
        place.top = headerRect.bottom + (row - top) * height;
        place.bottom = place.top + height;
        return true;
    }

private:
    HWND m_main = nullptr;
    HWND m_list = nullptr;
    DWORD m_process = 0;
};

int ParseNumber(const wchar_t* text) {
    return static_cast<int>(std::wcstol(text, nullptr, 0));
}

HWND FindButton(HWND dialog, int id) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id && lstrcmpiW(ClassOf(child).c_str(), L"Button") == 0) {
            return child;
        }
    }
    return nullptr;
}

void WaitWindow(int seconds) {
    Program program;
    const bool shown = WaitFor(static_cast<DWORD>(seconds) * 1000, [&] { return program.Find(); });
    if (!Check(shown, "main window shown within " + std::to_string(seconds) + " s")) {
        return;
    }
    Check(program.Answers(), "main window answers");
    RECT place = {};
    GetWindowRect(program.Main(), &place);
    std::printf("main: process %lu, at %ld,%ld to %ld,%ld\n", program.Process(), place.left,
                place.top, place.right, place.bottom);
}

void RowPoint(int row) {
    Program program;
    RECT place = {};
    if (program.FindOrFail() && program.RowRect(row, place)) {
        std::printf("%ld %ld\n", (place.left + place.right) / 2, (place.top + place.bottom) / 2);
    }
}

void FieldPoint(int id) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HWND field = GetDlgItem(program.Main(), id);
    if (!Check(field != nullptr && IsWindowVisible(field), "control " + std::to_string(id))) {
        return;
    }
    RECT place = {};
    GetWindowRect(field, &place);
    std::printf("%ld %ld\n", (place.left + place.right) / 2, (place.top + place.bottom) / 2);
}

void Selected(int row) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const auto selected = static_cast<int>(
        SendMessageW(program.List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    Check(selected == row,
          "selected row " + std::to_string(selected) + ", expected " + std::to_string(row));
}

void Focus(int id) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HWND wanted = GetDlgItem(program.Main(), id);
    HWND focus = nullptr;
    WaitFor(kAnswerMs, [&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(program.Main(), nullptr), &info);
        focus = info.hwndFocus;
        return focus == wanted;
    });
    Check(focus == wanted, "focus on control " + std::to_string(focus ? GetDlgCtrlID(focus) : 0) +
                               ", expected " + std::to_string(id));
}

std::string Place(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " to " +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + " (" +
           std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top) +
           ")";
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The window's layout; with list, at least 4 of its rows shown.
void LayoutOf(HWND main, HWND list, bool smallest) {
    if (smallest) {
        SetWindowPos(main, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT window = {};
    GetWindowRect(main, &window);
    RECT client = {};
    GetClientRect(main, &client);
    MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::printf("screen: %s, work area %s\n", Place(monitor.rcMonitor).c_str(),
                Place(monitor.rcWork).c_str());
    std::printf("window: %s, client %s\n", Place(window).c_str(), Place(client).c_str());
    Check(Inside(window, monitor.rcWork), "the window inside the work area");
    std::vector<std::pair<HWND, RECT>> controls;
    int overlaps = 0;
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (!IsWindowVisible(child)) {
            continue;
        }
        RECT place = {};
        GetWindowRect(child, &place);
        // The size grip sits in the corner over whatever is there.
        if (lstrcmpiW(ClassOf(child).c_str(), L"ScrollBar") == 0) {
            std::printf("size grip: %s\n", Place(place).c_str());
            Check(place.right == client.right && place.bottom == client.bottom,
                  "the size grip in the corner");
            continue;
        }
        std::printf("control %d %s \"%s\": %s\n", id, Utf8(ClassOf(child)).c_str(),
                    Utf8(TextOf(child)).c_str(), Place(place).c_str());
        Check(Inside(place, client), "control " + std::to_string(id) + " inside the client area");
        for (const auto& [other, otherPlace] : controls) {
            RECT common = {};
            if (IntersectRect(&common, &place, &otherPlace)) {
                Check(false, "controls " + std::to_string(id) + " and " +
                                 std::to_string(GetDlgCtrlID(other)) + " overlap");
                ++overlaps;
            }
        }
        controls.emplace_back(child, place);
    }
    if (overlaps == 0) {
        Check(true, "no control over another");
    }
    if (list != nullptr) {
        const int rows = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
        std::printf("rows shown: %d\n", rows);
        Check(rows >= 4, "at least 4 rows of the list shown");
    }
}

void Layout(bool smallest) {
    Program program;
    if (program.FindOrFail()) {
        LayoutOf(program.Main(), program.List(), smallest);
    }
}

constexpr wchar_t kSetsTitle[] = L"Zestawy w folderze programu";

// The program's dialog "Zestawy w folderze programu", waited for.
HWND SetsDialog(const Program& program) {
    HWND found = nullptr;
    WaitFor(kAnswerMs, [&] {
        for (HWND window : TopLevels(L"#32770", program.Process())) {
            if (TextOf(window) == kSetsTitle && IsWindowVisible(window)) {
                found = window;
            }
        }
        return found != nullptr;
    });
    Check(found != nullptr, "the dialog \"Zestawy w folderze programu\" shown");
    return found;
}

// The width of a button's label in the font the program gives its windows,
// the message font (a font cannot be read from another process under Wine),
// with the frame and focus rectangle around it.
int ButtonTextNeeds(HWND button) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return 0;
    }
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HDC context = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(context, font);
    const std::wstring text = TextOf(button);
    RECT bounds = {};
    DrawTextW(context, text.c_str(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(context, old);
    ReleaseDC(nullptr, context);
    DeleteObject(font);
    return bounds.right - bounds.left + 2 * GetSystemMetrics(SM_CXEDGE);
}

// The dialog's layout as the main window's, and every button wide enough
// for its label.
void SetsLayout(bool smallest) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HWND dialog = SetsDialog(program);
    if (dialog == nullptr) {
        return;
    }
    LayoutOf(dialog, nullptr, smallest);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (lstrcmpiW(ClassOf(child).c_str(), L"Button") != 0) {
            continue;
        }
        RECT place = {};
        GetWindowRect(child, &place);
        const int needs = ButtonTextNeeds(child);
        Check(place.right - place.left >= needs,
              "button " + std::to_string(GetDlgCtrlID(child)) + " \"" + Utf8(TextOf(child)) +
                  "\" " + std::to_string(place.right - place.left) + " wide, its label needs " +
                  std::to_string(needs));
    }
}

void SetsClose() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HWND dialog = SetsDialog(program);
    if (dialog != nullptr) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        Check(WaitFor(kAnswerMs, [&] { return !IsWindow(dialog); }), "the list of sets closed");
    }
}

struct TipSearch {
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK FindTip(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TipSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window) &&
        lstrcmpiW(ClassOf(window).c_str(), TOOLTIPS_CLASSW) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

void TipShown() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    TipSearch search{program.Process()};
    WaitFor(kAnswerMs, [&] {
        EnumWindows(FindTip, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    if (Check(search.found != nullptr, "a tooltip shown")) {
        RECT place = {};
        GetWindowRect(search.found, &place);
        std::printf("%ld %ld %ld %ld\n", place.left, place.top, place.right, place.bottom);
    }
}

// The box shown with the caption and the lines (joined by line breaks) as
// its text, or as the start of its text when more follows (a reason the
// system words), owned by the main window so that it blocks it.
void ExpectBox(const std::wstring& caption, const std::wstring& text, bool moreFollows) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    HWND box = nullptr;
    if (!Check(WaitFor(kWaitMs, [&] { return (box = program.Box()) != nullptr; }),
               "message box shown")) {
        return;
    }
    // The texts are set before the box is shown; read again for a while in
    // case this process looked in between.
    const auto shownText = [&] {
        const std::wstring shown = TextOf(GetDlgItem(box, 0xFFFF));
        if (!moreFollows) {
            return shown;
        }
        const std::wstring start = text + L'\n';
        return shown.starts_with(start) && shown.size() > start.size() ? text : shown;
    };
    WaitFor(2000, [&] { return TextOf(box) == caption && shownText() == text; });
    CheckText("caption", caption, TextOf(box));
    CheckText(moreFollows ? "text begins" : "text", text, shownText());
    if (moreFollows) {
        std::printf("text: \"%s\"\n", Shown(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
    }
    Check(GetWindow(box, GW_OWNER) == program.Main(), "owned by the main window");
}

// However long a line of its text (a path, a name), the box is on the
// screen whole: its window within the work area of the monitor it is on.
void BoxInside() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    HWND box = nullptr;
    if (!Check(WaitFor(kWaitMs, [&] { return (box = program.Box()) != nullptr; }),
               "message box shown")) {
        return;
    }
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT place = {};
    GetWindowRect(box, &place);
    std::printf("box: %s, work area %s\n", Place(place).c_str(), Place(monitor.rcWork).c_str());
    std::printf("text: \"%s\"\n", Shown(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
    Check(Inside(place, monitor.rcWork), "the message box inside the work area");
}

void PressOk() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HWND box = program.Box();
    if (!Check(box != nullptr, "message box to close")) {
        return;
    }
    const HWND ok = FindButton(box, IDOK);
    if (!Check(ok != nullptr && IsWindowVisible(ok), "the box has an OK button")) {
        return;
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    Check(WaitFor(kWaitMs, [&] { return !IsWindow(box) || !IsWindowVisible(box); }),
          "message box closed");
}

// Which button of the box the keyboard is on: Return presses that one.
void BoxFocus(int id) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    HWND box = nullptr;
    if (!Check(WaitFor(kWaitMs, [&] { return (box = program.Box()) != nullptr; }),
               "message box shown")) {
        return;
    }
    const HWND wanted = FindButton(box, id);
    if (!Check(wanted != nullptr && IsWindowVisible(wanted),
               "the box has a button " + std::to_string(id))) {
        return;
    }
    HWND focus = nullptr;
    WaitFor(kAnswerMs, [&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
        focus = info.hwndFocus;
        return focus == wanted;
    });
    const bool onButton = focus != nullptr && GetParent(focus) == box;
    Check(focus == wanted,
          "focus on the box's button " +
              (onButton ? std::to_string(GetDlgCtrlID(focus)) + " \"" + Shown(TextOf(focus)) + "\""
                        : std::string("(none)")) +
              ", expected " + std::to_string(id));
}

// The dialog a picker of the program shows: Wine's modern dialog has its
// file-name box as an Edit with id 0x480, the classic one a ComboBoxEx32 with
// id 0x47C (or the Edit, with the short structure).
void FileDialog() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    HWND dialog = nullptr;
    HWND nameBox = nullptr;
    const bool shown = WaitFor(kWaitMs, [&] {
        dialog = program.Box();
        if (dialog == nullptr) {
            return false;
        }
        nameBox = GetDlgItem(dialog, 0x480);
        if (nameBox == nullptr) {
            nameBox = GetDlgItem(dialog, 0x47C);
        }
        return nameBox != nullptr && IsWindowVisible(nameBox);
    });
    if (!Check(shown, "file dialog shown")) {
        return;
    }
    std::printf("file dialog: \"%s\", file-name box %s\n", Shown(TextOf(dialog)).c_str(),
                Utf8(ClassOf(nameBox)).c_str());
    HWND focus = nullptr;
    const bool inNameBox = WaitFor(kAnswerMs, [&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
        focus = info.hwndFocus;
        return focus != nullptr && (focus == nameBox || IsChild(nameBox, focus));
    });
    Check(inNameBox, "focus in the file-name box (it is on a " +
                         (focus ? Utf8(ClassOf(focus)) : std::string("(nothing)")) + ")");
}

void FileName() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HWND dialog = program.Box();
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (dialog != nullptr) {
        GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    }
    std::printf("name: %s\n", info.hwndFocus ? Utf8(TextOf(info.hwndFocus)).c_str() : "");
}

void BoxGone() {
    Program program;
    if (program.FindOrFail()) {
        Check(WaitFor(kWaitMs, [&] { return program.Box() == nullptr; }),
              "no message box or file dialog left");
    }
}

void NoBox(int ms) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    HWND box = nullptr;
    const bool appeared =
        WaitFor(static_cast<DWORD>(ms), [&] { return (box = program.Box()) != nullptr; });
    if (appeared) {
        Check(false, "no message box within " + std::to_string(ms) + " ms; there is \"" +
                         Shown(TextOf(box)) + "\": \"" + Shown(TextOf(GetDlgItem(box, 0xFFFF))) +
                         "\"");
    } else {
        Check(true, "no message box within " + std::to_string(ms) + " ms");
    }
}

void MenuShown() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    HWND menu = nullptr;
    if (Check(WaitFor(kWaitMs, [&] { return (menu = program.Menu()) != nullptr; }),
              "context menu shown")) {
        RECT place = {};
        GetWindowRect(menu, &place);
        std::printf("menu: at %ld,%ld to %ld,%ld\n", place.left, place.top, place.right,
                    place.bottom);
    }
}

// From the keyboard the menu opens at the selected row: its top left corner
// on the row's lower edge, within the first column, far from the pointer.
void MenuAtRow(int row) {
    Program program;
    RECT rowPlace = {};
    if (!program.FindOrFail() || !program.RowRect(row, rowPlace)) {
        return;
    }
    HWND menu = nullptr;
    if (!Check(WaitFor(kWaitMs, [&] { return (menu = program.Menu()) != nullptr; }),
               "context menu shown")) {
        return;
    }
    RECT place = {};
    GetWindowRect(menu, &place);
    POINT pointer = {};
    GetCursorPos(&pointer);
    std::printf("menu: at %ld,%ld; row %d: %ld,%ld to %ld,%ld; pointer: %ld,%ld\n", place.left,
                place.top, row, rowPlace.left, rowPlace.top, rowPlace.right, rowPlace.bottom,
                pointer.x, pointer.y);
    Check(place.left >= rowPlace.left && place.left < rowPlace.right,
          "menu's left edge within the row's first cell");
    Check(place.top >= rowPlace.bottom - 2 && place.top <= rowPlace.bottom + 2,
          "menu's top edge on the row's lower edge");
    // A menu opened at the pointer has a corner there, or is moved to fit.
    const long beside = std::max({place.left - pointer.x, pointer.x - place.right, 0L});
    const long above = std::max({place.top - pointer.y, pointer.y - place.bottom, 0L});
    Check(beside > 100 || above > 100, "menu away from the pointer");
}

void MenuGone() {
    Program program;
    if (program.FindOrFail()) {
        Check(WaitFor(kWaitMs, [&] { return program.Menu() == nullptr; }), "context menu closed");
    }
}

void SetText(int id, const std::wstring& text) {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HWND field = GetDlgItem(program.Main(), id);
    DWORD_PTR result = 0;
    Check(field != nullptr &&
              SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                  SMTO_ABORTIFHUNG, kAnswerMs, &result) &&
              result == TRUE,
          "text of control " + std::to_string(id) + " set");
    CheckText("control " + std::to_string(id) + " shows", text, TextOf(field));
}

void Command(int id) {
    Program program;
    if (program.FindOrFail()) {
        Check(PostMessageW(program.Main(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0),
              "command " + std::to_string(id) + " posted");
    }
}

// A drop handle made in this process means nothing in the program's.
void PostForeignDrop() {
    Program program;
    if (program.FindOrFail()) {
        Check(PostMessageW(program.Main(), WM_DROPFILES, 0x00ABCDEF, 0),
              "WM_DROPFILES with handle 0x00ABCDEF posted");
    }
}

HWND ProgressWindow(DWORD process) {
    HWND found = nullptr;
    for (HWND window = FindWindowExW(nullptr, nullptr, L"TonvaroWorkProgress", nullptr);
         window != nullptr;
         window = FindWindowExW(nullptr, window, L"TonvaroWorkProgress", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process && IsWindowVisible(window)) {
            found = window;
        }
    }
    return found;
}

void Responsive(int seconds) {
    constexpr UINT kHungMs = 5000;
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    DWORD slowest = 0;
    int answers = 0;
    bool answered = true;
    bool progress = false;
    const DWORD start = GetTickCount();
    while (program.Box() == nullptr &&
           GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        const DWORD sent = GetTickCount();
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutW(program.Main(), WM_NULL, 0, 0, SMTO_NORMAL, kHungMs,
                                       &result) != 0 &&
                   answered;
        slowest = std::max(slowest, GetTickCount() - sent);
        ++answers;
        progress = progress || ProgressWindow(program.Process()) != nullptr;
        Sleep(20);
    }
    std::printf("WM_NULL answered %d times, the slowest in %lu ms\n", answers,
                static_cast<unsigned long>(slowest));
    Check(program.Box() != nullptr, "the work ended with a message box");
    Check(progress, "a progress window showed meanwhile");
    Check(answered, "every WM_NULL answered while the work ran");
}

void ProgressShown() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    HWND window = nullptr;
    if (!Check(WaitFor(kWaitMs,
                       [&] { return (window = ProgressWindow(program.Process())) != nullptr; }),
               "progress window shown")) {
        return;
    }
    Check(GetWindow(window, GW_OWNER) == program.Main(), "owned by the main window");
    CheckText("caption", L"Tonvaro", TextOf(window));
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof(gui);
    WaitFor(2000, [&] {
        return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) &&
               gui.hwndFocus == GetDlgItem(window, IDCANCEL);
    });
    Check(gui.hwndFocus == GetDlgItem(window, IDCANCEL), "\"Anuluj\" has the keyboard focus");
}

void ProgressGone() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    Check(WaitFor(kWaitMs, [&] { return ProgressWindow(program.Process()) == nullptr; }),
          "no progress window left");
}

void Alive() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, program.Process());
    Check(process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT, "program running");
    if (process != nullptr) {
        CloseHandle(process);
    }
    Check(program.Answers(), "main window answers");
}

void Close() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    const HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, program.Process());
    if (!Check(process != nullptr, "program's process opened")) {
        return;
    }
    PostMessageW(program.Main(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND box = nullptr;
    const bool ended = WaitFor(kWaitMs, [&] {
        box = program.Box();
        return box != nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    });
    if (box != nullptr) {
        Check(false,
              "ended without a question; asked \"" + Shown(TextOf(GetDlgItem(box, 0xFFFF))) + "\"");
    } else if (Check(ended, "program ended")) {
        DWORD exitCode = 1;
        GetExitCodeProcess(process, &exitCode);
        Check(exitCode == 0, "exit code " + std::to_string(exitCode));
    }
    CloseHandle(process);
}

// Posts "Zamknij" to a window holding unsaved work: a question comes, and
// the program goes on running while it is asked.
void CloseAsks() {
    Program program;
    if (!program.FindOrFail()) {
        return;
    }
    PostMessageW(program.Main(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND box = nullptr;
    const bool asked = WaitFor(kWaitMs, [&] {
        box = program.Box();
        return box != nullptr;
    });
    if (Check(asked, "a box shown")) {
        Check(GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr,
              "the box asks, with \"Tak\" and \"Nie\": \"" +
                  Shown(TextOf(GetDlgItem(box, 0xFFFF))) + "\"");
        const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, program.Process());
        Check(process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT,
              "program still running");
        if (process != nullptr) {
            CloseHandle(process);
        }
    }
}

// Runs the step named in arguments[1]; false when there is no such step or
// its arguments are missing.
bool Run(int count, wchar_t** arguments) {
    const std::wstring step = count >= 2 ? arguments[1] : L"";
    const auto has = [count](int needed) { return count >= 2 + needed; };
    if (step == L"wait-window" && has(1)) {
        WaitWindow(ParseNumber(arguments[2]));
    } else if (step == L"row-point" && has(1)) {
        RowPoint(ParseNumber(arguments[2]));
    } else if (step == L"field-point" && has(1)) {
        FieldPoint(ParseNumber(arguments[2]));
    } else if (step == L"selected" && has(1)) {
        Selected(ParseNumber(arguments[2]));
    } else if (step == L"focus" && has(1)) {
        Focus(ParseNumber(arguments[2]));
    } else if (step == L"tip-shown") {
        TipShown();
    } else if (step == L"layout" || step == L"smallest") {
        Layout(step == L"smallest");
    } else if (step == L"sets-layout" || step == L"sets-smallest") {
        SetsLayout(step == L"sets-smallest");
    } else if (step == L"sets-close") {
        SetsClose();
    } else if ((step == L"expect-box" || step == L"expect-box-starting") && has(2)) {
        std::wstring text = arguments[3];
        for (int i = 4; i < count; ++i) {
            text += L'\n';
            text += arguments[i];
        }
        ExpectBox(arguments[2], text, step == L"expect-box-starting");
    } else if (step == L"box-inside") {
        BoxInside();
    } else if (step == L"press-ok") {
        PressOk();
    } else if (step == L"box-focus" && has(1)) {
        BoxFocus(ParseNumber(arguments[2]));
    } else if (step == L"file-dialog") {
        FileDialog();
    } else if (step == L"box-gone") {
        BoxGone();
    } else if (step == L"no-box" && has(1)) {
        NoBox(ParseNumber(arguments[2]));
    } else if (step == L"menu-shown") {
        MenuShown();
    } else if (step == L"menu-at-row" && has(1)) {
        MenuAtRow(ParseNumber(arguments[2]));
    } else if (step == L"menu-gone") {
        MenuGone();
    } else if (step == L"set-text" && has(2)) {
        SetText(ParseNumber(arguments[2]), arguments[3]);
    } else if (step == L"command" && has(1)) {
        Command(ParseNumber(arguments[2]));
    } else if (step == L"post-foreign-drop") {
        PostForeignDrop();
    } else if (step == L"alive") {
        Alive();
    } else if (step == L"responsive" && has(1)) {
        Responsive(ParseNumber(arguments[2]));
    } else if (step == L"file-name") {
        FileName();
    } else if (step == L"progress-shown") {
        ProgressShown();
    } else if (step == L"progress-gone") {
        ProgressGone();
    } else if (step == L"close") {
        Close();
    } else if (step == L"close-asks") {
        CloseAsks();
    } else {
        return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (!Run(argc, argv)) {
        std::fprintf(stderr,
                     "usage: tonvaro_release_driver <step> [<argument>...]; steps: wait-window, "
                     "row-point, field-point, selected, expect-box, expect-box-starting, press-ok, "
                     "box-focus, file-dialog, box-gone, no-box, "
                     "menu-shown, menu-at-row, menu-gone, set-text, command, post-foreign-drop, "
                     "alive, responsive, progress-shown, progress-gone, file-name, close, "
                     "close-asks\n");
        return 2;
    }
    return g_failures == 0 ? 0 : 1;
}
