#include "ui/WindowOrder.h"

#include <climits>

#include "ui/resource.h"

namespace {

struct OrderEntry {
    int id;
    bool labelled;  // a static text to its left names it
};

constexpr OrderEntry kReadingOrder[] = {
    {IDC_AUTHOR, true},    {IDC_SETNAME, true}, {IDC_DESCRIPTION, true},
    {IDC_GENERATE, false}, {IDC_EVENTS, false}, {IDC_ASSIGN, false},
    {IDC_SOURCE, false},   {IDC_CLEAR, false},  {IDOK, false},
};

bool IsStaticText(HWND window) {
    wchar_t name[8] = {};
    GetClassNameW(window, name, 8);
    return lstrcmpiW(name, L"Static") == 0;
}

// The static text on the field's row whose right edge is nearest to the
// field's left edge. The labels have no ids of their own.
HWND LabelOf(HWND dialog, HWND field) {
    RECT place = {};
    GetWindowRect(field, &place);
    HWND label = nullptr;
    LONG nearest = LONG_MIN;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT text = {};
        GetWindowRect(child, &text);
        if (IsStaticText(child) && text.top < place.bottom && text.bottom > place.top &&
            text.right <= place.left && text.right > nearest) {
            label = child;
            nearest = text.right;
        }
    }
    return label;
}

}  // namespace

void SetReadingOrder(HWND dialog) {
    HWND after = HWND_TOP;
    const auto place = [&after](HWND control) {
        if (control == nullptr) {
            return;
        }
        SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = control;
    };
    for (const OrderEntry& entry : kReadingOrder) {
        const HWND control = GetDlgItem(dialog, entry.id);
        if (entry.labelled && control != nullptr) {
            place(LabelOf(dialog, control));
        }
        place(control);
    }
}
