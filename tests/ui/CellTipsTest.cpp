#include <oleacc.h>
#include <cstdio>
#include "tests/support/SoundBytes.h"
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

// What an accessibility client reads for the focused row whose path the
// column cuts: the list's client object asked for the row's child id (name,
// value, description, where the layer answers for rows at all) and the cell's
// text as screen readers take it for a report-view list (LVM_GETITEMTEXT,
// under the column's header). Each gives the whole path, never the cut text.
// Measured under Wine 8: its oleacc's object for the list answers only for
// the list itself (a client, one child: the header window) and refuses every
// row's child id with E_INVALIDARG, and its focus is the list itself; so
// there the cell's text is what is read.
TEST_F(CellTips, AScreenReaderReadsTheFocusedRowsWholePath) {
    // A real sound under a long path, dropped on the row as Explorer drops it.
    std::u16string longPath = m_temp.Path() + u"\\Dźwięki";
    while (
        SendMessageW(List(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(longPath.c_str())) <
        SendMessageW(List(), LVM_GETCOLUMNWIDTH, 1, 0) + 100) {
        longPath += u"\\długa nazwa";
    }
    longPath += u"\\start, nowy.wav";
    WriteBytesTo(longPath, TinyWav("d"));
    DropOnRow(3, {longPath});
    ASSERT_TRUE(m_responder.messageBoxes.empty());
    SetFocus(List());
    LVITEMW focused = {};
    focused.stateMask = focused.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&focused));
    SendMessageW(List(), WM_KEYDOWN, VK_DOWN, 0);
    const int row = static_cast<int>(
        SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    ASSERT_EQ(row, 3);

    const HRESULT com = CoInitialize(nullptr);
    IAccessible* accessible = nullptr;
    ASSERT_EQ(
        AccessibleObjectFromWindow(List(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible)),
        S_OK);
    ASSERT_NE(accessible, nullptr);
    VARIANT child = {};
    child.vt = VT_I4;
    child.lVal = row + 1;  // a list's rows count from 1
    using Getter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    const struct {
        const char* what;
        Getter get;
    } reads[] = {{"name", &IAccessible::get_accName},
                 {"value", &IAccessible::get_accValue},
                 {"description", &IAccessible::get_accDescription}};
    std::wstring heard;
    for (const auto& read : reads) {
        BSTR text = nullptr;
        const HRESULT answered = (accessible->*read.get)(child, &text);
        std::printf("the row's %s: hr 0x%08lx\n", read.what, static_cast<unsigned long>(answered));
        if (answered == S_OK && text != nullptr) {
            heard += std::wstring(text) + L"\n";
        }
        SysFreeString(text);
    }
    accessible->Release();
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    // Where the layer answers for the row, the whole path is in what it says.
    if (!heard.empty()) {
        EXPECT_NE(heard.find(reinterpret_cast<const wchar_t*>(longPath.c_str())),
                  std::wstring::npos);
    }

    // The cell's text, read into a buffer just large enough, is the whole
    // path, under the column's header "Plik".
    std::u16string cell(longPath.size() + 1, u'\0');
    LVITEMW item = {};
    item.iSubItem = 1;
    item.pszText = reinterpret_cast<LPWSTR>(cell.data());
    item.cchTextMax = static_cast<int>(cell.size());
    const auto length = static_cast<size_t>(
        SendMessageW(List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    cell.resize(length);
    EXPECT_EQ(cell, longPath);
    wchar_t header[32] = {};
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = header;
    column.cchTextMax = 32;
    SendMessageW(List(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ(std::wstring(header), L"Plik");
}

TEST_F(CellTips, TheTipGoesWithTheWindow) {
    const HWND tip = CellTipsWindow(List());
    ASSERT_TRUE(IsWindow(tip));
    Reopen();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_TRUE(IsWindow(CellTipsWindow(List())));
}

}  // namespace
