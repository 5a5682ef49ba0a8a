#include <oleacc.h>

#include <cstdio>

#include "catalogue/Catalogue.h"
#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"

namespace {

using Keyboard = MainDialogFixture;

int SelectedRowOf(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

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

// What the accessibility layer names every control that Tab reaches: each
// field the label right before it in the window's order, without its "&"
// (Wine's oleacc, measured, answers S_OK with "Autor:", "Nazwa:", "Opis:";
// in the template's order it gives no name at all); each button its text;
// the list and the source box, which have no label to be named by, the
// names they give themselves (without them the list has none and the source
// box is named after its current choice, "Plik z dźwiękiem").
TEST_F(Keyboard, ScreenReadersNameEveryControlThatTabReaches) {
    const HRESULT com = CoInitialize(nullptr);
    const struct {
        int id;
        const wchar_t* name;
    } controls[] = {
        {IDC_AUTHOR, L"Autor:"},
        {IDC_SETNAME, L"Nazwa:"},
        {IDC_DESCRIPTION, L"Opis:"},
        {IDC_GENERATE, L"Generuj"},
        {IDC_EVENTS, L"Zdarzenia i dźwięki"},
        {IDC_ASSIGN, L"Ustaw..."},
        {IDC_SOURCE, L"Źródło dźwięku"},
        {IDC_CLEAR, L"Usuń zaznaczenie"},
        {IDOK, L"Zamknij"},
    };
    // Whatever the source box shows, its name stays.
    SetSource(3);
    for (const auto& control : controls) {
        SCOPED_TRACE(control.id);
        IAccessible* accessible = nullptr;
        const HRESULT found = AccessibleObjectFromWindow(
            Item(control.id), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
            reinterpret_cast<void**>(&accessible));
        ASSERT_EQ(found, S_OK);
        ASSERT_NE(accessible, nullptr);
        VARIANT self = {};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        const HRESULT named = accessible->get_accName(self, &name);
        std::printf("accessible name of control %d: hr 0x%08lx\n", control.id,
                    static_cast<unsigned long>(named));
        EXPECT_EQ(named, S_OK);
        EXPECT_EQ(std::wstring(name != nullptr ? name : L""), control.name);
        SysFreeString(name);
        // The rest is the system's own: the list still has its role.
        VARIANT role = {};
        EXPECT_EQ(accessible->get_accRole(self, &role), S_OK);
        accessible->Release();
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
}

int FocusedRowOf(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// Reached with Tab in a fresh window, the list shows where the keys start:
// the first row has the focus mark and nothing is selected. A row that had
// the mark keeps it.
TEST_F(Keyboard, TheListReachedWithNothingSelectedMarksItsFirstRow) {
    ASSERT_EQ(FocusedRowOf(List()), -1);
    SetFocus(Item(IDC_GENERATE));
    SendMessageW(Main(), WM_NEXTDLGCTL, 0, FALSE);  // Tab
    ASSERT_EQ(GetFocus(), List());
    EXPECT_EQ(FocusedRowOf(List()), 0);
    EXPECT_EQ(SelectedRowOf(List()), -1);

    SelectRow(7);
    LVITEMW unselect = {};
    unselect.stateMask = LVIS_SELECTED;
    SendMessageW(List(), LVM_SETITEMSTATE, 7, reinterpret_cast<LPARAM>(&unselect));
    SetFocus(Item(IDC_GENERATE));
    SendMessageW(Main(), WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(FocusedRowOf(List()), 7);
    EXPECT_EQ(SelectedRowOf(List()), -1);
}

// The keyboard's menu key in a fresh window: the menu opens at the first
// row with only what needs no row enabled, and "Wczytaj zestaw..." opens
// its dialog.
TEST_F(Keyboard, TheMenuKeyWithNothingSelectedStillLoadsASet) {
    SetFocus(Item(IDC_GENERATE));
    SendMessageW(Main(), WM_NEXTDLGCTL, 0, FALSE);
    std::u16string title;
    PopupResponder::FileAnswer cancel;
    cancel.inspect = [&title](HWND dialog) { title = WindowText(dialog); };
    m_responder.PlanFileAnswer(cancel);
    m_responder.PlanMenuKey(L'w');
    SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));

    ASSERT_EQ(m_responder.menus.size(), 1u);
    const struct {
        UINT id;
        bool enabled;
    } expected[] = {{IDM_PLAY, false}, {IDM_STOP, false}, {IDC_ASSIGN, false}, {IDC_CLEAR, false},
                    {IDM_NEW, true},   {IDM_SETS, true},  {IDM_LOAD, true},    {IDM_PACK, true}};
    for (const auto& item : expected) {
        bool found = false;
        for (const auto& seen : m_responder.menus[0].items) {
            if (seen.id == item.id) {
                found = true;
                EXPECT_EQ(seen.enabled, item.enabled) << item.id;
            }
        }
        EXPECT_TRUE(found) << item.id;
    }
    RECT first = {};
    first.left = LVIR_LABEL;
    SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    POINT at = {first.left, first.bottom};
    ClientToScreen(List(), &at);
    EXPECT_EQ(m_responder.menus[0].place.left, at.x);
    EXPECT_EQ(m_responder.menus[0].place.top, at.y);
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    EXPECT_EQ(title, u"Wczytaj zestaw");
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

// Shift+F10 and the menu key open the list's menu wherever the focus is:
// on "Generuj" (where a message box leaves it), on the source box, on the
// window itself; for the selected row, or without one. A right click
// beside the list opens nothing.
TEST_F(Keyboard, TheMenuKeyOpensTheListsMenuFromAnywhereInTheWindow) {
    const struct {
        const char* name;
        HWND from;
        int row;
    } cases[] = {
        {"Generuj, a row selected", Item(IDC_GENERATE), 4},
        {"Generuj, no row", Item(IDC_GENERATE), -1},
        {"the source box", Item(IDC_SOURCE), 2},
        {"the window", Main(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.row >= 0) {
            SelectRow(c.row);
        } else {
            LVITEMW unselect = {};
            unselect.stateMask = LVIS_SELECTED;
            SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&unselect));
        }
        SetFocus(c.from);
        m_responder.menus.clear();
        // The menu is closed with Escape. A child's window procedure passes the message on to the
        // window.
        SendMessageW(c.from, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.from), MAKELPARAM(-1, -1));
        ASSERT_EQ(m_responder.menus.size(), 1u);
        // What needs a row is enabled only with one.
        bool assignEnabled = false;
        for (const auto& seen : m_responder.menus[0].items) {
            if (seen.id == IDC_ASSIGN) {
                assignEnabled = seen.enabled;
            }
        }
        EXPECT_EQ(assignEnabled, c.row >= 0);
    }
    m_responder.menus.clear();
    RECT button = {};
    GetWindowRect(Item(IDC_GENERATE), &button);
    SendMessageW(Item(IDC_GENERATE), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Item(IDC_GENERATE)),
                 MAKELPARAM(button.left + 2, button.top + 2));
    EXPECT_TRUE(m_responder.menus.empty());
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

// A double-click on a row does what "Ustaw..." does for it with the source
// box's choice: a placeholder at once, a file through the picker titled
// with the row's event. Where there is no row it does nothing.
TEST_F(Keyboard, ADoubleClickOnARowChoosesItsSound) {
    const std::u16string sound = m_temp.Path() + u"\\dzwonek.wav";
    WriteBytesTo(sound, TinyWav("dzwonek"));
    const auto doubleClick = [this](POINT at) {
        const LPARAM where = MAKELPARAM(at.x, at.y);
        PostMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageW(List(), WM_LBUTTONUP, 0, where);
        PostMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        PostMessageW(List(), WM_LBUTTONUP, 0, where);
        Pump(300);
    };

    SetSource(2);
    doubleClick(RowMiddle(3));
    EXPECT_EQ(Cell(3, 1), u"%warning%");
    EXPECT_TRUE(m_responder.fileDialogs.empty());

    SetSource(0);
    std::u16string title;
    PopupResponder::FileAnswer pick(sound);
    pick.inspect = [&title](HWND dialog) { title = WindowText(dialog); };
    m_responder.PlanFileAnswer(pick);
    doubleClick(RowMiddle(11));
    EXPECT_EQ(Cell(11, 1), sound);
    EXPECT_EQ(title, u"Wybierz dźwięk: " + EventLabel(11));
    EXPECT_EQ(SelectedRowOf(List()), 11);
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);

    // Below the last row, in a window tall enough to have space there.
    const RECT list = MakeRoomBelowTheRows();
    SetSource(1);
    doubleClick({list.right / 2, list.bottom - 5});
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    for (int row = 0; row < 32; ++row) {
        if (row != 3 && row != 11) {
            EXPECT_EQ(Cell(row, 1), u"") << row;
        }
    }
}

}  // namespace
