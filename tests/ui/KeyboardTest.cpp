#include <oleacc.h>

#include <cstdio>

#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"

namespace {

using Keyboard = MainDialogFixture;

struct OrderCase {
    int id;  // -1 for a label
    std::u16string text;
};

// Every child in z-order, which is the order of Tab and of screen readers:
// each field right after its label, the size grip last.
TEST_F(Keyboard, ChildrenAreInReadingOrderWithEachLabelBeforeItsField) {
    const OrderCase expected[] = {
        {-1, u"&Autor:"},
        {IDC_AUTHOR, u""},
        {-1, u"&Nazwa:"},
        {IDC_SETNAME, u""},
        {-1, u"&Opis:"},
        {IDC_DESCRIPTION, u""},
        {IDC_GENERATE, u"&Generuj"},
        {IDC_EVENTS, u""},
        {IDC_ASSIGN, u"U&staw..."},
        {IDC_SOURCE, u""},
        {IDC_CLEAR, u"&Usuń zaznaczenie"},
        {IDOK, u"&Zamknij"},
        {kSizeGripId, u""},
    };
    HWND child = GetWindow(Main(), GW_CHILD);
    for (const OrderCase& c : expected) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " id " + std::to_string(c.id));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetDlgCtrlID(child), c.id);
        if (c.id != IDC_SOURCE) {
            EXPECT_EQ(WindowText(child), c.text);
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);
}

// Tab and Shift+Tab, as the dialog manager answers them.
TEST_F(Keyboard, TabVisitsTheControlsInReadingOrderBothWays) {
    const int order[] = {IDC_AUTHOR, IDC_SETNAME, IDC_DESCRIPTION, IDC_GENERATE, IDC_EVENTS,
                         IDC_ASSIGN, IDC_SOURCE,  IDC_CLEAR,       IDOK};
    constexpr int count = static_cast<int>(std::size(order));
    for (int at = 0; at < count; ++at) {
        const HWND from = Item(order[at]);
        EXPECT_EQ(GetNextDlgTabItem(Main(), from, FALSE), Item(order[(at + 1) % count]))
            << "after " << order[at];
        EXPECT_EQ(GetNextDlgTabItem(Main(), from, TRUE), Item(order[(at + count - 1) % count]))
            << "before " << order[at];
    }
}

// What the accessibility layer names each field: the label right before it
// in the window's order, without its "&" (Wine's oleacc, measured, answers
// S_OK with "Autor:", "Nazwa:", "Opis:"; in the template's order it gives
// no name at all).
TEST_F(Keyboard, ScreenReadersNameEachFieldAfterItsLabel) {
    const HRESULT com = CoInitialize(nullptr);
    const struct {
        int id;
        const wchar_t* label;
    } fields[] = {{IDC_AUTHOR, L"Autor:"}, {IDC_SETNAME, L"Nazwa:"}, {IDC_DESCRIPTION, L"Opis:"}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.id);
        IAccessible* accessible = nullptr;
        const HRESULT found = AccessibleObjectFromWindow(
            Item(field.id), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
            reinterpret_cast<void**>(&accessible));
        ASSERT_EQ(found, S_OK);
        ASSERT_NE(accessible, nullptr);
        VARIANT self = {};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        const HRESULT named = accessible->get_accName(self, &name);
        std::printf("accessible name of field %d: hr 0x%08lx, %ls\n", field.id,
                    static_cast<unsigned long>(named), name != nullptr ? name : L"(none)");
        EXPECT_EQ(named, S_OK);
        EXPECT_EQ(std::wstring(name != nullptr ? name : L""), field.label);
        SysFreeString(name);
        accessible->Release();
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
}

// Delete in the list clears the selected row, as "Usuń zaznaczenie" does;
// with no row selected it does nothing and says nothing.
TEST_F(Keyboard, DeleteInTheListClearsTheSelectedRowOnly) {
    SetCell(2, u"%info%");
    SetCell(5, u"C:\\Muzyka\\start.wav");
    SendMessageW(List(), WM_KEYDOWN, VK_DELETE, 0);  // nothing selected
    EXPECT_EQ(Cell(2, 1), u"%info%");
    EXPECT_EQ(Cell(5, 1), u"C:\\Muzyka\\start.wav");
    EXPECT_TRUE(m_responder.messageBoxes.empty());

    SelectRow(5);
    SendMessageW(List(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Cell(5, 1), u"");
    EXPECT_EQ(Cell(2, 1), u"%info%");
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    // Clearing an empty row is as quiet as the button.
    SendMessageW(List(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Cell(5, 1), u"");
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

int SelectedRowOf(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// After "Ustaw..." has put a value in a row, by the file dialog or by a
// placeholder, and after a drop, the focus is on the list at that row.
TEST_F(Keyboard, AfterAPickAndADropTheFocusIsOnTheListAtTheRowThatChanged) {
    const std::u16string sound = m_temp.Path() + u"\\start.wav";
    WriteBytesTo(sound, TinyWav("start"));

    SelectRow(4);
    SetSource(0);
    SetFocus(Item(IDC_ASSIGN));
    m_responder.PlanFileAnswer({sound, nullptr});
    Command(IDC_ASSIGN);
    EXPECT_EQ(Cell(4, 1), sound);
    EXPECT_EQ(GetFocus(), List());
    EXPECT_EQ(SelectedRowOf(List()), 4);

    SelectRow(6);
    SetSource(3);
    SetFocus(Item(IDC_ASSIGN));
    Command(IDC_ASSIGN);
    EXPECT_EQ(Cell(6, 1), u"%error%");
    EXPECT_EQ(GetFocus(), List());
    EXPECT_EQ(SelectedRowOf(List()), 6);

    SetFocus(Item(IDC_AUTHOR));
    DropOnRow(9, {sound});
    EXPECT_EQ(Cell(9, 1), sound);
    EXPECT_EQ(GetFocus(), List());
    EXPECT_EQ(SelectedRowOf(List()), 9);
    const int focused = static_cast<int>(
        SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    EXPECT_EQ(focused, 9);

    // A cancelled pick changes nothing, and the focus stays.
    SelectRow(7);
    SetSource(0);
    SetFocus(Item(IDC_ASSIGN));
    m_responder.PlanFileAnswer({u"", nullptr});
    Command(IDC_ASSIGN);
    EXPECT_EQ(GetFocus(), Item(IDC_ASSIGN));
}

}  // namespace
