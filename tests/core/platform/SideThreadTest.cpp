#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Win32SystemOperations.h"
#include "tests/support/TempFolder.h"

// The thread beside the caller's on which the Win32 side flushes and checks
// copies: every task runs, in order, on that one thread; the caller's wait
// ends only when all have run, and answers the window meanwhile; nothing
// run there calls the window's observer.

namespace {

constexpr std::uint64_t kLarge = 16 << 20;  // work that is handed to the side

// A task that runs the function given, and remembers on which thread.
class FunctionTask : public SideTask {
public:
    explicit FunctionTask(std::function<void()> work = {}) : m_work(std::move(work)) {}
    void Run() override {
        thread = GetCurrentThreadId();
        if (m_work) {
            m_work();
        }
        ++runs;
    }
    DWORD thread = 0;
    int runs = 0;

private:
    std::function<void()> m_work;
};

// Counts what the window would be told, and on which threads.
class CountingObserver : public WorkObserver {
public:
    explicit CountingObserver(HANDLE answered) : m_answered(answered) {}
    void Begin(WorkKind, const std::u16string&, std::uint64_t) override {}
    void File(const std::u16string&) override {}
    void Done(std::uint64_t) override {
        threads.push_back(GetCurrentThreadId());
        SetEvent(m_answered);
    }
    bool Stopped() override { return false; }
    void End() override {}
    std::vector<DWORD> threads;

private:
    HANDLE m_answered;
};

TEST(SideThread, RunsEveryTaskInOrderOnOneOtherThread) {
    Win32SystemOperations system;
    std::vector<int> order;
    std::vector<FunctionTask> tasks;
    tasks.reserve(300);
    for (int index = 0; index < 300; ++index) {
        tasks.emplace_back([&order, index] { order.push_back(index); });
    }
    for (FunctionTask& task : tasks) {
        system.RunBeside(task, kLarge);
    }
    system.WaitBeside();
    ASSERT_EQ(order.size(), tasks.size());
    for (int index = 0; index < 300; ++index) {
        EXPECT_EQ(order[static_cast<size_t>(index)], index);
        EXPECT_EQ(tasks[static_cast<size_t>(index)].runs, 1);
        EXPECT_EQ(tasks[static_cast<size_t>(index)].thread, tasks[0].thread);
    }
    EXPECT_NE(tasks[0].thread, GetCurrentThreadId());
}

// Handing small work over costs more than doing it: a check of a small copy
// runs at once on the caller's thread, one of a large copy beside it.
TEST(SideThread, OnlyLargeWorkIsHandedToTheSide) {
    Win32SystemOperations system;
    // Run before the call returns, on the caller's thread.
    for (const std::uint64_t bytes :
         {std::uint64_t{0}, std::uint64_t{50 << 10}, std::uint64_t{(1 << 20) - 1}}) {
        FunctionTask task;
        system.RunBeside(task, bytes);
        EXPECT_EQ(task.runs, 1) << bytes;
        EXPECT_EQ(task.thread, GetCurrentThreadId()) << bytes;
    }
    // Run on the other thread, by the time the wait returns.
    for (const std::uint64_t bytes : {std::uint64_t{1 << 20}, kLarge}) {
        FunctionTask task;
        system.RunBeside(task, bytes);
        system.WaitBeside();
        EXPECT_EQ(task.runs, 1) << bytes;
        EXPECT_NE(task.thread, GetCurrentThreadId()) << bytes;
    }
}

// A task given just as the thread goes to sleep must still wake it: a lost
// wake-up would leave WaitBeside waiting for ever (the test's time limit).
TEST(SideThread, EveryTaskGivenToASleepingThreadRuns) {
    Win32SystemOperations system;
    FunctionTask task;
    for (int round = 1; round <= 3000; ++round) {
        system.RunBeside(task, kLarge);
        if (round % 2 == 0) {
            system.WaitBeside();
            ASSERT_EQ(task.runs, round);
        }
    }
}

// What was given and not waited for still runs before the system goes: a
// check is never left running on a file the caller then removes.
TEST(SideThread, EndingTheSystemRunsWhatIsLeft) {
    std::vector<FunctionTask> tasks(40, FunctionTask([] { Sleep(2); }));
    {
        Win32SystemOperations system;
        for (FunctionTask& task : tasks) {
            system.RunBeside(task, kLarge);
        }
    }
    for (const FunctionTask& task : tasks) {
        EXPECT_EQ(task.runs, 1);
    }
}

// While work is watched, the wait answers the window (here: the task goes on
// only once the observer has been told), and a flush run beside never calls
// the observer from the side thread. The file is large enough that on a disk
// its flush outlasts the 20 ms after which a flush on the window's thread
// would answer the window.
TEST(SideThread, WaitingAnswersTheWindowAndTheSideNeverCallsIt) {
    const TempFolder folder;
    const std::u16string file = folder.Path() + u"\\kopia.wav";
    WriteBytesTo(file, std::string(32 << 20, 'x'));
    const HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(answered, nullptr);
    CountingObserver observer(answered);
    Win32SystemOperations system;
    system.ObserveWork(&observer);
    bool flushed = false;
    bool released = false;
    FunctionTask task([&] {
        flushed = system.FlushFile(file);
        released = WaitForSingleObject(answered, 30000) == WAIT_OBJECT_0;
    });
    system.RunBeside(task, kLarge);
    system.WaitBeside();
    system.ObserveWork(nullptr);
    CloseHandle(answered);
    EXPECT_TRUE(flushed);
    EXPECT_TRUE(released) << "the wait did not answer the window while the task ran";
    ASSERT_FALSE(observer.threads.empty());
    for (DWORD thread : observer.threads) {
        EXPECT_EQ(thread, GetCurrentThreadId());
    }
}

}  // namespace
