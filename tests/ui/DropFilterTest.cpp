#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/WinePath.h"

namespace {

// A handle closed when it goes.
class OwnedHandle {
public:
    OwnedHandle() = default;
    ~OwnedHandle() {
        if (m_handle != nullptr) {
            CloseHandle(m_handle);
        }
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    HANDLE* Receive() { return &m_handle; }

private:
    HANDLE m_handle = nullptr;
};

bool Elevated(HANDLE token) {
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
           elevation.TokenIsElevated != 0;
}

// A token a new process can run under.
bool PrimaryToken(HANDLE from, OwnedHandle& token) {
    return DuplicateTokenEx(from, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                            token.Receive()) != FALSE;
}

// The exit code of tonvaro_drop_filter run under the token: 1 when the program
// would open its window's message filter to drops, 0 when not; -1 when it
// could not run.
int FilterDecisionUnder(HANDLE token) {
    std::wstring command = L"\"" + WindowsPathFromLinux(TONVARO_DROP_FILTER_EXE) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessAsUserW(token, nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hProcess);
    return code == STILL_ACTIVE ? -1 : static_cast<int>(code);
}

// The system filters drops (and the two messages a drag sends before them)
// from programs of a lower integrity level only for an elevated program; one
// that is not elevated gets Explorer's drops as they are and keeps its filter
// closed to less trusted programs. Compared in two processes of the program's
// code: one under this process's own elevated token (Wine runs programs
// elevated), one under the limited token linked to it, as Windows gives a
// program an administrator starts without elevation.
TEST(DropFilter, OnlyAnElevatedProgramOpensItsMessageFilterToDrops) {
    OwnedHandle own;
    ASSERT_TRUE(OpenProcessToken(
        GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, own.Receive()));
    if (!Elevated(own.Get())) {
        GTEST_SKIP() << "the test does not run elevated, so it has no limited token beside its "
                        "own to compare with";
    }
    OwnedHandle linked;
    DWORD size = 0;
    ASSERT_TRUE(
        GetTokenInformation(own.Get(), TokenLinkedToken, linked.Receive(), sizeof(HANDLE), &size));
    OwnedHandle elevated;
    OwnedHandle limited;
    ASSERT_TRUE(PrimaryToken(own.Get(), elevated));
    ASSERT_TRUE(PrimaryToken(linked.Get(), limited));
    ASSERT_FALSE(Elevated(limited.Get()));

    EXPECT_EQ(FilterDecisionUnder(elevated.Get()), 1);
    EXPECT_EQ(FilterDecisionUnder(limited.Get()), 0);
}

}  // namespace
