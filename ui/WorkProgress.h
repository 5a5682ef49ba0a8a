#pragma once

#include <windows.h>

#include <string>

#include "system/SystemOperations.h"
#include "system/WorkObserver.h"

// What the user sees of long work: nothing while it lasts less than
// kShowAfter, then a small window owned by the main window (the main
// window disabled meanwhile, as behind any box) with what is going on, the
// file being worked on, a bar by bytes and "Anuluj" (Esc presses it too).
// The work's own reports drive it: on each of them, at most every
// kPumpEvery, the thread's messages are handled, so that the main window
// repaints and answers; the keys and clicks meant for it are dropped while
// the work runs.
class WorkProgress : public WorkObserver {
public:
    static constexpr DWORD kShowAfter = 500;
    static constexpr DWORD kPumpEvery = 50;

    explicit WorkProgress(HWND owner);
    ~WorkProgress() override;
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    void Begin(WorkKind kind, const std::u16string& setName, std::uint64_t total) override;
    void File(const std::u16string& path) override;
    void Done(std::uint64_t bytes) override;
    bool Stopped() override;
    void End() override;

    // The progress window while it shows; null before and after.
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Tick();
    void Show();
    void Update();
    void Pump();

    HWND m_owner;
    HWND m_window = nullptr;
    HWND m_file = nullptr;
    HWND m_bar = nullptr;
    HWND m_focus = nullptr;  // the owner's focus before the window showed
    bool m_working = false;
    bool m_stopped = false;
    DWORD m_start = 0;
    DWORD m_lastPump = 0;
    std::u16string m_heading;
    std::u16string m_path;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
    int m_shown = 0;  // the bar's position, which never goes back
};

// Lets long work on system report to a WorkProgress owned by owner for as
// long as it lives.
class ObservedWork {
public:
    ObservedWork(SystemOperations& system, HWND owner) : m_system(system), m_progress(owner) {
        m_system.ObserveWork(&m_progress);
    }
    ~ObservedWork() { m_system.ObserveWork(nullptr); }
    ObservedWork(const ObservedWork&) = delete;
    ObservedWork& operator=(const ObservedWork&) = delete;

private:
    SystemOperations& m_system;
    WorkProgress m_progress;
};
