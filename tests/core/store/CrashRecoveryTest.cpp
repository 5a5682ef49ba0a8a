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

// What the next start says of each run: when it finished the run, and when it
// put the old set back (a replace says so whenever its journal was written,
// a rename or a delete whenever anything had moved).
struct RunReports {
    std::u16string finished;
    std::u16string restored;
};
RunReports ReportsOf(CrashRun run) {
    switch (run) {
        case CrashRun::NewSet:
        case CrashRun::Replace:
            break;
        case CrashRun::Rename:
            return {u"Dokończono zmianę nazwy zestawu „Zestaw” na „Nowy”.",
                    u"Przywrócono zestaw „Zestaw” pod jego nazwą, bo zmiana nazwy na „Nowy” "
                    u"została przerwana."};
        case CrashRun::Delete:
            return {u"Dokończono usuwanie zestawu „Zestaw”; jest w Koszu.",
                    u"Przywrócono zestaw „Zestaw”, bo jego usuwanie zostało przerwane."};
    }
    return {u"Dokończono zapisywanie zestawu „Zestaw”.",
            u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane."};
}

// What stands beside the program; natively the stand-in Recycle Bin is a
// folder there too, and is left out.
FolderSnapshot Beside(const std::u16string& apps) {
    return SnapshotWithout(SnapshotFolder(apps), {u"Kosz"});
}

const char* RunName(CrashRun run) {
    switch (run) {
        case CrashRun::NewSet:
            break;
        case CrashRun::Replace:
            return "a replace";
        case CrashRun::Rename:
            return "a rename";
        case CrashRun::Delete:
            return "a delete";
    }
    return "a new set";
}

// The steps of each run without a crash: flushes of three files (two sounds,
// the descriptor) and the journal, two renames; a replace and a rename move
// the old set aside too and recycle it; a delete flushes its journal, moves
// the set aside and recycles it.
int StepsOf(CrashRun run) {
    switch (run) {
        case CrashRun::NewSet:
            break;
        case CrashRun::Replace:
        case CrashRun::Rename:
            return 9;
        case CrashRun::Delete:
            return 4;
    }
    return 6;
}

#ifdef _WIN32
// The run as the crash child names it.
const wchar_t* ChildRunName(CrashRun run) {
    switch (run) {
        case CrashRun::NewSet:
            break;
        case CrashRun::Replace:
            return L"replace";
        case CrashRun::Rename:
            return L"rename";
        case CrashRun::Delete:
            return L"delete";
    }
    return L"new";
}
#endif

// The journal a run writes before its first rename.
std::u16string JournalOf(const std::u16string& apps, CrashRun run) {
    switch (run) {
        case CrashRun::NewSet:
        case CrashRun::Replace:
            break;
        case CrashRun::Rename:
            return SetPathsFor(apps, kCrashNewName).renameJournal;
        case CrashRun::Delete:
            return SetPathsFor(apps, kCrashSetName).deleteJournal;
    }
    return SetPathsFor(apps, kCrashSetName).journal;
}

class CrashRecoveryTest : public testing::TestWithParam<CrashRun> {
protected:
    // The run without a crash: how many steps it takes, and what it leaves.
    void SetUp() override {
        PrepareCrashScene(m_reference.Path(), GetParam());
        const std::u16string apps = CrashSceneApps(m_reference.Path());
        TestSystem real(apps + u"maker.exe");
        FailingSystem counting(real);
        ASSERT_TRUE(RunCrashScene(m_reference.Path(), GetParam(), real, counting));
        m_steps = counting.steps;
        m_newState = Beside(apps);
        ASSERT_EQ(m_steps, StepsOf(GetParam()));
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
        const RunReports reports = ReportsOf(GetParam());
        if (after == m_newState) {
            EXPECT_EQ(report, reports.finished);
        } else {
            EXPECT_EQ(after, oldState) << "neither the old set nor the new one";
            switch (GetParam()) {
                case CrashRun::NewSet:
                    EXPECT_EQ(report, u"");
                    break;
                case CrashRun::Replace:
                    EXPECT_EQ(report, journalWritten ? reports.restored : u"");
                    break;
                case CrashRun::Rename:
                case CrashRun::Delete:
                    if (!report.empty()) {
                        EXPECT_TRUE(journalWritten);
                        EXPECT_EQ(report, reports.restored);
                    }
                    break;
            }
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

        RunCrashScene(root.Path(), GetParam(), real, crashing);

        ASSERT_TRUE(crashing.crashed);
        const bool journalWritten = Exists(JournalOf(apps, GetParam()));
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
                               L"\" " + ChildRunName(GetParam()) + L" " + std::to_wstring(step);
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
            RunCrashScene(root.Path(), GetParam(), real, crashing);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
#endif
        const bool journalWritten = Exists(JournalOf(apps, GetParam()));
        ExpectRecovered(root.Path(), oldState, journalWritten);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CrashRecoveryTest,
                         testing::Values(CrashRun::NewSet, CrashRun::Replace, CrashRun::Rename,
                                         CrashRun::Delete),
                         [](const testing::TestParamInfo<CrashRun>& info) {
                             switch (info.param) {
                                 case CrashRun::NewSet:
                                     break;
                                 case CrashRun::Replace:
                                     return "Replace";
                                 case CrashRun::Rename:
                                     return "Rename";
                                 case CrashRun::Delete:
                                     return "Delete";
                             }
                             return "NewSet";
                         });

}  // namespace
