/*
 * Runs queued tasks one after another on a single worker thread, which the first Start creates and
 * the destructor joins. Start appends a task under the lock, and Serve takes tasks from the front
 * and runs them with the lock released, so more can be queued meanwhile. One event wakes the
 * sleeping worker; the other makes WaitIdle look at the shared state again after a task.
 */
#include "platform/Win32SideThread.h"

#include <windows.h>

#include <initializer_list>

namespace {

CRITICAL_SECTION* AsLock(void* lock) {
    return static_cast<CRITICAL_SECTION*>(lock);
}

// Holds the lock for as long as it lives.
class Locked {
public:
    explicit Locked(void* lock) : m_lock(AsLock(lock)) { EnterCriticalSection(m_lock); }
    ~Locked() { LeaveCriticalSection(m_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

}  // namespace

Win32SideThread::Win32SideThread()
    : m_lock(new CRITICAL_SECTION),
      m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_finished(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    InitializeCriticalSection(AsLock(m_lock));
}

Win32SideThread::~Win32SideThread() {
    if (m_thread != nullptr) {
        {
            const Locked locked(m_lock);
            // Serve looks at this only when the queue is empty, so tasks still queued run before
            // the thread ends.
            m_quit = true;
        }
        SetEvent(m_wake);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    for (HANDLE event : {m_wake, m_finished}) {
        if (event != nullptr) {
            CloseHandle(event);
        }
    }
    DeleteCriticalSection(AsLock(m_lock));
    delete AsLock(m_lock);
}

bool Win32SideThread::Start(SideTask& task) {
    if (m_wake == nullptr || m_finished == nullptr) {
        return false;
    }
    if (m_thread == nullptr) {
        DWORD id = 0;
        m_thread = CreateThread(nullptr, 0, Main, this, 0, &id);
        if (m_thread == nullptr) {
            return false;
        }
        // Stored before the first task is queued, so IsCurrent already works inside that task.
        m_threadId = id;
    }
    // A thread that went to sleep is woken; one that is still at work finds
    // the task when it looks for the next.
    bool wake = false;
    {
        const Locked locked(m_lock);
        // Only the pointer is kept: the task must stay alive until it has run.
        m_tasks.push_back(&task);
        wake = m_sleeping;
        // Cleared here, not by the worker: of two tasks given during one sleep, only the first
        // sets the event.
        m_sleeping = false;
    }
    if (wake) {
        SetEvent(m_wake);
    }
    return true;
}

bool Win32SideThread::WaitIdle(unsigned long milliseconds) {
    for (;;) {
        {
            const Locked locked(m_lock);
            if (m_tasks.empty() && !m_busy) {
                return true;
            }
        }
        // The event may be left over from an earlier task, so a wake-up only leads to another
        // check.
        if (WaitForSingleObject(m_finished, milliseconds) != WAIT_OBJECT_0) {
            return false;
        }
    }
}

bool Win32SideThread::IsCurrent() const {
    return m_thread != nullptr && GetCurrentThreadId() == m_threadId;
}

unsigned long __stdcall Win32SideThread::Main(void* self) {
    static_cast<Win32SideThread*>(self)->Serve();
    return 0;
}

void Win32SideThread::Serve() {
    for (;;) {
        SideTask* task = nullptr;
        bool quit = false;
        {
            const Locked locked(m_lock);
            if (!m_tasks.empty()) {
                task = m_tasks.front();
                m_tasks.pop_front();
                // Set under the same lock as the removal; otherwise WaitIdle could see an empty
                // queue before the task has run.
                m_busy = true;
            } else {
                quit = m_quit;
                m_sleeping = !quit;
            }
        }
        if (task != nullptr) {
            task->Run();
            {
                const Locked locked(m_lock);
                m_busy = false;
            }
            SetEvent(m_finished);
        } else if (quit) {
            return;
        } else {
            // A task given from here on sets the event, so none is missed.
            WaitForSingleObject(m_wake, INFINITE);
        }
    }
}
