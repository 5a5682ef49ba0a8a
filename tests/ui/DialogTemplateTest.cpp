/*
 * Holds the main dialog to its expected layout, texts, styles, fonts, columns and groups by asking
 * real windows through Win32 calls and messages. The template is read from a second dialog made
 * from the same resource with a procedure that does nothing, then compared with the program's
 * window, which the fixture supplies. The ColumnsAndDpi and DialogGroups tests build their own
 * MainDialog instead, because they need a chosen DPI or a recorder that exists before Create runs.
 * What they set up this way has to be in place before Create, and the window is destroyed at the
 * end of each use.
 */
#include "catalogue/Catalogue.h"
#include "tests/ui/ListRecorder.h"
#include "tests/ui/MainDialogFixture.h"

namespace {

using DialogTemplate = MainDialogFixture;

// One expected control. The labels share the id -1, so among them the text is what identifies a
// control.
struct ControlCase {
    int id;
    const wchar_t* className;
    std::u16string text;
    // The members right and bottom hold a size here, not edges. MapDialogRect scales each member
    // on its own, so a width in right comes out as a width in pixels.
    RECT units;  // x, y, width, height in dialog units
    // Bits that have to be present; further bits on the real window do not fail the test.
    LONG style;
};

// The window's class name with ASCII capitals folded, so "SysListView32" gives "syslistview32".
// Windows compares class names without regard to case, and a control may report another spelling
// than the template uses. The buffer starts zeroed, so a failed call yields an empty string.
std::u16string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::u16string text(reinterpret_cast<const char16_t*>(name));
    for (char16_t& unit : text) {
        unit = unit >= u'A' && unit <= u'Z' ? unit + 32 : unit;
    }
    return text;
}

// Folds the expected name by the same rule as ClassOf; the two have to stay alike or equal names
// would compare as different.
std::u16string Lower(const wchar_t* text) {
    std::u16string lower(reinterpret_cast<const char16_t*>(text));
    for (char16_t& unit : lower) {
        unit = unit >= u'A' && unit <= u'Z' ? unit + 32 : unit;
    }
    return lower;
}

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the initial focus; FALSE for other
// messages leaves them to its default handling, so the controls stay as the template made them.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// The template's controls in the template's order: the program puts its
// window's controls in another order when it starts, the template keeps its
// own, so the template is read through a dialog that does nothing else.
TEST_F(DialogTemplate, ControlsInTemplateOrderWithTheirIdsTextsPlacesAndStyles) {
    // The dialog is modeless: the call returns at once with the window, which then lives until
    // DestroyWindow.
    const HWND plain = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN),
                                          nullptr, PlainDialogProc, 0);
    ASSERT_NE(plain, nullptr);
    // Gives a control's rectangle in the client coordinates of the plain dialog. The count of 2
    // makes MapWindowPoints treat the RECT as two points, its top left and bottom right corners.
    const auto placeIn = [plain](HWND control) {
        RECT rect = {};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, plain, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    constexpr LONG edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    constexpr LONG label = WS_GROUP | SS_RIGHT | SS_CENTERIMAGE;
    const ControlCase expected[] = {
        {IDC_AUTHOR, L"Edit", u"", {48, 11, 200, 14}, edit},
        {IDC_SETNAME, L"Edit", u"", {294, 11, 200, 14}, edit},
        {IDC_DESCRIPTION, L"Edit", u"", {48, 31, 386, 14}, edit},
        {IDOK, L"Button", u"&Zamknij", {444, 346, 50, 12}, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDC_EVENTS,
         L"SysListView32",
         u"",
         {7, 56, 487, 280},
         WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT},
        {-1, L"Static", u"&Opis:", {7, 31, 36, 14}, label},
        {-1, L"Static", u"&Autor:", {7, 11, 36, 14}, label},
        {IDC_GENERATE, L"Button", u"&Generuj", {444, 31, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON},
        {IDC_ASSIGN, L"Button", u"U&staw...", {7, 346, 100, 12}, WS_TABSTOP | BS_PUSHBUTTON},
        {-1, L"Static", u"&Nazwa:", {258, 11, 30, 14}, label},
        {IDC_CLEAR,
         L"Button",
         u"&Usuń zaznaczenie",
         {294, 346, 100, 12},
         WS_TABSTOP | BS_PUSHBUTTON},
        {IDC_SOURCE,
         L"ComboBox",
         u"",
         {113, 345, 175, 30},
         WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST},
    };
    // The dialog manager creates controls in template order and each new one goes behind its
    // siblings, so walking from GW_CHILD by GW_HWNDNEXT meets them in the order of the table.
    HWND control = GetWindow(plain, GW_CHILD);
    for (const ControlCase& c : expected) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(testing::PrintToString(c.text) + " id " + std::to_string(c.id));
        EXPECT_EQ(GetDlgCtrlID(control), c.id);
        EXPECT_EQ(ClassOf(control), Lower(c.className));
        // The empty texts given for the combo box and the list are not compared.
        if (c.id != IDC_SOURCE && c.id != IDC_EVENTS) {
            EXPECT_EQ(WindowText(control), c.text);
        }
        // The dialog manager draws a border as a sunken client edge, and a
        // combo box hands its scroll bar to its drop-down list.
        LONG style = static_cast<LONG>(GetWindowLongPtrW(control, GWL_STYLE));
        if (GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
            style |= WS_BORDER;
        }
        // WS_VSCROLL is dropped from what is wanted of the combo box only; the list and the other
        // controls are held to their full table entry.
        const LONG wanted = (c.id == IDC_SOURCE ? c.style & ~WS_VSCROLL : c.style);
        // Masking with the wanted bits makes this fail on a missing bit but not on an extra one.
        // WS_CHILD and WS_VISIBLE are added here because they apply to each row of the table.
        EXPECT_EQ(style & (wanted | WS_CHILD | WS_VISIBLE), wanted | WS_CHILD | WS_VISIBLE);
        // Position and size are each converted from dialog units.
        RECT pixels = c.units;
        // Scales by the font of the plain dialog: horizontal units by a quarter of the average
        // character width, vertical ones by an eighth of its height. With characters 6 pixels
        // wide, a left of 48 becomes 72 and a width of 200 becomes 300.
        MapDialogRect(plain, &pixels);
        const RECT actual = placeIn(control);
        EXPECT_EQ(actual.left, pixels.left);
        EXPECT_EQ(actual.top, pixels.top);
        EXPECT_EQ(actual.right - actual.left, pixels.right);
        if (c.id != IDC_SOURCE) {  // a combo box is as tall as its edit part
            EXPECT_EQ(actual.bottom - actual.top, pixels.bottom);
        }
        // On a screen that holds the whole window, the program's window has
        // the control where the template puts it.
        HWND live = c.id != -1 ? Item(c.id) : nullptr;
        // An id of -1 cannot single out a label, so the program's children are searched for one
        // with that id and the same text. For a control with an id of its own the condition is
        // false at once and the loop does not run.
        for (HWND child = GetWindow(Main(), GW_CHILD); c.id == -1 && child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            live = GetDlgCtrlID(child) == -1 && WindowText(child) == c.text ? child : live;
        }
        ASSERT_NE(live, nullptr);
        const RECT shown = ClientRect(live);
        EXPECT_TRUE(EqualRect(&shown, &actual));
        control = GetWindow(control, GW_HWNDNEXT);
    }
    // The walk has passed the twelve controls of the table; null here means that the template
    // holds no further one.
    EXPECT_EQ(control, nullptr);
    DestroyWindow(plain);

    // The program's window has one more child, the size grip, last.
    control = GetWindow(GetWindow(Main(), GW_CHILD), GW_HWNDLAST);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetDlgCtrlID(control), kSizeGripId);
    EXPECT_EQ(ClassOf(control), u"scrollbar");
    const LONG gripStyle = static_cast<LONG>(GetWindowLongPtrW(control, GWL_STYLE));
    const LONG gripExpected = SBS_SIZEBOX | SBS_SIZEGRIP | WS_CLIPSIBLINGS;
    // Compared with the whole mask, so that each of the three styles is required and not just one
    // of them.
    EXPECT_EQ(gripStyle & gripExpected, gripExpected);
    EXPECT_EQ(GetWindow(control, GW_HWNDNEXT), nullptr);
}

// These checks read the program's window, so they cover the template together with whatever the
// program changes at start.
TEST_F(DialogTemplate, FrameCaptionAndStyles) {
    EXPECT_EQ(WindowText(Main()), u"Tonvaro v0.3");
    const LONG style = static_cast<LONG>(GetWindowLongPtrW(Main(), GWL_STYLE));
    // WS_OVERLAPPEDWINDOW combines several bits (caption, system menu, sizing frame, minimize and
    // maximize boxes). A plain truth test would pass with a single one of them set.
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & DS_MODALFRAME);
    const LONG extended = static_cast<LONG>(GetWindowLongPtrW(Main(), GWL_EXSTYLE));
    EXPECT_TRUE(extended & WS_EX_DLGMODALFRAME);
    // Zero means that no small icon has been set on the window.
    EXPECT_EQ(SendMessageW(Main(), WM_GETICON, ICON_SMALL, 0), 0);
    // 501 x 365 dialog units of client area.
    RECT units = {0, 0, 501, 365};
    // Left and top are zero, so after the conversion right and bottom are the client area's width
    // and height and can be compared directly with GetClientRect.
    MapDialogRect(Main(), &units);
    RECT client = {};
    GetClientRect(Main(), &client);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
}

// Row n of the list stands for event n of the catalogue: the label is in column 0 and the file
// column starts empty. Other tests address events by row and rely on this.
TEST_F(DialogTemplate, EventListStartsWithTheCatalogueAndNoSelection) {
    ASSERT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 32);
    for (int row = 0; row < 32; ++row) {
        EXPECT_EQ(Cell(row, 0), EventLabel(static_cast<unsigned>(row))) << row;
        EXPECT_EQ(Cell(row, 1), u"") << row;
    }
    EXPECT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 0);

    const struct {
        const char16_t* title;
        int width;
    } columns[] = {{u"Typ", 200}, {u"Plik", 600}};
    for (int index = 0; index < 2; ++index) {
        wchar_t title[32] = {};
        LVCOLUMNW column = {};
        // The list fills in only the members named in the mask, and copies the title into the
        // buffer given by pszText, up to cchTextMax characters.
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = title;
        column.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column)));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title)), columns[index].title);
        EXPECT_EQ(column.cx, columns[index].width);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    }
    EXPECT_FALSE(SendMessageW(List(), LVM_GETCOLUMNW, 2, 0));

    // Compared for equality, unlike the window styles, so an additional extended style fails too.
    EXPECT_EQ(SendMessageW(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    EXPECT_TRUE(GetWindowLongPtrW(List(), GWL_STYLE) & LVS_SINGLESEL);
}

TEST_F(DialogTemplate, OnlyOneRowCanBeSelected) {
    SelectRow(3);
    SelectRow(7);
    EXPECT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // A start of -1 makes the search begin with the first row, so row 0 is covered as well.
    EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 7);
}

TEST_F(DialogTemplate, TheSelectedRowStaysMarkedWhileAnotherControlHasTheFocus) {
    // LVM_GETNEXTITEM below reads the selection state, not what is drawn. This style is what keeps
    // the row visibly marked without the focus, so it is checked separately.
    EXPECT_TRUE(GetWindowLongPtrW(List(), GWL_STYLE) & LVS_SHOWSELALWAYS);
    SelectRow(9);
    SetFocus(Item(IDC_SOURCE));
    EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 9);
}

// The columns scale with the screen's DPI, and at each DPI every event name
// fits whole in the first column in a message font of that DPI.
TEST(ColumnsAndDpi, EveryEventNameShowsWhole) {
    // Static, so that the lambda handed to MainDialog can read it without capturing anything.
    static int s_dpi = 96;
    // Widths are those at 96 DPI times dpi / 96: at 120, 200 becomes 250 and 600 becomes 750; at
    // 144 they become 300 and 900.
    const struct {
        int dpi;
        int typeWidth;
        int fileWidth;
    } cases[] = {{96, 200, 600}, {120, 250, 750}, {144, 300, 900}};
    TestSystem system(u"C:\\Tonvaro.exe");
    SystemThemeFacts facts;
    Win32SoundSystem sound;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        s_dpi = c.dpi;
        // Built anew for each case, after s_dpi is set, since the widths are read as soon as the
        // window exists.
        MainDialog dialog(system, ReadWindowsVersion, facts, sound, [] { return s_dpi; });
        ASSERT_NE(dialog.Create(nullptr), nullptr);
        const HWND list = dialog.List();
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), c.typeWidth);
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), c.fileWidth);

        LOGFONTW font = {};
        ASSERT_TRUE(GetObjectW(dialog.Font(), sizeof(font), &font));
        // Takes the dialog's font as one for 96 DPI and scales its height. MulDiv keeps the sign,
        // which tells a character height from a cell height: -12 becomes -15 at 120 DPI and -18 at
        // 144.
        font.lfHeight = MulDiv(font.lfHeight, c.dpi, 96);
        const HFONT scaled = CreateFontIndirectW(&font);
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(scaled), FALSE);
        // The list leaves a few pixels of margin on either side of a label.
        constexpr int kMargins = 12;
        for (unsigned row = 0; row < 32; ++row) {
            const std::u16string label = EventLabel(row);
            // Measures with the list's current font, so the scaled font has to be set first. The
            // result is the bare text width, hence the added margins: at 96 DPI a label may take
            // up to 188 of the 200 pixels.
            const int width = static_cast<int>(SendMessageW(
                list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(label.c_str())));
            EXPECT_LE(width + kMargins, c.typeWidth) << testing::PrintToString(label);
        }
        DestroyWindow(dialog.m_hWnd);
        // WM_SETFONT does not hand over ownership, so the font is deleted here, and only after the
        // window that uses it is gone.
        DeleteObject(scaled);
    }
}

TEST_F(DialogTemplate, SourceBoxOffersTheFileAndTheFourPlaceholders) {
    const HWND source = Item(IDC_SOURCE);
    ASSERT_EQ(SendMessageW(source, CB_GETCOUNT, 0, 0), 5);
    for (int position = 0; position < 5; ++position) {
        wchar_t text[64] = {};
        // CB_GETLBTEXT is not told the buffer's size, so the buffer has to hold the longest entry
        // with its terminator.
        SendMessageW(source, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)),
                  SourceChoiceText(position));
    }
    EXPECT_EQ(SendMessageW(source, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(DialogTemplate, EveryControlUsesTheMessageFont) {
    const HFONT font = m_dialog.Font();
    ASSERT_NE(font, nullptr);
    for (HWND child = GetWindow(Main(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The size grip is a scroll bar without text, so its font is left out of the comparison.
        if (GetDlgCtrlID(child) != kSizeGripId) {
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), font)
                << GetDlgCtrlID(child);
        }
    }
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    // The size with iPaddedBorderWidth: five fonts of 92 bytes and eleven numbers of 4 make 460 +
    // 44 = 504. The system checks cbSize to learn which layout the caller uses.
    ASSERT_EQ(sizeof(metrics), 504u);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    LOGFONTW used = {};
    ASSERT_TRUE(GetObjectW(font, sizeof(used), &used));
    // The metrics describe a font but give no handle, so face name and height are compared
    // instead.
    EXPECT_EQ(std::wstring(used.lfFaceName), std::wstring(metrics.lfMessageFont.lfFaceName));
    EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);
}

TEST(DialogGroups, TheProgramSendsTheFourGroupsAndEachRowsGroup) {
    // Has to exist before Create, because the groups and rows are sent to the list while the
    // dialog is being created.
    ListRecorder recorder;
    TestSystem system(u"C:\\Tonvaro.exe");
    SystemThemeFacts facts;
    Win32SoundSystem sound;
    MainDialog dialog(system, ReadWindowsVersion, facts, sound);
    ASSERT_NE(dialog.Create(nullptr), nullptr);

    const auto enables = recorder.Of(LVM_ENABLEGROUPVIEW);
    ASSERT_EQ(enables.size(), 1u);
    EXPECT_EQ(enables[0].wParam, WPARAM{TRUE});

    const auto groups = recorder.Of(LVM_INSERTGROUP);
    ASSERT_EQ(groups.size(), 4u);
    for (int group = 0; group < 4; ++group) {
        EXPECT_EQ(groups[group].wParam, static_cast<WPARAM>(-1));  // appended
        EXPECT_EQ(groups[group].groupId, group);
        EXPECT_EQ(groups[group].text, GroupHeader(group));
        // The list reads only the members that the mask announces, so a header or id without its
        // bit would have no effect.
        EXPECT_EQ(groups[group].mask & (LVGF_HEADER | LVGF_GROUPID),
                  UINT{LVGF_HEADER | LVGF_GROUPID});
    }

    // Each row is inserted with its label, then put into its group.
    std::vector<ListRecorder::Sent> rows;
    // Keeps insertions and those item changes that set a group; other LVM_SETITEMW messages would
    // upset the pairing below.
    for (const auto& one : recorder.sent) {
        if (one.message == LVM_INSERTITEMW ||
            (one.message == LVM_SETITEMW && (one.mask & LVIF_GROUPID))) {
            rows.push_back(one);
        }
    }
    // Two messages for each of the 32 rows. Asserted, because the loop indexes up to rows[63].
    ASSERT_EQ(rows.size(), 64u);
    for (unsigned index = 0; index < 32; ++index) {
        // Row n has its insertion at 2n and its grouping at 2n + 1, so row 5 is found at 10 and
        // 11. Order matters: the item has to exist before its group can be set.
        const auto& insert = rows[2 * index];
        const auto& grouping = rows[2 * index + 1];
        EXPECT_EQ(insert.message, UINT{LVM_INSERTITEMW});
        EXPECT_EQ(insert.item, static_cast<int>(index));
        EXPECT_EQ(insert.text, EventLabel(index));
        EXPECT_EQ(grouping.message, UINT{LVM_SETITEMW});
        EXPECT_EQ(grouping.item, static_cast<int>(index));
        EXPECT_EQ(grouping.groupId, EventGroupOf(index));
    }
    DestroyWindow(dialog.m_hWnd);
}

}  // namespace
