// Where "Generuj" in the window spends its time, in process: the real main
// dialog from the real resources runs in this process with the real Win32
// side, timed by kind of operation. The sides take turns:
//   W: "Generuj" sent to the window, until its success box is activated;
//   M: "Przypisz" with no row selected, until its box is activated;
//   G: GenerateSet with a window stand-in, as tonvaro_generate_bench's A;
//   B: a bare CopyFileW loop over the same files.
// After each W the 32 row reads and writes the window does are timed on
// their own. Prints medians in milliseconds, and as the figure for the
// table W less M against B, the median of the per-round ratios.
//
//   tonvaro_window_generate_profile <rounds> [work folder [sound KB]]
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchWindow.h"
#include "bench/FigureLine.h"
#include "bench/Stopwatch.h"
#include "bench/TimedSystem.h"
#include "generate/GenerateSet.h"
#include "tests/support/WinePath.h"
#include "ui/EventList.h"
#include "ui/ExplorerStyle.h"
#include "ui/MainDialog.h"
#include "ui/ProgramWindow.h"
#include "ui/SoundSystem.h"

namespace {

using Parts = std::array<double, TimedSystem::kPartCount>;

// Side G compares its whole message with this text, so a run whose message has anything appended,
// such as a report of files left behind, ends the benchmark.
constexpr char16_t kGenerated[] = u"Poprawnie wygenerowano zestaw!";

// A hook procedure gets no pointer of its own, so it shares state with main through these two
// globals. This one lets it leave out the main dialog's own activation.
HWND g_main = nullptr;
// Set from Now() when a box is activated. Sides W and M put it back to 0 before their command, so
// 0 afterwards means that no box appeared.
double g_boxShownAt = 0;

// Notes when a box of the window is activated, and confirms it.
LRESULT CALLBACK OnBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        if (box != g_main && lstrcmpW(className, L"#32770") == 0) {
            g_boxShownAt = Now();
            // Posted, not sent: the box is only being activated here, and the message waits in the
            // queue until the box's own modal loop takes it and closes the box. Without it the
            // SendMessageW in main would never return.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    // The result is passed on because a nonzero one from a CBT hook would forbid the activation.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Empties the queue and returns without waiting. No message loop runs between the measurements, so
// painting and other posted work is done here and does not pile up into the next side's time.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Fail(const char* what) {
    std::fprintf(stderr, "window profile: %s\n", what);
    std::exit(1);
}

// Seconds over all kinds of operation. Taken from a side's elapsed time, it leaves what was spent
// outside the system side.
double Sum(const Parts& parts) {
    double sum = 0;
    for (const double part : parts) {
        sum += part;
    }
    return sum;
}

// Values come in seconds: a median of 0.25 prints as 250.00 ms.
void PrintMedian(const char* label, const std::vector<double>& values) {
    std::printf("  %-44s %9.2f ms\n", label, Median(values) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: tonvaro_window_generate_profile <rounds> "
                     "[work folder [sound KB]]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring work = temp;
    if (argc > 2) {
        // The folder name is appended directly below, so a separator is added; GetTempPathW
        // already ends its path with one.
        work = WindowsPathFromLinux(argv[2]) + L"\\";
    }
    // KB to bytes: the default 16384 << 10 is 16,777,216 bytes for each sound.
    const size_t soundBytes = (argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 16384) << 10;
    // The process id keeps runs at the same time out of each other's folders.
    const std::u16string root =
        U(work) + u"tonvaro-window-profile-" + U(std::to_wstring(GetCurrentProcessId()));
    const std::u16string apps = root + u"\\Apps";
    CreateDirectoryW(W(root), nullptr);
    CreateDirectoryW(W(apps), nullptr);
    const std::vector<std::u16string> sources = MakeSources(root + u"\\sounds", soundBytes);

    // Must come before the dialog is created: a dialog is not created when its template names a
    // window class that is not registered yet.
    RegisterControlClasses();
    TimedSystem windowSystem;
    // The set is written beside this path, which is why row 0 is later expected under Apps\zestaw.
    windowSystem.programPath = apps + u"\\Tonvaro.exe";
    SystemThemeFacts themeFacts;
    Win32SoundSystem sound;
    MainDialog dialog(windowSystem, ReadWindowsVersion, themeFacts, sound);
    g_main = dialog.Create(nullptr);
    if (g_main == nullptr) {
        Fail("no window");
    }
    ShowWindow(g_main, SW_SHOW);
    Pump();
    // Bound to this thread, which also runs the dialog and its boxes, so windows of other programs
    // never reach OnBox.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, OnBox, nullptr, GetCurrentThreadId());
    const HWND list = dialog.List();

    std::vector<double> window;
    std::vector<double> box;
    std::vector<double> bare;
    std::vector<double> copy;
    std::vector<double> rowReads;
    std::vector<double> rowWrites;
    std::vector<Parts> windowParts;
    std::vector<Parts> bareParts;
    std::vector<double> windowRest;
    std::vector<double> bareRest;
    // Round -1 warms the caches after the sources were written and is not counted.
    for (int round = -1; round < rounds; ++round) {
        for (int turn = 0; turn < 4; ++turn) {
            // Adding 4 keeps the dividend from going negative in round -1, whose order is 3, 0, 1,
            // 2; round 0 runs 0, 1, 2, 3 and round 1 starts with side 1. Each side thus takes each
            // place in turn.
            const int side = (round + 4 + turn) % 4;
            const bool counted = round >= 0;
            if (side == 0) {
                RemoveTree(apps + u"\\zestaw");
                DeleteFileW(W(apps + u"\\zestaw.xml"));
                for (size_t row = 0; row < sources.size(); ++row) {
                    // The last generation left the rows pointing at the set's own copies, which
                    // have just been removed, so they are set back to the sources before the clock
                    // starts.
                    SetRowFileValue(list, static_cast<int>(row), sources[row]);
                }
                SetDlgItemTextW(g_main, IDC_SETNAME, L"zestaw");
                // Cleared after the preparation, so that the parts belong to this generation
                // alone.
                windowSystem.spent = {};
                g_boxShownAt = 0;
                const double start = Now();
                // Sent within one thread, this returns only when the handler is done, box
                // included. The time is therefore taken from g_boxShownAt, which leaves out
                // closing the box.
                SendMessageW(g_main, WM_COMMAND, MAKEWPARAM(IDC_GENERATE, BN_CLICKED), 0);
                Pump();
                // OnBox notes an error box as well, so a box alone does not prove success; row 0
                // must also have moved to the set's copy.
                if (g_boxShownAt == 0 || RowFileValue(list, 0) != apps + u"\\zestaw\\sound0.wav") {
                    Fail("window did not generate");
                }
                // The row reads and writes of one generation, on their own.
                const double readStart = Now();
                for (int row = 0; row < 32; ++row) {
                    RowFileValue(list, row);
                }
                // Ends the reads and starts the writes, so no time falls between the two
                // measurements.
                const double writeStart = Now();
                for (size_t row = 0; row < sources.size(); ++row) {
                    SetRowFileValue(list, static_cast<int>(row), sources[row]);
                }
                const double writeEnd = Now();
                Pump();
                if (counted) {
                    window.push_back(g_boxShownAt - start);
                    windowParts.push_back(windowSystem.spent);
                    windowRest.push_back(window.back() - Sum(windowSystem.spent));
                    rowReads.push_back(writeStart - readStart);
                    rowWrites.push_back(writeEnd - writeStart);
                }
            } else if (side == 1) {
                g_boxShownAt = 0;
                const double start = Now();
                SendMessageW(g_main, WM_COMMAND, MAKEWPARAM(IDC_ASSIGN, BN_CLICKED), 0);
                Pump();
                if (g_boxShownAt == 0) {
                    Fail("no box from \"Przypisz\"");
                }
                if (counted) {
                    box.push_back(g_boxShownAt - start);
                }
            } else if (side == 2) {
                const std::u16string folder = root + u"\\G";
                // A new folder for each run, removed after the clock stops, so no earlier set is
                // found in it.
                CreateDirectoryW(W(folder), nullptr);
                BenchWindow stand(u"");
                stand.rows = sources;
                TimedSystem system;
                system.programPath = folder + u"\\Tonvaro.exe";
                const double start = Now();
                GenerateSet(stand, system);
                const double seconds = Now() - start;
                if (stand.message != kGenerated) {
                    Fail("generation failed");
                }
                RemoveTree(folder);
                if (counted) {
                    bare.push_back(seconds);
                    bareParts.push_back(system.spent);
                    bareRest.push_back(seconds - Sum(system.spent));
                }
            } else {
                const double start = Now();
                if (!CopyLoop(sources, root + u"\\B")) {
                    Fail("copy failed");
                }
                const double seconds = Now() - start;
                RemoveTree(root + u"\\B");
                if (counted) {
                    copy.push_back(seconds);
                }
            }
        }
    }
    UnhookWindowsHookEx(hook);
    DestroyWindow(g_main);
    RemoveTree(root);

    // Every counted round adds one value to each side, so index i is the same round in all of
    // them. With W 0.92, M 0.02, G 0.85 and B 0.75 seconds, the net time is 0.90, the ratio 1.2
    // and the window's own share 0.05.
    std::vector<double> windowOwn;
    std::vector<double> net;
    std::vector<double> netRatio;
    for (size_t i = 0; i < window.size(); ++i) {
        windowOwn.push_back(window[i] - box[i] - bare[i]);
        net.push_back(window[i] - box[i]);
        netRatio.push_back(net.back() / copy[i]);
    }
    std::printf("32 x %zu KB sounds, the window in process: medians of %d rotating rounds\n",
                soundBytes >> 10, rounds);
    PrintMedian("W Generuj in the window, to its box", window);
    PrintMedian("M a box alone (Przypisz)", box);
    PrintMedian("G GenerateSet without a window", bare);
    PrintMedian("B CopyFileW loop", copy);
    // This is the median of per-round differences, so it need not equal the difference of the
    // medians printed above.
    PrintMedian("W-M-G: the window's own share", windowOwn);
    PrintMedian("  of which 32 row reads", rowReads);
    PrintMedian("  of which 32 row writes", rowWrites);
    PrintParts("  W spends", windowParts);
    PrintMedian("  W outside the system side", windowRest);
    PrintParts("  G spends", bareParts);
    PrintMedian("  G outside the system side", bareRest);
    const std::string name = "generation 32 x " + SoundSizeText(soundBytes) +
                             ", the window in process from Generuj to its box, less a box alone";
    PrintTimeFigure(name.c_str(), Median(net), "CopyFileW loop", Median(copy), Median(netRatio),
                    1.10);
    return 0;
}
