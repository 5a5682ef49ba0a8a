// Runs one publication beside a program folder prepared by the crash test
// and ends the process for real just before the given step (a flush, a
// rename or a Recycle Bin call):
//   tonvaro_crash_child <root> new|replace|rename|delete <step>
// Exit code 0 when the run ended before reaching that step.
#include <windows.h>

#include <cwchar>

#include "tests/support/CrashScene.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        return 2;
    }
    const std::u16string root(reinterpret_cast<const char16_t*>(argv[1]));
    const CrashRun run = std::wcscmp(argv[2], L"replace") == 0  ? CrashRun::Replace
                         : std::wcscmp(argv[2], L"rename") == 0 ? CrashRun::Rename
                         : std::wcscmp(argv[2], L"delete") == 0 ? CrashRun::Delete
                                                                : CrashRun::NewSet;
    TestSystem real(CrashSceneApps(root) + u"maker.exe");
    FailingSystem crashing(real);
    crashing.crashAtStep = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    crashing.crashForReal = true;
    return RunCrashScene(root, run, real, crashing) ? 0 : 1;
}
