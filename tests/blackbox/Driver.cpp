// Drives the shipped Tonvaro.exe from outside, as a user would: starts a copy
// of it in a fresh temporary folder, types the set name and author, assigns a
// placeholder and a picked sound file, presses "Generuj", reads the message,
// closes the window, and compares the set on disk with the expected bytes.
//
//   tonvaro_driver <Tonvaro.exe> <expected descriptor>
//   tonvaro_driver --steps <Tonvaro.exe>
//
// The second form serves a script that gives real X input in between
// (tests/blackbox/x-input.sh): it reads one step a line from standard input,
// prints what it checked and ends every step with "step ok" or "step FAILED".
//
// Rows are selected with keys sent to the list, so nothing here needs memory
// inside the target: that works for a 32-bit target as well.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Catalogue.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/WinePath.h"
#include "ui/resource.h"

namespace {

constexpr DWORD kStartTimeoutMs = 180000;
constexpr DWORD kStepTimeoutMs = 60000;
int g_passes = 0;
int g_failures = 0;

bool Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    std::fflush(stdout);
    ++(ok ? g_passes : g_failures);
    return ok;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

struct Search {
    DWORD process;
    HWND exclude;
    HWND alsoExclude = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (owner == search->process && window != search->exclude && window != search->alsoExclude &&
        IsWindowVisible(window) && lstrcmpW(className, L"#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The process's visible dialog window other than exclude and alsoExclude,
// waited for; looked for once at least, so that a timeout of 0 asks whether
// one is shown now.
HWND WaitForDialog(DWORD process, HWND exclude, DWORD timeout, HWND alsoExclude = nullptr) {
    const DWORD start = GetTickCount();
    do {
        Search search{process, exclude, alsoExclude};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            return search.found;
        }
        Sleep(100);
    } while (GetTickCount() - start < timeout);
    return nullptr;
}

void WaitUntilGone(HWND window) {
    const DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window) && GetTickCount() - start < kStepTimeoutMs) {
        Sleep(100);
    }
}

// The keyboard state of the window's thread once wanted has the focus, or
// as it is when the step's time is up.
GUITHREADINFO WaitForFocus(HWND window, HWND wanted) {
    GUITHREADINFO info = {};
    const DWORD start = GetTickCount();
    do {
        info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
        if (info.hwndFocus == wanted) {
            break;
        }
        Sleep(50);
    } while (GetTickCount() - start < kStepTimeoutMs);
    return info;
}

HWND FindButton(HWND dialog, int id) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (GetDlgCtrlID(child) == id && lstrcmpiW(className, L"Button") == 0) {
            return child;
        }
    }
    return nullptr;
}

void PressOk(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(FindButton(dialog, IDOK)));
}

void SelectRow(HWND list, int row) {
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    for (int i = 0; i < row; ++i) {
        SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    }
}

// A new folder under the temporary folder, named after this run.
std::wstring FreshFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"tonvaro-blackbox-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount());
    CreateDirectoryW(root.c_str(), nullptr);
    return root;
}

// Starts program with folder as its working folder.
bool StartIn(const std::wstring& program, const std::wstring& folder,
             PROCESS_INFORMATION& process) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + program + L"\"";
    return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process) != FALSE;
}

// The started program's main window, waited for.
HWND WaitForMainWindow(const PROCESS_INFORMATION& process) {
    WaitForInputIdle(process.hProcess, kStartTimeoutMs);
    return WaitForDialog(process.dwProcessId, nullptr, kStartTimeoutMs);
}

// Gives row the placeholder at position of the source box: no dialog opens.
void AssignPlaceholder(HWND main, int row, int position) {
    SelectRow(GetDlgItem(main, IDC_EVENTS), row);
    SendMessageW(GetDlgItem(main, IDC_SOURCE), CB_SETCURSEL, position, 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_ASSIGN, BN_CLICKED), 0);
}

std::wstring WideFromUtf8(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// The visible push buttons of a message box, in their order, with their
// texts without the "&" of the access key. Wine keeps the buttons a box does
// not use as hidden windows.
std::vector<std::pair<int, std::wstring>> VisibleButtons(HWND box) {
    std::vector<std::pair<int, std::wstring>> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (lstrcmpiW(className, L"Button") == 0 && IsWindowVisible(child)) {
            std::wstring text = TextOf(child);
            std::erase(text, L'&');
            buttons.emplace_back(GetDlgCtrlID(child), text);
        }
    }
    return buttons;
}

// The share of a screen rectangle's pixels that are amber. Wine's warning
// sign is an orange and amber triangle; its error sign is red, its
// information and question signs blue and white: none of them has amber.
double AmberShare(const RECT& place) {
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    GdiFlush();
    int amber = 0;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i) {
        const DWORD red = (pixels[i] >> 16) & 0xFF;
        const DWORD green = (pixels[i] >> 8) & 0xFF;
        const DWORD blue = pixels[i] & 0xFF;
        amber += red >= 200 && green >= 90 && green <= 230 && blue <= 100;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return static_cast<double>(amber) / (width * height);
}

// The steps of tests/blackbox/x-input.sh: closing the window with unsaved
// work asks first, "Nie" keeps everything, and after a generation nothing is
// asked; the list of sets renames, deletes and opens a set, and "Nowy
// zestaw" empties the window. The script gives the clicks and keys with
// xdotool in between; every step here only starts the program, writes a set
// beside it, reads the window and the disk or presses what needs no real
// input.
class Steps {
public:
    explicit Steps(std::wstring program) : m_program(std::move(program)) {}
    ~Steps() {
        if (m_process.hProcess == nullptr) {
            return;
        }
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
            std::printf("driver: ending the program, which is still running\n");
            TerminateProcess(m_process.hProcess, 1);
            WaitForSingleObject(m_process.hProcess, kStepTimeoutMs);
        }
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    // Runs one step; false for a step it does not know.
    bool Run(const std::string& step, const std::wstring& argument) {
        if (step == "start") {
            Start(argument == L"fresh");
        } else if (step == "list-focus-mark") {
            ListFocusMark();
        } else if (step == "menu") {
            MenuShown(argument == L"gone");
        } else if (step == "set-picker") {
            SetPicker();
        } else if (step == "row-selected") {
            RowSelected(std::stoi(Utf8FromWide(argument)));
        } else if (step == "focus-in-name") {
            FocusInName();
        } else if (step == "name") {
            NameIs(argument);
        } else if (step == "question") {
            Question();
        } else if (step == "window-kept") {
            WindowKept();
        } else if (step == "generate") {
            Generate(argument);
        } else if (step == "ended") {
            Ended();
        } else if (step == "focus") {
            FocusOn(std::stoi(Utf8FromWide(argument)));
        } else if (step == "row-point") {
            RowPoint(std::stoi(Utf8FromWide(argument)));
        } else if (step == "generated") {
            Generated(argument);
        } else if (step == "plant-set") {
            PlantSet(argument);
        } else if (step == "set-list") {
            SetListShown(std::stoi(Utf8FromWide(argument)));
        } else if (step == "set-row") {
            SetRowSelected(std::stoi(Utf8FromWide(argument)));
        } else if (step == "renaming") {
            Renaming(argument);
        } else if (step == "renamed") {
            const size_t space = argument.find(L' ');
            Renamed(argument.substr(0, space),
                    space == std::wstring::npos ? L"" : argument.substr(space + 1));
        } else if (step == "delete-question") {
            DeleteQuestion(argument);
        } else if (step == "deleted") {
            Deleted(argument);
        } else if (step == "opened") {
            Opened(argument);
        } else if (step == "emptied") {
            Emptied();
        } else {
            return false;
        }
        return true;
    }

private:
    static constexpr wchar_t kQuestion[] =
        L"Przypisania i pola, które nie zostały zapisane w zestawie, zostaną utracone. "
        L"Zamknąć program?";

    bool Running() const {
        return m_process.hProcess != nullptr &&
               WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
    }

    // A box of the program other than its main window (and the list of sets
    // while it is open), waited for as long as the program runs.
    HWND WaitForBox() const {
        const DWORD start = GetTickCount();
        while (Running() && GetTickCount() - start < kStepTimeoutMs) {
            if (const HWND box = WaitForDialog(m_process.dwProcessId, m_main, 100, m_setList)) {
                return box;
            }
        }
        return nullptr;
    }

    // A copy of the program in a fresh folder, its window shown, and row 0
    // given the "%error%" placeholder (position 3 of the source box); when
    // fresh, the source box is set to it and the list left as it starts,
    // nothing selected, for the keys and the mouse to do it. Prints the
    // middle of the name field in screen coordinates, which are the X root
    // window's with Wine's window management off.
    void Start(bool fresh) {
        if (!Check(m_process.hProcess == nullptr, "started once")) {
            return;
        }
        m_apps = FreshFolder() + L"\\Apps\\";
        CreateDirectoryW(m_apps.c_str(), nullptr);
        const std::wstring copy = m_apps + L"Tonvaro.exe";
        if (!Check(CopyFileW(m_program.c_str(), copy.c_str(), FALSE), "program copied") ||
            !Check(StartIn(copy, m_apps, m_process), "program started")) {
            return;
        }
        std::printf("folder: %s\n", Utf8FromWide(m_apps).c_str());
        m_main = WaitForMainWindow(m_process);
        if (!Check(m_main != nullptr, "main window shown")) {
            return;
        }
        Check(TextOf(m_main) == L"Tonvaro v0.3", "caption");
        if (fresh) {
            SendMessageW(GetDlgItem(m_main, IDC_SOURCE), CB_SETCURSEL, 3, 0);
        } else {
            AssignPlaceholder(m_main, 0, 3);
            Check(WaitForDialog(m_process.dwProcessId, m_main, 500) == nullptr,
                  "placeholder assigned without a dialog");
        }
        m_name = GetDlgItem(m_main, IDC_SETNAME);
        Check(TextOf(m_name).empty(), "name field empty");
        RECT place = {};
        GetWindowRect(m_name, &place);
        std::printf("name-field: %ld %ld\n", (place.left + place.right) / 2,
                    (place.top + place.bottom) / 2);
    }

    // After the click: the window is active and the name field has the focus.
    void FocusInName() {
        if (!Check(m_main != nullptr, "program started")) {
            return;
        }
        const GUITHREADINFO info = WaitForFocus(m_main, m_name);
        Check(info.hwndActive == m_main, "main window active");
        Check(info.hwndFocus == m_name, "focus in the name field");
    }

    // After the typing: the name field shows exactly what was typed.
    void NameIs(const std::wstring& typed) {
        const DWORD start = GetTickCount();
        while (TextOf(m_name) != typed && GetTickCount() - start < kStepTimeoutMs) {
            Sleep(100);
        }
        Check(TextOf(m_name) == typed, "typed name shown");
    }

    // After Return with unsaved work: the question, owned by the main window,
    // with "Tak" and "Nie", "Nie" the default, and the warning sign.
    void Question() {
        m_box = WaitForBox();
        if (!Check(m_box != nullptr, "question shown")) {
            Check(Running(), "program still running");
            return;
        }
        Sleep(300);
        Check(GetWindow(m_box, GW_OWNER) == m_main, "question owned by the main window");
        Check(TextOf(m_box) == L"Tonvaro", "question caption");
        Check(TextOf(GetDlgItem(m_box, 0xFFFF)) == kQuestion, "question text");
        const std::vector<std::pair<int, std::wstring>> buttons = VisibleButtons(m_box);
        const std::vector<std::pair<int, std::wstring>> expected = {{IDYES, L"Tak"},
                                                                    {IDNO, L"Nie"}};
        Check(buttons == expected, "buttons Tak and Nie, nothing else");
        for (const auto& [id, text] : buttons) {
            std::printf("button: %d %s\n", id, Utf8FromWide(text).c_str());
        }
        // Return presses the focused default push button.
        const HWND no = GetDlgItem(m_box, IDNO);
        Check((GetWindowLongW(no, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
                  (GetWindowLongW(GetDlgItem(m_box, IDYES), GWL_STYLE) & BS_TYPEMASK) ==
                      BS_PUSHBUTTON,
              "Nie the default button");
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(m_box, nullptr), &info);
        Check(info.hwndActive == m_box && info.hwndFocus == no, "focus on Nie");
        RECT icon = {};
        GetWindowRect(GetDlgItem(m_box, 0x440), &icon);
        // The box may still be painting under emulation.
        double amber = AmberShare(icon);
        for (const DWORD start = GetTickCount(); amber < 0.05 && GetTickCount() - start < 5000;) {
            Sleep(200);
            amber = AmberShare(icon);
        }
        std::printf("icon: %.0f%% amber\n", amber * 100);
        Check(amber >= 0.05, "warning sign");
    }

    // After "Nie": the question is gone and the window stays, with no other
    // box in its place.
    void WindowKept() {
        const HWND box = m_box != nullptr ? m_box : WaitForDialog(m_process.dwProcessId, m_main, 0);
        if (box != nullptr) {
            WaitUntilGone(box);
        }
        Check(box == nullptr || !IsWindow(box) || !IsWindowVisible(box), "question gone");
        Check(Running(), "program still running");
        Check(IsWindow(m_main) && IsWindowVisible(m_main), "main window still shown");
        Check(WaitForDialog(m_process.dwProcessId, m_main, 1000) == nullptr, "no other box");
        m_box = nullptr;
    }

    // "Generuj" pressed: the success message, and the set on disk still has
    // row 0's placeholder, so the assignment outlived the question.
    void Generate(const std::wstring& name) {
        PostMessageW(m_main, WM_COMMAND, MAKEWPARAM(IDC_GENERATE, BN_CLICKED), 0);
        const HWND message = WaitForBox();
        if (!Check(message != nullptr, "message shown")) {
            return;
        }
        Sleep(300);
        Check(TextOf(message) == L"Tonvaro", "message caption");
        Check(TextOf(GetDlgItem(message, 0xFFFF)) == L"Poprawnie wygenerowano zestaw!",
              "message text");
        PressOk(message);
        WaitUntilGone(message);
        Check(!IsWindow(message) || !IsWindowVisible(message), "message closed");
        const std::string descriptor = ReadAll(m_apps + name + L".xml");
        Check(
            descriptor.find("<item type=\"message.error\" file=\"%error%\"/>") != std::string::npos,
            "descriptor has row 0's placeholder");
    }

    // The control with the given id gets the keyboard focus of the main
    // window's thread, waited for; prints the id of the focused control.
    void FocusOn(int id) {
        if (!Check(m_main != nullptr, "program started")) {
            return;
        }
        const HWND wanted = GetDlgItem(m_main, id);
        const GUITHREADINFO info = WaitForFocus(m_main, wanted);
        std::printf("focus: %d\n", info.hwndFocus != nullptr ? GetDlgCtrlID(info.hwndFocus) : 0);
        Check(info.hwndFocus == wanted, "focus on the expected control");
        Check(info.hwndActive == m_main, "main window active");
    }

    // Prints the middle of a row's first cell in screen coordinates, from the
    // list's header and the height the list gives for one more row: nothing
    // is read from the program's memory.
    void RowPoint(int row) {
        const HWND list = GetDlgItem(m_main, IDC_EVENTS);
        const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        RECT top = {};
        GetWindowRect(header, &top);
        const auto one = static_cast<DWORD>(SendMessageW(list, LVM_APPROXIMATEVIEWRECT, 1, -1));
        const auto two = static_cast<DWORD>(SendMessageW(list, LVM_APPROXIMATEVIEWRECT, 2, -1));
        const int height = HIWORD(two) - HIWORD(one);
        Check(height > 0, "row height known");
        std::printf("row-point: %ld %ld\n", top.left + 30, top.bottom + row * height + height / 2);
    }

    // After a key that generates: the success message, closed here, and the
    // set "<name>.xml" whose row 0 is "error" (the placeholder) or "empty",
    // or with "none", no row with a value at all.
    void Generated(const std::wstring& argument) {
        const size_t space = argument.find(L' ');
        const std::wstring name = argument.substr(0, space);
        const std::wstring rows = space == std::wstring::npos ? L"" : argument.substr(space + 1);
        const bool error = rows == L"error";
        const HWND message = WaitForBox();
        if (!Check(message != nullptr, "message shown")) {
            return;
        }
        Sleep(300);
        Check(TextOf(GetDlgItem(message, 0xFFFF)) == L"Poprawnie wygenerowano zestaw!",
              "message text");
        PressOk(message);
        WaitUntilGone(message);
        const std::string descriptor = ReadAll(m_apps + name + L".xml");
        Check(!descriptor.empty(), "descriptor written");
        const bool hasError =
            descriptor.find("<item type=\"message.error\" file=\"%error%\"/>") != std::string::npos;
        std::printf("row 0 in the set: %s\n", hasError ? "%error%" : "nothing");
        Check(hasError == error, error ? "row 0 kept" : "row 0 cleared");
        if (rows == L"none") {
            Check(Count(descriptor, "file=\"") == kEventCount &&
                      Count(descriptor, "file=\"\"") == kEventCount,
                  "every row without a value");
        }
    }

    static unsigned Count(const std::string& text, const std::string& part) {
        unsigned count = 0;
        for (size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + part.size())) {
            ++count;
        }
        return count;
    }

    // The list's rows with the focus mark and with the selection, -1 for
    // none: messages without pointers, which reach a 32-bit program under
    // emulation too.
    std::pair<int, int> ListMarks() const {
        const HWND list = GetDlgItem(m_main, IDC_EVENTS);
        const auto next = [list](UINT flags) {
            return static_cast<int>(
                SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), flags));
        };
        return {next(LVNI_FOCUSED), next(LVNI_SELECTED)};
    }

    // The list reached with Tab in a fresh window: its first row has the
    // focus mark, and nothing is selected.
    void ListFocusMark() {
        const auto [focused, selected] = ListMarks();
        std::printf("focus mark on row %d, selected row %d\n", focused, selected);
        Check(focused == 0, "focus mark on the first row");
        Check(selected == -1, "nothing selected");
    }

    // The program's popup menu is shown, or with gone, is gone again.
    void MenuShown(bool gone) {
        const DWORD start = GetTickCount();
        HWND menu = nullptr;
        do {
            menu = nullptr;
            for (HWND window = FindWindowExW(nullptr, nullptr, L"#32768", nullptr);
                 window != nullptr; window = FindWindowExW(nullptr, window, L"#32768", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == m_process.dwProcessId && IsWindowVisible(window)) {
                    menu = window;
                }
            }
            if ((menu == nullptr) == gone) {
                break;
            }
            Sleep(100);
        } while (GetTickCount() - start < kStepTimeoutMs);
        Check((menu == nullptr) == gone, gone ? "menu gone" : "menu shown");
    }

    // "Wczytaj zestaw..." chosen: its file dialog, titled so, which is then
    // cancelled; the window stays as it was.
    void SetPicker() {
        const HWND picker = WaitForBox();
        if (!Check(picker != nullptr, "set picker shown")) {
            return;
        }
        Sleep(300);
        std::printf("picker: %s\n", Utf8FromWide(TextOf(picker)).c_str());
        Check(TextOf(picker) == L"Wczytaj zestaw", "picker title");
        PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        WaitUntilGone(picker);
        Check(!IsWindow(picker) || !IsWindowVisible(picker), "picker closed");
        Check(Running(), "program still running");
    }

    // After a double-click on a row with a placeholder chosen: that row is
    // selected and no dialog or message opened. The set generated next shows
    // the value itself.
    void RowSelected(int row) {
        const DWORD start = GetTickCount();
        while (ListMarks().second != row && GetTickCount() - start < kStepTimeoutMs) {
            Sleep(100);
        }
        std::printf("selected row %d\n", ListMarks().second);
        Check(ListMarks().second == row, "row selected");
        Check(WaitForDialog(m_process.dwProcessId, m_main, 1000) == nullptr, "no box");
    }

    // After Return with nothing unsaved: the program ends at once, without a
    // question, with exit code 0.
    void Ended() {
        const DWORD start = GetTickCount();
        HWND box = nullptr;
        while (WaitForSingleObject(m_process.hProcess, 100) == WAIT_TIMEOUT &&
               GetTickCount() - start < kStepTimeoutMs) {
            box = WaitForDialog(m_process.dwProcessId, m_main, 0);
            if (box != nullptr) {
                std::printf("box: %s\n", Utf8FromWide(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
                break;
            }
        }
        Check(box == nullptr, "no question");
        if (!Check(!Running(), "program ended")) {
            return;
        }
        DWORD exitCode = 1;
        GetExitCodeProcess(m_process.hProcess, &exitCode);
        Check(exitCode == 0, "exit code 0");
    }

    // A set beside the program written as the program writes one: the
    // folder <name> with a real WAV, start.wav, and the descriptor
    // <name>.xml, by author "Ola", whose row 3 names that file.
    void PlantSet(const std::wstring& name) {
        const std::wstring folder = m_apps + name;
        Check(CreateDirectoryW(folder.c_str(), nullptr) != FALSE, "set folder made");
        {
            std::ofstream sound((folder + L"\\start.wav").c_str(), std::ios::binary);
            sound << TinyWav("planted");
        }
        std::string descriptor =
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<zykChimes author=\"Ola\" description=\"\">\n";
        for (unsigned event = 0; event < kEventCount; ++event) {
            const std::u16string id = EventId(event);
            descriptor += "\t<item type=\"" + std::string(id.begin(), id.end()) + "\" file=\"";
            if (event == 3) {
                descriptor += Utf8FromWide(name) + "\\start.wav";
            }
            descriptor += "\"/>\t\n";
        }
        descriptor += "</zykChimes>\n";
        std::ofstream out((m_apps + name + L".xml").c_str(), std::ios::binary);
        out << descriptor;
        Check(out.good(), "descriptor written");
    }

    // The list's row with the selection and its number of rows.
    static int SelectedRowOf(HWND list) {
        return static_cast<int>(
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    static int RowCountOf(HWND list) {
        return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    }

    // The selected row of the list of sets is row, waited for.
    bool WaitForSetRow(int row) const {
        const HWND list = GetDlgItem(m_setList, IDC_SETS);
        const DWORD start = GetTickCount();
        while (SelectedRowOf(list) != row && GetTickCount() - start < kStepTimeoutMs) {
            Sleep(50);
        }
        std::printf("sets: %d rows, row %d selected\n", RowCountOf(list), SelectedRowOf(list));
        return SelectedRowOf(list) == row;
    }

    // After Ctrl+O: "Zestawy w folderze programu", owned by the main window,
    // the focus on its list of count sets, the first one selected.
    void SetListShown(int count) {
        m_setList = WaitForDialog(m_process.dwProcessId, m_main, kStepTimeoutMs);
        if (!Check(m_setList != nullptr, "list of sets shown")) {
            return;
        }
        Check(TextOf(m_setList) == L"Zestawy w folderze programu", "list caption");
        Check(GetWindow(m_setList, GW_OWNER) == m_main, "list owned by the main window");
        const HWND list = GetDlgItem(m_setList, IDC_SETS);
        const GUITHREADINFO info = WaitForFocus(m_setList, list);
        Check(info.hwndFocus == list, "focus on the list of sets");
        Check(WaitForSetRow(0), "first set selected");
        Check(RowCountOf(list) == count, "every set listed");
    }

    // After an arrow key: the selection on row.
    void SetRowSelected(int row) {
        if (Check(m_setList != nullptr, "list of sets shown")) {
            Check(WaitForSetRow(row), "row selected");
        }
    }

    // After F2: the selected set's name in an edit box in the list, with the
    // focus.
    void Renaming(const std::wstring& name) {
        if (!Check(m_setList != nullptr, "list of sets shown")) {
            return;
        }
        const HWND list = GetDlgItem(m_setList, IDC_SETS);
        HWND edit = nullptr;
        for (const DWORD start = GetTickCount();
             edit == nullptr && GetTickCount() - start < kStepTimeoutMs; Sleep(50)) {
            edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0));
        }
        if (!Check(edit != nullptr, "name edited in the list")) {
            return;
        }
        std::printf("edited: %s\n", Utf8FromWide(TextOf(edit)).c_str());
        Check(TextOf(edit) == name, "the set's name in the edit box");
        Check(WaitForFocus(m_setList, edit).hwndFocus == edit, "focus in the edit box");
    }

    static bool Exists(const std::wstring& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // The value the descriptor gives row 3, as written.
    static std::string Row3Value(const std::string& descriptor) {
        const std::u16string id = EventId(3);
        const std::string start = "type=\"" + std::string(id.begin(), id.end()) + "\" file=\"";
        const size_t at = descriptor.find(start);
        if (at == std::string::npos) {
            return {};
        }
        const size_t from = at + start.size();
        return descriptor.substr(from, descriptor.find('"', from) - from);
    }

    // After the new name typed and Enter: the set stands under the new name
    // only, folder and descriptor, its descriptor naming the sound in the
    // new folder, and the list, with no message, still shows every set and
    // selects the renamed one where it stood.
    void Renamed(const std::wstring& from, const std::wstring& to) {
        const std::wstring descriptorPath = m_apps + to + L".xml";
        const DWORD start = GetTickCount();
        while ((Exists(m_apps + from + L".xml") || !Exists(descriptorPath)) &&
               GetTickCount() - start < kStepTimeoutMs) {
            Sleep(100);
        }
        Check(!Exists(m_apps + from + L".xml"), "old descriptor gone");
        Check(!Exists(m_apps + from), "old folder gone");
        const std::string descriptor = ReadAll(descriptorPath);
        Check(!descriptor.empty(), "new descriptor there");
        const std::string value = Row3Value(descriptor);
        std::printf("row 3 in the set: %s\n", value.c_str());
        Check(value == Utf8FromWide(to) + "\\start.wav", "row 3 names the sound in the new folder");
        Check(ReadAll(m_apps + to + L"\\start.wav") == TinyWav("planted"),
              "sound in the new folder");
        Check(WaitForDialog(m_process.dwProcessId, m_main, 1000, m_setList) == nullptr, "no box");
        const HWND list = GetDlgItem(m_setList, IDC_SETS);
        Check(RowCountOf(list) == 4, "every set still listed");
        Check(WaitForSetRow(1), "renamed set selected");
    }

    // After Delete: the question, owned by the list, with "Tak" and "Nie".
    void DeleteQuestion(const std::wstring& name) {
        m_box = WaitForBox();
        if (!Check(m_box != nullptr, "question shown")) {
            return;
        }
        Sleep(300);
        Check(GetWindow(m_box, GW_OWNER) == m_setList, "question owned by the list");
        Check(TextOf(m_box) == L"Tonvaro", "question caption");
        const std::wstring text = TextOf(GetDlgItem(m_box, 0xFFFF));
        std::printf("question: %s\n", Utf8FromWide(text).c_str());
        Check(text == L"Usunąć zestaw „" + name + L"”? Trafi do Kosza, skąd można go przywrócić.",
              "question text");
        const std::vector<std::pair<int, std::wstring>> expected = {{IDYES, L"Tak"},
                                                                    {IDNO, L"Nie"}};
        Check(VisibleButtons(m_box) == expected, "buttons Tak and Nie");
    }

    // After "Tak": the set is gone from the program's folder, the list shows
    // the others, the first selected, and no message came.
    void Deleted(const std::wstring& name) {
        if (m_box != nullptr) {
            WaitUntilGone(m_box);
        }
        Check(m_box == nullptr || !IsWindow(m_box) || !IsWindowVisible(m_box), "question gone");
        m_box = nullptr;
        const DWORD start = GetTickCount();
        while (Exists(m_apps + name + L".xml") && GetTickCount() - start < kStepTimeoutMs) {
            Sleep(100);
        }
        Check(!Exists(m_apps + name + L".xml"), "descriptor gone");
        Check(!Exists(m_apps + name), "folder gone");
        Check(WaitForSetRow(0), "first set selected");
        Check(RowCountOf(GetDlgItem(m_setList, IDC_SETS)) == 3, "the other sets listed");
        Check(WaitForDialog(m_process.dwProcessId, m_main, 1000, m_setList) == nullptr, "no box");
    }

    // After Enter: the list closed, the main window shows the set, and no
    // message came.
    void Opened(const std::wstring& name) {
        if (m_setList != nullptr) {
            WaitUntilGone(m_setList);
        }
        Check(m_setList == nullptr || !IsWindow(m_setList) || !IsWindowVisible(m_setList),
              "list of sets closed");
        m_setList = nullptr;
        const DWORD start = GetTickCount();
        while (TextOf(m_name) != name && GetTickCount() - start < kStepTimeoutMs) {
            Sleep(100);
        }
        std::printf("Nazwa: %s\n", Utf8FromWide(TextOf(m_name)).c_str());
        Check(TextOf(m_name) == name, "the set's name shown");
        Check(TextOf(GetDlgItem(m_main, IDC_AUTHOR)) == L"Ola", "the set's author shown");
        Check(WaitForDialog(m_process.dwProcessId, m_main, 1000) == nullptr, "no box");
    }

    // After "Nowy zestaw": the fields empty; a question about unsaved work,
    // had one come, is answered "Tak" and named, but nothing is unsaved
    // right after an open, so none may come. The rows are read back from
    // the set generated next.
    void Emptied() {
        const HWND author = GetDlgItem(m_main, IDC_AUTHOR);
        HWND question = nullptr;
        const DWORD start = GetTickCount();
        while (!TextOf(m_name).empty() && GetTickCount() - start < kStepTimeoutMs) {
            if (question != nullptr) {
                Sleep(100);
                continue;
            }
            question = WaitForDialog(m_process.dwProcessId, m_main, 100);
            if (question != nullptr) {
                Sleep(300);
                std::printf("question: %s\n",
                            Utf8FromWide(TextOf(GetDlgItem(question, 0xFFFF))).c_str());
                PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
            }
        }
        std::printf("unsaved-work question: %s\n", question != nullptr ? "came" : "none");
        Check(question == nullptr, "no question");
        Check(TextOf(m_name).empty() && TextOf(author).empty() &&
                  TextOf(GetDlgItem(m_main, IDC_DESCRIPTION)).empty(),
              "name, author and description empty");
        Check(WaitForDialog(m_process.dwProcessId, m_main, 1000) == nullptr, "no box");
    }

    std::wstring m_program;
    std::wstring m_apps;
    PROCESS_INFORMATION m_process = {};
    HWND m_main = nullptr;
    HWND m_name = nullptr;
    HWND m_box = nullptr;
    // "Zestawy w folderze programu" while it is open.
    HWND m_setList = nullptr;
};

// Reads steps from standard input until it ends; each step's result is its
// last line.
int RunSteps(const char* program) {
    Steps steps(WindowsPathFromLinux(program));
    char line[1024];
    while (std::fgets(line, sizeof(line), stdin) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        const size_t space = text.find(' ');
        const std::string step = text.substr(0, space);
        const std::wstring argument =
            space == std::string::npos ? L"" : WideFromUtf8(text.substr(space + 1));
        const int failuresBefore = g_failures;
        if (!steps.Run(step, argument)) {
            std::printf("FAILED: no step named \"%s\"\n", step.c_str());
            ++g_failures;
        }
        std::printf("step %s\n", g_failures == failuresBefore ? "ok" : "FAILED");
        std::fflush(stdout);
    }
    std::printf("checks: %d passed, %d failed\n", g_passes, g_failures);
    return g_failures == 0 ? 0 : 1;
}

// Types a name and author, assigns a placeholder and a picked file,
// generates, closes the window, and compares the set with expected.
int RunWorkedExample(const char* programPath, const char* expectedPath) {
    const std::wstring program = WindowsPathFromLinux(programPath);
    const std::string expected = ReadAll(WindowsPathFromLinux(expectedPath));

    const std::wstring root = FreshFolder();
    const std::wstring apps = root + L"\\Apps\\";
    const std::wstring sound = root + L"\\Muzyka\\start.wav";
    CreateDirectoryW(apps.c_str(), nullptr);
    CreateDirectoryW((root + L"\\Muzyka").c_str(), nullptr);
    Check(CopyFileW(program.c_str(), (apps + L"Tonvaro.exe").c_str(), FALSE), "program copied");
    {
        std::ofstream out(sound.c_str(), std::ios::binary);
        out << TinyWav("start");
    }

    PROCESS_INFORMATION process = {};
    if (!StartIn(apps + L"Tonvaro.exe", apps, process)) {
        Check(false, "program started");
        return 1;
    }
    const HWND main = WaitForMainWindow(process);
    Check(main != nullptr, "main window shown");
    if (main == nullptr) {
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    Check(TextOf(main) == L"Tonvaro v0.3", "caption");
    const HWND list = GetDlgItem(main, IDC_EVENTS);
    const HWND source = GetDlgItem(main, IDC_SOURCE);

    SendMessageW(GetDlgItem(main, IDC_SETNAME), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"Mój zestaw!"));
    SendMessageW(GetDlgItem(main, IDC_AUTHOR), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"R&B Studio"));

    // Row 0: the "%error%" placeholder, no dialog.
    AssignPlaceholder(main, 0, 3);

    // Row 3: a sound file picked in the file dialog.
    SelectRow(list, 3);
    SendMessageW(source, CB_SETCURSEL, 0, 0);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_ASSIGN, BN_CLICKED), 0);
    const HWND picker = WaitForDialog(process.dwProcessId, main, kStepTimeoutMs);
    Check(picker != nullptr, "file dialog shown");
    if (picker != nullptr) {
        HWND name = GetDlgItem(picker, 0x47C);
        if (name == nullptr) {
            name = GetDlgItem(picker, 0x480);
        }
        Sleep(300);
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sound.c_str()));
        PressOk(picker);
        WaitUntilGone(picker);
    }

    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_GENERATE, BN_CLICKED), 0);
    const HWND message = WaitForDialog(process.dwProcessId, main, kStepTimeoutMs);
    Check(message != nullptr, "message shown");
    if (message != nullptr) {
        Sleep(300);
        Check(TextOf(message) == L"Tonvaro", "message caption");
        Check(TextOf(GetDlgItem(message, 0xFFFF)) == L"Poprawnie wygenerowano zestaw!",
              "message text");
        PressOk(message);
        WaitUntilGone(message);
    }
    Check(TextOf(GetDlgItem(main, IDC_SETNAME)) == L"Mój_zestaw_", "sanitized name shown");

    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Check(WaitForSingleObject(process.hProcess, kStepTimeoutMs) == WAIT_OBJECT_0, "program ended");
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    Check(exitCode == 0, "exit code 0");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    Check(ReadAll(apps + L"Mój_zestaw_.xml") == expected, "descriptor bytes");
    Check(ReadAll(apps + L"Mój_zestaw_\\start.wav") == TinyWav("start"), "sound copied");

    std::printf("checks: %d passed, %d failed\n", g_passes, g_failures);
    return g_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--steps") {
        return RunSteps(argv[2]);
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: tonvaro_driver <Tonvaro.exe> <expected descriptor>\n"
                     "       tonvaro_driver --steps <Tonvaro.exe>\n");
        return 2;
    }
    return RunWorkedExample(argv[1], argv[2]);
}
