#pragma once

#include <windows.h>

// A Ctrl+letter key for a dialog run by the dialog manager, whose modal loop
// knows no accelerators: while it lives, Ctrl+key pressed anywhere in the
// dialog (the dialog or a control of it) posts WM_COMMAND command to the
// dialog. Keys in other windows of the thread, such as a dialog the window
// owns, are left alone. One at a time per thread.
class CtrlKeyShortcut {
public:
    CtrlKeyShortcut() = default;
    ~CtrlKeyShortcut() { Stop(); }
    CtrlKeyShortcut(const CtrlKeyShortcut&) = delete;
    CtrlKeyShortcut& operator=(const CtrlKeyShortcut&) = delete;

    void Start(HWND dialog, UINT key, int command);
    void Stop();

private:
    static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam);

    HHOOK m_hook = nullptr;
    HWND m_dialog = nullptr;
    UINT m_key = 0;
    int m_command = 0;
};
