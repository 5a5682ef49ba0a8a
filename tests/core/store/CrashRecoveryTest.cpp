#include <gtest/gtest.h>

#include <string>

#include "store/PublishSet.h"
#include "store/RecoverSets.h"
#include "tests/support/CrashScene.h"
#include "tests/support/FolderSnapshot.h"
#include "xml/Utf8.h"

#ifdef _WIN32
#include <windows.h>

#include "tests/support/WinePath.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const std::u16string kFinished = u"Dokończono zapisywanie zestawu „Zestaw”.";
const std::u16string kRestored =
    u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.";

// What stands beside the program; natively the stand-in Recycle Bin is a
// folder there too, and is left out.
FolderSnapshot Beside(const std::u16string& apps) {
    return SnapshotWithout(SnapshotFolder(apps), {u"Kosz"});
}

const char* RunName(CrashRun run) {
    return run == CrashRun::NewSet ? "a new set" : "a replace";
}

class CrashRecoveryTest : public testing::TestWithParam<CrashRun> {
protected:
    // The run without a crash: how many steps it takes, and what it leaves.
    void SetUp() override {
        PrepareCrashScene(m_reference.Path(), GetParam());
        const std::u16string apps = CrashSceneApps(m_reference.Path());
        TestSystem real(apps + u"maker.exe");
        FailingSystem counting(real);
        RecordingWindow window = CrashRunWindow(m_reference.Path(), GetParam(), real);
        ASSERT_TRUE(GenerateSet(window, counting));
        m_steps = counting.steps;
        m_newState = Beside(apps);
        // Flushes of three files (two sounds, the descriptor) and the
        // journal, two renames; a replace moves the old set aside too and
        // recycles it.
        ASSERT_EQ(m_steps, GetParam() == CrashRun::NewSet ? 6 : 9);
    }

    // After a crash and the next start: the set is the old one or the new
    // one, whole, nothing of ours is left, and the user hears which.
    void ExpectRecovered(const std::u16string& root, const FolderSnapshot& oldState,
                         bool journalWritten) {
        const std::u16string apps = CrashSceneApps(root);
        TestSystem system(apps + u"maker.exe");
        const Recovery recovery = RecoverSets(system, apps);
        EXPECT_TRUE(recovery.leftAlone.empty());
        EXPECT_TRUE(recovery.keptAside.empty());
        const FolderSnapshot after = Beside(apps);
        const std::u16string report = RecoveryReport(recovery);
        if (after == m_newState) {
            EXPECT_EQ(report, kFinished);
        } else {
            EXPECT_EQ(after, oldState) << "neither the old set nor the new one";
            const bool replace = GetParam() == CrashRun::Replace;
            EXPECT_EQ(report, replace && journalWritten ? kRestored : u"");
        }
        // Once done, a start finds nothing more to do.
        EXPECT_EQ(RecoveryReport(RecoverSets(system, apps)), u"");
        EXPECT_EQ(Beside(apps), after);
    }

    TempFolder m_reference;
    int m_steps = 0;
    FolderSnapshot m_newState;
};

TEST_P(CrashRecoveryTest, ACrashBeforeAnyStepIsFinishedOrUndoneAtTheNextStart) {
    for (int step = 1; step <= m_steps; ++step) {
        SCOPED_TRACE(testing::Message() << RunName(GetParam()) << ", crash before step " << step);
        TempFolder root;
        PrepareCrashScene(root.Path(), GetParam());
        const std::u16string apps = CrashSceneApps(root.Path());
        const FolderSnapshot oldState = Beside(apps);
        TestSystem real(apps + u"maker.exe");
        FailingSystem crashing(real);
        crashing.crashAtStep = step;
        RecordingWindow window = CrashRunWindow(root.Path(), GetParam(), real);

        GenerateSet(window, crashing);

        ASSERT_TRUE(crashing.crashed);
        const bool journalWritten = Exists(SetPathsFor(apps, kCrashSetName).journal);
        ExpectRecovered(root.Path(), oldState, journalWritten);
    }
}

// The same with the process ended for real at each step, so that nothing of
// the run's own cleanup can run: a child process under Windows, a forked
// one natively.
TEST_P(CrashRecoveryTest, AProcessEndedBeforeAnyStepIsFinishedOrUndoneAtTheNextStart) {
    for (int step = 1; step <= m_steps; ++step) {
        SCOPED_TRACE(testing::Message() << RunName(GetParam()) << ", killed before step " << step);
        TempFolder root;
        PrepareCrashScene(root.Path(), GetParam());
        const std::u16string apps = CrashSceneApps(root.Path());
        const FolderSnapshot oldState = Beside(apps);
#ifdef _WIN32
        const std::u16string rootPath = root.Path();
        std::wstring command = L"crash-child \"" + std::wstring(rootPath.begin(), rootPath.end()) +
                               L"\" " + (GetParam() == CrashRun::Replace ? L"replace " : L"new ") +
                               std::to_wstring(step);
        const std::wstring child = WindowsPathFromLinux(TONVARO_CRASH_CHILD_EXE);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(child.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &process));
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        ASSERT_EQ(exitCode, static_cast<DWORD>(kCrashExitCode));
#else
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TestSystem real(apps + u"maker.exe");
            FailingSystem crashing(real);
            crashing.crashAtStep = step;
            crashing.crashForReal = true;
            RecordingWindow window = CrashRunWindow(root.Path(), GetParam(), real);
            GenerateSet(window, crashing);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
#endif
        const bool journalWritten = Exists(SetPathsFor(apps, kCrashSetName).journal);
        ExpectRecovered(root.Path(), oldState, journalWritten);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CrashRecoveryTest,
                         testing::Values(CrashRun::NewSet, CrashRun::Replace),
                         [](const testing::TestParamInfo<CrashRun>& info) {
                             return info.param == CrashRun::NewSet ? "NewSet" : "Replace";
                         });

}  // namespace
