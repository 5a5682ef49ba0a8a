#include "ui/FitToScreen.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/resource.h"
#include "win/LeastWidth.h"

namespace {

constexpr int kRowsAtLeast = 4;
// Controls that close in on each other keep this much space between them,
// in dialog units.
constexpr int kGapDialogUnits = 4;

int HeightOf(const RECT& rect) {
    return rect.bottom - rect.top;
}

}  // namespace

bool TemplateClientSize(HWND dialog, int templateId, SIZE& size) {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    const HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes =
        static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (bytes == nullptr || SizeofResource(nullptr, found) < 26) {
        return false;
    }
    const auto word = [bytes](int offset) {
        return static_cast<short>(bytes[offset] | (bytes[offset + 1] << 8));
    };
    // An extended template starts with version 1 and 0xFFFF; its width and
    // height lie behind the help id, one more double word, and x and y.
    const bool extended = word(0) == 1 && word(2) == -1;
    RECT units = {0, 0, word(extended ? 22 : 14), word(extended ? 24 : 16)};
    if (!MapDialogRect(dialog, &units)) {
        return false;
    }
    size = {units.right, units.bottom};
    return true;
}

void PlaceForCutTemplate(HWND dialog, int templateId, DialogResizer& resizer, SIZE& least) {
    SIZE design = {};
    RECT client = {};
    GetClientRect(dialog, &client);
    if (TemplateClientSize(dialog, templateId, design) &&
        (design.cx != client.right || design.cy != client.bottom)) {
        const SIZE before = resizer.StartSize();
        resizer.SetDesignClientSize(design);
        least.cx += resizer.StartSize().cx - before.cx;
        least.cy += resizer.StartSize().cy - before.cy;
    }
}

SIZE SmallestUsefulSize(HWND dialog, const DialogResizer& resizer, int rows) {
    const SIZE start = resizer.StartSize();
    SIZE floor = {start.cx - resizer.HorizontalRoom(), start.cy};

    const HWND list = GetDlgItem(dialog, IDC_EVENTS);
    RECT outer = {};
    RECT client = {};
    if (list == nullptr || !GetWindowRect(list, &outer) || !GetClientRect(list, &client)) {
        return floor;
    }
    RECT header = {};
    const auto headerWindow = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    if (headerWindow != nullptr && IsWindowVisible(headerWindow)) {
        GetWindowRect(headerWindow, &header);
    }
    RECT row = {};
    row.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) {
        return floor;
    }
    // The frame, the header, the rows and a horizontal scroll bar, which a
    // narrowed list may need.
    const int listAtLeast = HeightOf(outer) - HeightOf(client) + HeightOf(header) +
                            rows * HeightOf(row) + GetSystemMetrics(SM_CYHSCROLL);
    floor.cy -= std::max(0, HeightOf(outer) - listAtLeast);
    return floor;
}

void FitToWorkArea(HWND dialog, DialogResizer& resizer, const RECT& work, SIZE floor) {
    const SIZE start = resizer.StartSize();
    const SIZE fit = {std::max(floor.cx, std::min(start.cx, work.right - work.left)),
                      std::max(floor.cy, std::min(start.cy, work.bottom - work.top))};
    resizer.SetMinTrackSize(fit);

    RECT window = {};
    GetWindowRect(dialog, &window);
    // The system may have cut a large window down when it created it, even
    // below the smallest size that shows every control.
    const int width = fit.cx;
    const int height = fit.cy;
    // The top left corner wins when even the smallest size is too large: the
    // fields and the start of the list stay reachable.
    const int left = std::max(work.left, std::min(window.left, work.right - width));
    const int top = std::max(work.top, std::min(window.top, work.bottom - height));
    if (left != window.left || top != window.top || width != window.right - window.left ||
        height != window.bottom - window.top) {
        SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void FitToScreen(HWND dialog, DialogResizer& resizer) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    RECT gap = {0, 0, kGapDialogUnits, 0};
    MapDialogRect(dialog, &gap);
    resizer.SetGap(gap.right);
    for (const int id : resizer.SqueezedIds()) {
        resizer.SetLeastWidth(id, LeastWidth(GetDlgItem(dialog, id)));
    }
    // Measured while the controls are where the template put them.
    SIZE floor = SmallestUsefulSize(dialog, resizer, kRowsAtLeast);
    PlaceForCutTemplate(dialog, IDD_MAIN, resizer, floor);
    FitToWorkArea(dialog, resizer, monitor.rcWork, floor);
}
