#include "ui/MessageBoxFit.h"

#include "ui/MessageTextFit.h"

namespace {

// Widths in the font of message boxes: the non-client metrics' message
// font, at the system DPI the program runs with.
class MessageFontMeasure : public TextMeasure {
public:
    MessageFontMeasure() : m_dc(GetDC(nullptr)) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        if (m_dc != nullptr &&
            SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            m_font = CreateFontIndirectW(&metrics.lfMessageFont);
        }
        if (m_font != nullptr) {
            m_previous = SelectObject(m_dc, m_font);
        }
    }
    ~MessageFontMeasure() override {
        if (m_previous != nullptr) {
            SelectObject(m_dc, m_previous);
        }
        if (m_font != nullptr) {
            DeleteObject(m_font);
        }
        if (m_dc != nullptr) {
            ReleaseDC(nullptr, m_dc);
        }
    }
    MessageFontMeasure(const MessageFontMeasure&) = delete;
    MessageFontMeasure& operator=(const MessageFontMeasure&) = delete;

    int Width(std::u16string_view text) const override {
        SIZE size = {};
        if (m_dc == nullptr ||
            !GetTextExtentPoint32W(m_dc, reinterpret_cast<const wchar_t*>(text.data()),
                                   static_cast<int>(text.size()), &size)) {
            return 0;
        }
        return size.cx;
    }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_previous = nullptr;
};

}  // namespace

int MessageBoxTextLimit(HWND owner) {
    // The box is centred on the work area of its owner's monitor (or of the
    // primary one), as wide as its widest line plus its frame, its icon and
    // three margins. Measured under Wine 8: 74 px besides the text at 96 DPI
    // (frame 6, icon 32, margins 12) and 114 px at 144 DPI (frame 6, icon 48,
    // margins 20). Windows' own margins are wider; four icon widths besides
    // the frame leave 60 px to spare at 96 DPI and 84 px at 144 DPI here.
    // (Wine also breaks a long run where its own line breaking allows, such
    // as after "…" or beside some backslashes; there the box may be
    // narrower still.)
    const HMONITOR monitor = MonitorFromWindow(
        owner, owner != nullptr ? MONITOR_DEFAULTTONEAREST : MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    }
    RECT frame = {};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE,
                       WS_EX_DLGMODALFRAME);
    const int frameWidth = (frame.right - frame.left) + 2 * GetSystemMetrics(SM_CXPADDEDBORDER);
    const int icon = GetSystemMetrics(SM_CXICON);
    const int limit = (info.rcWork.right - info.rcWork.left) - frameWidth - 4 * icon;
    // However small the screen, a line keeps room for a few letters.
    return limit > 2 * icon ? limit : 2 * icon;
}

std::u16string FitToMessageBox(HWND owner, const std::u16string& text) {
    const MessageFontMeasure measure;
    return FitMessageText(text, MessageBoxTextLimit(owner), measure);
}
