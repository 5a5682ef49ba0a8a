/*
 * Watches a dialog's key presses through a message-filter hook on the thread that calls Start. The
 * hook callback gets no object pointer, so g_shortcut carries it from Start to Filter until Stop
 * clears it.
 */
#include "ui/CtrlKeyShortcut.h"

namespace {

CtrlKeyShortcut* g_shortcut = nullptr;

}  // namespace

void CtrlKeyShortcut::Start(HWND dialog, UINT key, int command) {
    // Drops an earlier hook before m_hook is overwritten, so Start may be called again.
    Stop();
    m_dialog = dialog;
    m_key = key;
    m_command = command;
    // The dialog manager's loop passes every message through this filter
    // (MSGF_DIALOGBOX) before it handles it.
    m_hook = SetWindowsHookExW(WH_MSGFILTER, Filter, nullptr, GetCurrentThreadId());
    if (m_hook != nullptr) {
        g_shortcut = this;
    }
}

void CtrlKeyShortcut::Stop() {
    if (m_hook != nullptr) {
        UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
    }
    // Another object may have started since, and its pointer must stay.
    if (g_shortcut == this) {
        g_shortcut = nullptr;
    }
}

LRESULT CALLBACK CtrlKeyShortcut::Filter(int code, WPARAM wParam, LPARAM lParam) {
    const CtrlKeyShortcut* self = g_shortcut;
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (self != nullptr && code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN &&
        message->wParam == self->m_key && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_MENU) >= 0 &&
        (message->hwnd == self->m_dialog || IsChild(self->m_dialog, message->hwnd))) {
        PostMessageW(self->m_dialog, WM_COMMAND, static_cast<WPARAM>(self->m_command), 0);
        return TRUE;  // the key is used up
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
