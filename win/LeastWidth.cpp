#include "win/LeastWidth.h"

#include <algorithm>
#include <vector>

namespace {

// Space between a text and the frame around it, on each side, in dialog
// units: as much as a button's focus rectangle and frame take.
constexpr int kTextInsetDialogUnits = 4;

int WidthOf(const RECT& rect) {
    return rect.right - rect.left;
}

// The width of text in the control's font. In a button's text an '&' marks
// the access key and takes no room; a list item is drawn as it is.
int TextWidth(HWND control, const std::vector<wchar_t>& text, UINT prefix) {
    const HDC context = GetDC(control);
    if (context == nullptr) {
        return 0;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font != nullptr ? SelectObject(context, font) : nullptr;
    RECT bounds = {};
    DrawTextW(context, text.data(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE | prefix);
    if (old != nullptr) {
        SelectObject(context, old);
    }
    ReleaseDC(control, context);
    return WidthOf(bounds);
}

int Inset(HWND control) {
    RECT inset = {0, 0, kTextInsetDialogUnits, 0};
    MapDialogRect(GetParent(control), &inset);
    return inset.right;
}

}  // namespace

int LeastWidth(HWND control) {
    RECT place = {};
    GetWindowRect(control, &place);
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    if (lstrcmpiW(className, L"Button") == 0) {
        std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1);
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
        return TextWidth(control, text, 0) + 2 * Inset(control);
    }
    if (lstrcmpiW(className, L"ComboBox") == 0) {
        int widest = 0;
        const auto count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
        for (int item = 0; item < count; ++item) {
            const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, item, 0);
            if (length == CB_ERR) {
                continue;
            }
            std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
            SendMessageW(control, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
            widest = std::max(widest, TextWidth(control, text, DT_NOPREFIX));
        }
        COMBOBOXINFO info = {};
        info.cbSize = sizeof(info);
        const int button = GetComboBoxInfo(control, &info) ? WidthOf(info.rcButton)
                                                           : GetSystemMetrics(SM_CXVSCROLL);
        return widest + button + 2 * GetSystemMetrics(SM_CXEDGE) + Inset(control);
    }
    return WidthOf(place);
}
