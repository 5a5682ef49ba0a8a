/*
 * Works out how far the dialog can shrink by measuring the slack in its starting layout and taking
 * that from the starting size. Width and height are measured separately, and slack below zero
 * counts as none, so the result never exceeds the starting size.
 */
#include "ui/SetListSize.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/resource.h"

namespace {

// Space kept between "Pokaż w &folderze" and "Zamknij", in dialog units.
constexpr int kGapDialogUnits = 4;

RECT PlaceOf(HWND dialog, int id) {
    RECT place = {};
    GetWindowRect(GetDlgItem(dialog, id), &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

}  // namespace

SIZE SetListLeastSize(HWND dialog, const DialogResizer& resizer) {
    const SIZE start = resizer.StartSize();
    const HWND list = GetDlgItem(dialog, IDC_SETS);
    RECT client = {};
    GetClientRect(list, &client);
    const RECT outer = PlaceOf(dialog, IDC_SETS);
    const int listWidth = outer.right - outer.left;
    // The outer width less the client width is the list's frame. With 400 outside, 396 inside, a
    // first column of 150 and a scroll bar of 17, the list needs 4 + 150 + 17 = 171, which leaves
    // 229 to give up.
    const int listAtLeast = listWidth - client.right +
                            static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0)) +
                            GetSystemMetrics(SM_CXVSCROLL);
    const int roomX = std::max(0, listWidth - listAtLeast);

    RECT gap = {0, 0, 0, kGapDialogUnits};
    MapDialogRect(dialog, &gap);
    const int roomY =
        std::max(0, static_cast<int>(PlaceOf(dialog, IDCANCEL).top -
                                     PlaceOf(dialog, IDC_SET_SHOW).bottom - gap.bottom));
    return {start.cx - roomX, start.cy - roomY};
}
