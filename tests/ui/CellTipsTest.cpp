#include "tests/ui/MainDialogFixture.h"
#include "ui/CellTips.h"

namespace {

using CellTips = MainDialogFixture;

std::u16string TipText(HWND tip, HWND list) {
    wchar_t text[4096] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = list;
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return reinterpret_cast<const char16_t*>(text);
}

// A path that the list's value column cuts, yet narrower than the screen.
std::u16string CutPath(HWND list) {
    std::u16string path = u"C:\\Dźwięki";
    while (SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(path.c_str())) <
           SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0) + 100) {
        path += u"\\długa nazwa";
    }
    return path + u"\\start.wav";
}

// The middle of a cell, in the list's client coordinates.
POINT CellMiddle(HWND list, int row, int column) {
    RECT cell = {};
    cell.top = column;
    cell.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

void RestAt(HWND list, POINT point) {
    const LPARAM where = MAKELPARAM(point.x, point.y);
    SendMessageW(list, WM_MOUSEMOVE, 0, where);
    SendMessageW(list, WM_MOUSEHOVER, 0, where);
}

// A cut value shows whole over its cell while the pointer rests on it; a
// value that shows whole gets no tip; moving to another cell hides it.
TEST_F(CellTips, ACutValueShowsWholeWhileThePointerRestsOnIt) {
    const HWND tip = CellTipsWindow(List());
    ASSERT_NE(tip, nullptr);
    const std::u16string longPath = CutPath(List());
    SetCell(3, longPath);
    SetCell(4, u"%info%");

    RestAt(List(), CellMiddle(List(), 3, 1));
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip, List()), longPath);
    RECT place = {};
    GetWindowRect(tip, &place);
    RECT cell = {};
    cell.top = 1;
    cell.left = LVIR_LABEL;
    SendMessageW(List(), LVM_GETSUBITEMRECT, 3, reinterpret_cast<LPARAM>(&cell));
    MapWindowPoints(List(), nullptr, reinterpret_cast<POINT*>(&cell), 2);
    EXPECT_LE(std::abs(place.left - cell.left), 10) << place.left << " " << cell.left;
    EXPECT_LE(std::abs(place.top - cell.top), 10) << place.top << " " << cell.top;

    // Within the same cell the tip stays.
    POINT inside = CellMiddle(List(), 3, 1);
    inside.x += 5;
    SendMessageW(List(), WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
    EXPECT_TRUE(IsWindowVisible(tip));

    RestAt(List(), CellMiddle(List(), 4, 1));
    EXPECT_FALSE(IsWindowVisible(tip));
    RestAt(List(), CellMiddle(List(), 4, 0));
    EXPECT_FALSE(IsWindowVisible(tip));

    RestAt(List(), CellMiddle(List(), 3, 1));
    EXPECT_TRUE(IsWindowVisible(tip));
    SendMessageW(List(), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
}

// The focused row's value when the keyboard brings the focus: an arrow key
// onto a row whose path is cut shows it whole, a row that shows whole gets no
// tip, and the focus reaching the list from another control does the same.
TEST_F(CellTips, ACutValueShowsWholeWhenTheKeyboardBringsTheFocusToItsRow) {
    const HWND tip = CellTipsWindow(List());
    ASSERT_NE(tip, nullptr);
    const std::u16string longPath = CutPath(List());
    SetCell(3, longPath);
    SetCell(4, u"%info%");
    SetFocus(List());
    LVITEMW focused = {};
    focused.stateMask = focused.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&focused));
    EXPECT_FALSE(IsWindowVisible(tip));

    SendMessageW(List(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip, List()), longPath);
    SendMessageW(List(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
    SendMessageW(List(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_TRUE(IsWindowVisible(tip));

    SetFocus(Item(IDC_SETNAME));
    EXPECT_FALSE(IsWindowVisible(tip));
    SetFocus(List());
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip, List()), longPath);
    // Any other key hides it, as the pointer moving off the cell does.
    SendMessageW(List(), WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
}

// A value wider than the screen breaks into lines that stay on the screen.
TEST_F(CellTips, AValueWiderThanTheScreenStaysOnTheScreen) {
    std::u16string longPath = u"C:\\Dźwięki";
    while (longPath.size() < 1000) {
        longPath += u"\\bardzo długa nazwa folderu";
    }
    SetCell(3, longPath);
    RestAt(List(), CellMiddle(List(), 3, 1));
    const HWND tip = CellTipsWindow(List());
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip, List()), longPath);
    RECT place = {};
    GetWindowRect(tip, &place);
    // The tooltip's own frame may stand out by a pixel.
    EXPECT_GE(place.left, GetSystemMetrics(SM_XVIRTUALSCREEN) - 1);
    EXPECT_LE(place.right - 1,
              GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN));
}

TEST_F(CellTips, TheTipGoesWithTheWindow) {
    const HWND tip = CellTipsWindow(List());
    ASSERT_TRUE(IsWindow(tip));
    Reopen();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_TRUE(IsWindow(CellTipsWindow(List())));
}

}  // namespace
