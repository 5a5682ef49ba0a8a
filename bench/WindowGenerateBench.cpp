// "Generuj" through the real window against the file-copy limit. A copy of
// the program is started in a folder of its own; its 32 first rows are given
// 32 WAV files (written into the list through memory in the program, as the
// list keeps them) and its name field a set name. The sides take turns:
//   A: "Generuj" posted to the window, until the success box is shown;
//   M: "Przypisz" with no row selected, until its box is shown: what a box
//      of the window costs by itself;
//   B: a bare CopyFileW loop over the same files, from this process.
// Each A writes a new set (the one before is removed between rounds, so no
// question is asked). Medians, ranges and the per-round ratio (A-M)/B are
// printed, and the figure for the table.
//
//   tonvaro_window_generate_bench <rounds> <Tonvaro.exe> [work folder [sound KB [poll ms]]]
//
// A box is noticed by polling the window list every "poll ms" (1 unless said).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/FigureLine.h"
#include "bench/Stopwatch.h"
#include "tests/support/WinePath.h"
#include "ui/resource.h"

namespace {

constexpr double kTimeoutSeconds = 120;
constexpr wchar_t kGenerated[] = L"Poprawnie wygenerowano zestaw!";
constexpr wchar_t kNothingToAssign[] =
    L"Musisz zaznaczyć na liście element do którego chcesz przypisać plik!";

// The program started here, ended when the benchmark fails.
HANDLE g_program = nullptr;

void Fail(const char* what) {
    std::fprintf(stderr, "window bench: %s\n", what);
    if (g_program != nullptr) {
        TerminateProcess(g_program, 1);
        WaitForSingleObject(g_program, 10000);
    }
    std::exit(1);
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

struct Search {
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK FindMain(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (owner == search->process && IsWindowVisible(window) &&
        lstrcmpW(className, L"#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The program's visible box with that caption after a command posted to its
// window, and the seconds until it showed. The window list is polled every
// pollMs milliseconds: Wine 8 sends no out-of-context show event for another
// process's window, so there is nothing to wait on. A poll costs the Wine
// server a few requests, which the program's file operations also need.
HWND CommandUntilBox(HWND main, int command, const wchar_t* caption, DWORD process, int pollMs,
                     double& seconds) {
    const double start = Now();
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    while (Now() - start < kTimeoutSeconds) {
        HWND box = nullptr;
        while ((box = FindWindowExW(nullptr, box, L"#32770", caption)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(box, &owner);
            if (owner == process && IsWindowVisible(box)) {
                seconds = Now() - start;
                return box;
            }
        }
        Sleep(static_cast<DWORD>(pollMs));
    }
    return nullptr;
}

// Confirms a box, and waits until the window's thread is back in its own
// message loop.
void CloseBox(HWND box, HWND main) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const double start = Now();
    while (IsWindow(box) && Now() - start < kTimeoutSeconds) {
        Sleep(1);
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
}

// The list's file column, read and written through memory in the program:
// a list-view item names its text by a pointer, which must be the program's.
class RemoteRows {
public:
    RemoteRows(HANDLE process, HWND list) : m_process(process), m_list(list) {
        m_memory = static_cast<char*>(
            VirtualAllocEx(process, nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteRows() {
        if (m_memory != nullptr) {
            VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
        }
    }
    RemoteRows(const RemoteRows&) = delete;
    RemoteRows& operator=(const RemoteRows&) = delete;

    bool Set(int row, const std::u16string& value) {
        const LVITEMW item = Item();
        return m_memory != nullptr &&
               WriteProcessMemory(m_process, Text(), value.c_str(),
                                  (value.size() + 1) * sizeof(char16_t), nullptr) &&
               WriteProcessMemory(m_process, m_memory, &item, sizeof(item), nullptr) &&
               SendMessageW(m_list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(m_memory));
    }
    std::u16string Get(int row) {
        const LVITEMW item = Item();
        std::u16string value(kTextUnits, u'\0');
        if (m_memory == nullptr ||
            !WriteProcessMemory(m_process, m_memory, &item, sizeof(item), nullptr)) {
            return {};
        }
        SendMessageW(m_list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(m_memory));
        ReadProcessMemory(m_process, Text(), value.data(), kTextUnits * sizeof(char16_t), nullptr);
        value.resize(std::char_traits<char16_t>::length(value.c_str()));
        return value;
    }

private:
    static constexpr size_t kTextUnits = 4096;
    static constexpr size_t kBytes = 4096 + kTextUnits * sizeof(char16_t);

    wchar_t* Text() const { return reinterpret_cast<wchar_t*>(m_memory + 4096); }
    LVITEMW Item() const {
        LVITEMW item = {};
        item.iSubItem = 1;
        item.pszText = Text();
        item.cchTextMax = static_cast<int>(kTextUnits);
        return item;
    }

    HANDLE m_process;
    HWND m_list;
    char* m_memory = nullptr;
};

struct Spread {
    double median;
    double low;
    double high;
};

Spread SpreadOf(const std::vector<double>& values) {
    return {Median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

void PrintSpread(const char* label, const std::vector<double>& values, double scale,
                 const char* unit) {
    const Spread spread = SpreadOf(values);
    std::printf("  %-34s %9.3f %s   (%.3f to %.3f)\n", label, spread.median * scale, unit,
                spread.low * scale, spread.high * scale);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tonvaro_window_generate_bench <rounds> <Tonvaro.exe> "
                     "[work folder [sound KB]]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::u16string program = U(WindowsPathFromLinux(argv[2]));
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring work = temp;
    if (argc > 3) {
        work = WindowsPathFromLinux(argv[3]) + L"\\";
    }
    const size_t soundBytes = (argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 16384) << 10;
    const int pollMs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;

    const std::u16string root =
        U(work) + u"tonvaro-window-bench-" + U(std::to_wstring(GetCurrentProcessId()));
    const std::u16string apps = root + u"\\Apps";
    CreateDirectoryW(W(root), nullptr);
    CreateDirectoryW(W(apps), nullptr);
    if (!CopyFileW(W(program), W(apps + u"\\Tonvaro.exe"), FALSE)) {
        Fail("program not copied");
    }
    const std::vector<std::u16string> sources = MakeSources(root + u"\\sounds", soundBytes);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring command = L"\"" + std::wstring(W(apps + u"\\Tonvaro.exe")) + L"\"";
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, W(apps),
                        &startup, &process)) {
        Fail("program not started");
    }
    g_program = process.hProcess;
    WaitForInputIdle(process.hProcess, 120000);
    Search search{process.dwProcessId};
    for (const double start = Now(); search.found == nullptr && Now() - start < kTimeoutSeconds;) {
        EnumWindows(FindMain, reinterpret_cast<LPARAM>(&search));
        Sleep(10);
    }
    const HWND main = search.found;
    if (main == nullptr) {
        Fail("no main window");
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
    const HWND list = GetDlgItem(main, IDC_EVENTS);
    if (SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) != -1) {
        Fail("a row is selected: \"Przypisz\" would not show its box");
    }
    RemoteRows rows(process.hProcess, list);

    std::vector<double> generate;
    std::vector<double> box;
    std::vector<double> copy;
    // Round -1 warms the caches after the sources were written and is not counted.
    for (int round = -1; round < rounds; ++round) {
        // The sides take turns going first, so none always meets a warmer cache.
        for (int turn = 0; turn < 3; ++turn) {
            const int side = (round + 3 + turn) % 3;
            double seconds = 0;
            if (side == 0) {
                RemoveTree(apps + u"\\zestaw");
                DeleteFileW(W(apps + u"\\zestaw.xml"));
                for (size_t row = 0; row < sources.size(); ++row) {
                    if (!rows.Set(static_cast<int>(row), sources[row])) {
                        Fail("row not set");
                    }
                }
                SendMessageW(GetDlgItem(main, IDC_SETNAME), WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>(L"zestaw"));
                const HWND shown = CommandUntilBox(main, IDC_GENERATE, L"Tonvaro",
                                                   process.dwProcessId, pollMs, seconds);
                if (shown == nullptr || TextOf(GetDlgItem(shown, 0xFFFF)) != kGenerated) {
                    Fail("no success message");
                }
                CloseBox(shown, main);
                if (rows.Get(0) != apps + u"\\zestaw\\sound0.wav") {
                    Fail("row 0 does not show the set's copy");
                }
                if (round >= 0) {
                    generate.push_back(seconds);
                }
            } else if (side == 1) {
                const HWND shown = CommandUntilBox(main, IDC_ASSIGN, L"Błąd", process.dwProcessId,
                                                   pollMs, seconds);
                if (shown == nullptr || TextOf(GetDlgItem(shown, 0xFFFF)) != kNothingToAssign) {
                    Fail("no box from \"Przypisz\"");
                }
                CloseBox(shown, main);
                if (round >= 0) {
                    box.push_back(seconds);
                }
            } else {
                const double start = Now();
                if (!CopyLoop(sources, root + u"\\B")) {
                    Fail("copy failed");
                }
                seconds = Now() - start;
                RemoveTree(root + u"\\B");
                if (round >= 0) {
                    copy.push_back(seconds);
                }
            }
        }
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    RemoveTree(root);

    // Ratios are taken round by round, so that a slow spell of the machine
    // hits both sides of one ratio.
    std::vector<double> net;
    std::vector<double> netRatio;
    std::vector<double> rawRatio;
    for (size_t i = 0; i < generate.size(); ++i) {
        net.push_back(generate[i] - box[i]);
        netRatio.push_back(net.back() / copy[i]);
        rawRatio.push_back(generate[i] / copy[i]);
    }
    std::printf(
        "32 x %zu KB sounds through the window: medians (and ranges) of %d rotating "
        "rounds after one warm-up round, boxes polled every %d ms\n",
        soundBytes >> 10, rounds, pollMs);
    PrintSpread("A Generuj to its box", generate, 1000, "ms");
    PrintSpread("M a box alone (Przypisz)", box, 1000, "ms");
    PrintSpread("A-M", net, 1000, "ms");
    PrintSpread("B CopyFileW loop", copy, 1000, "ms");
    PrintSpread("(A-M)/B", netRatio, 1, "");
    PrintSpread("A/B", rawRatio, 1, "");
    const std::string name = "generation 32 x " + SoundSizeText(soundBytes) +
                             ", the program's window from Generuj to its box, less a box alone";
    PrintTimeFigure(name.c_str(), Median(net), "CopyFileW loop", Median(copy), Median(netRatio),
                    1.10);
    return 0;
}
