#pragma once

#include <deque>

#include "system/SideTask.h"

// One thread beside the caller's that runs tasks in the order they are given.
// The caller gives a task with Start and collects the work with WaitIdle; a
// task costs the caller one lock, and one wake-up of the thread when it had
// nothing left to do.
class Win32SideThread {
public:
    Win32SideThread();
    // Lets every task given run, then ends the thread.
    ~Win32SideThread();
    Win32SideThread(const Win32SideThread&) = delete;
    Win32SideThread& operator=(const Win32SideThread&) = delete;

    // False when no thread could be started: the caller then runs the task
    // itself.
    bool Start(SideTask& task);
    // True once every task given has run, waiting at most milliseconds.
    bool WaitIdle(unsigned long milliseconds);
    // Whether the caller is this thread.
    bool IsCurrent() const;

private:
    static unsigned long __stdcall Main(void* self);
    void Serve();

    void* m_lock;      // a CRITICAL_SECTION guarding what follows
    void* m_wake;      // auto-reset event: a task was given while it slept
    void* m_finished;  // auto-reset event: a task has run
    void* m_thread = nullptr;
    unsigned long m_threadId = 0;
    std::deque<SideTask*> m_tasks;
    bool m_busy = false;      // a task is running
    bool m_sleeping = false;  // waiting for m_wake
    bool m_quit = false;
};
