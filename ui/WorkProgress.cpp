/*
 * Shows progress and takes a stop request on the same thread that reports the work. File, Done and
 * Stopped all pass through Tick, which opens the window once the work has lasted long enough,
 * updates it and at intervals handles waiting messages. Proc, reached through those messages, sets
 * m_stopped; the work learns of it when it next calls Stopped. Tick does nothing outside Begin and
 * End, and End gives the main window back.
 */
#include "ui/WorkProgress.h"

#include <commctrl.h>

namespace {

constexpr wchar_t kClassName[] = L"TonvaroWorkProgress";
constexpr int kMargin = 11;
constexpr int kWidth = 380;
constexpr int kBarRange = 1000;

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string Heading(WorkKind kind, const std::u16string& setName) {
    const char16_t* what = kind == WorkKind::Pack      ? u"Pakowanie zestawu „"
                           : kind == WorkKind::Install ? u"Instalowanie zestawu „"
                                                       : u"Zapisywanie zestawu „";
    // Closes the quotation mark that each text above opens: Pack with the name abc gives Pakowanie
    // zestawu „abc”…
    return what + setName + u"”…";
}

// Input meant for the main window while the work runs without a window of
// its own: dropped, so that nothing in it changes under the work.
bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

WorkProgress::WorkProgress(HWND owner) : m_owner(owner) {}

WorkProgress::~WorkProgress() {
    End();
}

void WorkProgress::Begin(WorkKind kind, const std::u16string& setName, std::uint64_t total) {
    m_working = true;
    m_stopped = false;
    m_heading = Heading(kind, setName);
    m_total = total;
    m_done = 0;
    m_shown = 0;
    m_start = GetTickCount();
    m_lastPump = m_start;
}

void WorkProgress::File(const std::u16string& path) {
    m_path = path;
    Tick();
}

void WorkProgress::Done(std::uint64_t bytes) {
    m_done += bytes;
    Tick();
}

bool WorkProgress::Stopped() {
    // Ticking first lets a click that is waiting in the queue count in this very answer, if a pump
    // is due.
    Tick();
    return m_stopped;
}

void WorkProgress::End() {
    // The destructor calls End too, so a second call must find nothing to do.
    if (!m_working) {
        return;
    }
    m_working = false;
    if (m_window != nullptr) {
        // The owner first, so that it is the one activated when the window
        // goes, and its focus where it was.
        EnableWindow(m_owner, TRUE);
        DestroyWindow(m_window);
        m_window = nullptr;
        // Messages handled during the work may have destroyed the control that had the focus.
        if (m_focus != nullptr && IsWindow(m_focus)) {
            SetFocus(m_focus);
        }
    }
}

void WorkProgress::Tick() {
    if (!m_working) {
        return;
    }
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (m_window == nullptr && now - m_start >= kShowAfter) {
        Show();
    }
    if (m_window != nullptr) {
        Update();
    }
    if (now - m_lastPump >= kPumpEvery) {
        Pump();
        m_lastPump = GetTickCount();
    }
}

void WorkProgress::Show() {
    // Registered once per program run, since registering the same name again would fail. Without
    // the class the work goes on with no window.
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    if (registered == 0) {
        return;
    }
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_owner, WM_GETFONT, 0, 0));
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    const int inner = scaled(kWidth) - 2 * scaled(kMargin);
    const int line = scaled(16);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The client height is 117 at 96 dpi: the button starts at 83, after the margin and three
    // 16-high lines with 8 below each, ends at 106 and leaves the margin of 11.
    RECT frame = {0, 0, scaled(kWidth), scaled(2 * kMargin + 3 * 16 + 2 * 8 + 23 + 8)};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT owner = {};
    GetWindowRect(m_owner, &owner);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    m_window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName, L"Tonvaro",
                               style, (owner.left + owner.right - width) / 2,
                               (owner.top + owner.bottom - height) / 2, width, height, m_owner,
                               nullptr, GetModuleHandleW(nullptr), this);
    if (m_window == nullptr) {
        return;
    }
    const auto child = [&](const wchar_t* className, const wchar_t* text, DWORD childStyle, int id,
                           int top, int left, int width, int height) {
        const HWND control = CreateWindowExW(
            0, className, text, WS_CHILD | WS_VISIBLE | childStyle, left, top, width, height,
            m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    };
    int top = scaled(kMargin);
    child(L"Static", Wide(m_heading), SS_LEFT | SS_NOPREFIX, -1, top, scaled(kMargin), inner, line);
    top += line + scaled(8);
    m_file = child(L"Static", L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, -1, top,
                   scaled(kMargin), inner, line);
    top += line + scaled(8);
    m_bar = child(PROGRESS_CLASSW, L"", 0, -1, top, scaled(kMargin), inner, line);
    SendMessageW(m_bar, PBM_SETRANGE32, 0, kBarRange);
    top += line + scaled(8);
    const int buttonWidth = scaled(75);
    const HWND cancel =
        child(L"Button", L"Anuluj", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, top,
              scaled(kWidth) - scaled(kMargin) - buttonWidth, buttonWidth, scaled(23));
    // Modal to the main window from here on, as a box of ours is.
    m_focus = GetFocus();
    // The focus is noted before this, since it moves to the button below and End has to put it
    // back.
    EnableWindow(m_owner, FALSE);
    ShowWindow(m_window, SW_SHOW);
    SetFocus(cancel);
}

void WorkProgress::Update() {
    SetWindowTextW(m_file, Wide(m_path));
    const std::uint64_t done = m_done < m_total ? m_done : m_total;
    // With 512 of 2048 bytes done the position is 250. A total of 0 shows a full bar and avoids
    // dividing by zero; done is capped above, so more bytes than announced stay at 1000.
    const int position = m_total == 0 ? kBarRange : static_cast<int>(done * kBarRange / m_total);
    if (position > m_shown) {
        m_shown = position;
        SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(m_shown), 0);
    }
}

void WorkProgress::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PeekMessageW has taken the quit message out of the queue; posting it again leaves it
            // for the outer message loop. Returning at once keeps this loop from fetching it
            // again.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        // A true result means the message is already handled and must not be dispatched again. Esc
        // reaches Proc this way as IDCANCEL.
        if (m_window != nullptr && IsDialogMessageW(m_window, &message)) {
            continue;
        }
        if (m_window == nullptr && IsInput(message.message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK WorkProgress::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Show passes its object to CreateWindowExW, and it is stored here for later messages. Those
    // that come before WM_NCCREATE find a null pointer, hence the tests on self.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WorkProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL && self != nullptr) {
                self->m_stopped = true;
                EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
            }
            return 0;
        case WM_CLOSE:
            // The title bar's close button and Alt+F4 stop the work too.
            if (self != nullptr) {
                self->m_stopped = true;
            }
            // Not passed to DefWindowProcW, which would destroy the window; End does that when the
            // work is over.
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
