/*
 * Ends the process abruptly, so no destructors, exit handlers or stream flushes run.
 */
#include "tests/support/TestSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

void EndProcessNow() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
#else
    std::raise(SIGKILL);
#endif
    for (;;) {
    }
}
