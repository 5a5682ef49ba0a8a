// Memory of packing and installing against the idle window. The real main
// dialog from the real resources is created in this process and left idle;
// its working set is the reference. Then one operation runs in the same
// process, with the real Win32 side:
//   pack     PackSet of the set "zestaw" in <work>\program (made by
//            tonvaro_pack_bench make) into a new pack;
//   install  InstallSet of <work>\zip6.zip into a fresh program folder.
// The process's peak working set against the idle window's working set is
// printed as the figure for the table. One operation a process, so that the
// other's peak does not count.
//
//   tonvaro_pack_memory_bench pack|install <work folder>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchFiles.h"
#include "bench/BenchWindow.h"
#include "bench/FigureLine.h"
#include "packs/InstallSet.h"
#include "packs/PackSet.h"
#include "platform/Win32OemCodePage.h"
#include "platform/Win32SystemOperations.h"
#include "tests/support/WinePath.h"
#include "ui/ExplorerStyle.h"
#include "ui/MainDialog.h"
#include "ui/ProgramWindow.h"
#include "ui/SoundSystem.h"
#include "ui/WindowsVersion.h"

namespace {

PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Fail(const char* what) {
    std::fprintf(stderr, "pack memory bench: %s\n", what);
    std::exit(1);
}

// The window's own system side, placed where the benchmark says the
// program is.
class PlacedSystem : public Win32SystemOperations {
public:
    explicit PlacedSystem(std::u16string programPath) : m_programPath(std::move(programPath)) {}
    std::u16string ProgramPath() override { return m_programPath; }

private:
    std::u16string m_programPath;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tonvaro_pack_memory_bench pack|install <work folder>\n");
        return 2;
    }
    const std::string step = argv[1];
    const bool packing = step == "pack";
    if (!packing && step != "install") {
        Fail("unknown step");
    }
    const std::u16string work = U(WindowsPathFromLinux(argv[2]));
    const std::u16string program = packing ? work + u"\\program" : work + u"\\friend";
    CreateDirectoryW(W(program), nullptr);

    RegisterControlClasses();
    PlacedSystem windowSystem(program + u"\\Tonvaro.exe");
    SystemThemeFacts themeFacts;
    Win32SoundSystem sound;
    MainDialog dialog(windowSystem, ReadWindowsVersion, themeFacts, sound);
    const HWND main = dialog.Create(nullptr);
    if (main == nullptr) {
        Fail("no window");
    }
    ShowWindow(main, SW_SHOW);
    // Idle: everything the start posted is handled, and a moment passes.
    for (int i = 0; i < 50; ++i) {
        Pump();
        Sleep(10);
    }
    const PROCESS_MEMORY_COUNTERS idle = Counters();

    PlacedSystem system(program + u"\\Tonvaro.exe");
    BenchWindow window(u"bench");
    const Win32OemCodePage oem;
    if (packing) {
        const std::u16string pack = work + u"\\memory.zip";
        const bool packed =
            PackSet(window, system, oem, SetPathsFor(program + u"\\", u"zestaw"), pack);
        DeleteFileW(W(pack));
        if (!packed) {
            Fail("packing");
        }
    } else {
        const bool installed = InstallSet(window, system, oem, work + u"\\zip6.zip").installed;
        RemoveTree(program);
        if (!installed) {
            Fail("installing");
        }
    }
    const PROCESS_MEMORY_COUNTERS after = Counters();
    DestroyWindow(main);

    const double idleBytes = static_cast<double>(idle.WorkingSetSize);
    const double peakBytes = static_cast<double>(after.PeakWorkingSetSize);
    std::printf("idle window %.2f MB (its peak so far %.2f MB), peak with %s %.2f MB\n",
                idleBytes / 1048576, static_cast<double>(idle.PeakWorkingSetSize) / 1048576,
                packing ? "packing" : "installing", peakBytes / 1048576);
    PrintMemoryFigure(packing ? "peak working set while packing, MB over the idle window"
                              : "peak working set while installing, MB over the idle window",
                      peakBytes, "the idle window", idleBytes, peakBytes - idleBytes, 2.0);
    return 0;
}
