/*
 * Resizes the main dialog and checks where its child controls end up. The tests record rectangles
 * before a change, apply it through SetWindowPos, ShowWindow or a WM_SIZE sent directly, and then
 * compare edges in the client coordinates of the main window. These calls reach the window
 * procedure before they return, so the results are read at once without pumping messages.
 * TextWidth supplies the least width a control needs to show its text whole.
 */
#include "tests/ui/MainDialogFixture.h"

#include <map>
#include <vector>

namespace {

using Resizing = MainDialogFixture;

// How far each edge moves in pixels, positive to the right or down. Equal left and right values
// shift a control and keep its width, while {0, 0, 100, 0} leaves it in place and widens it by
// 100.
struct Change {
    int left, top, right, bottom;
};

TEST_F(Resizing, GrowingMovesAndSizesExactlyTheMappedControls) {
    std::map<HWND, RECT> before;
    // Walks the direct children instead of a list of ids, so a control missing from the table
    // below is checked too.
    for (HWND child = GetWindow(Main(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        before[child] = ClientRect(child);
    }
    RECT window = {};
    GetWindowRect(Main(), &window);
    // The frame keeps its thickness, so 100 pixels more on the outer size give 100 more in the
    // client area, the figure used in the table.
    SetWindowPos(Main(), nullptr, 0, 0, window.right - window.left + 100,
                 window.bottom - window.top + 100, SWP_NOMOVE | SWP_NOZORDER);

    const std::map<int, Change> expected = {
        {IDC_EVENTS, {0, 0, 100, 100}},      {IDC_DESCRIPTION, {0, 0, 100, 0}},
        {IDC_SETNAME, {0, 0, 100, 0}},       {IDC_SOURCE, {0, 100, 0, 100}},
        {IDC_ASSIGN, {0, 100, 0, 100}},      {IDC_CLEAR, {0, 100, 0, 100}},
        {IDOK, {100, 100, 100, 100}},        {IDC_GENERATE, {100, 0, 100, 0}},
        {kSizeGripId, {100, 100, 100, 100}},
    };
    for (const auto& [child, old] : before) {
        const int id = GetDlgCtrlID(child);
        const auto found = expected.find(id);
        // A control that is not in the table must stay exactly where it was.
        const Change change = found == expected.end() ? Change{0, 0, 0, 0} : found->second;
        const RECT now = ClientRect(child);
        SCOPED_TRACE("control " + std::to_string(id) + " " +
                     testing::PrintToString(WindowText(child)));
        EXPECT_EQ(now.left - old.left, change.left);
        EXPECT_EQ(now.top - old.top, change.top);
        EXPECT_EQ(now.right - old.right, change.right);
        EXPECT_EQ(now.bottom - old.bottom, change.bottom);
    }

    // Back to the start: every control where it began, nothing accumulated.
    SetWindowPos(Main(), nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Compares whole rectangles, so a rounding error or an offset left over from growing would
    // show here.
    for (const auto& [child, old] : before) {
        const RECT now = ClientRect(child);
        EXPECT_TRUE(EqualRect(&now, &old)) << GetDlgCtrlID(child);
    }
}

TEST_F(Resizing, CannotBecomeSmallerThanAtStart) {
    RECT start = {};
    GetWindowRect(Main(), &start);
    MINMAXINFO info = {};
    // The structure goes in zeroed, so the smallest size read back has to come from the window's
    // own answer to the message.
    SendMessageW(Main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, start.right - start.left);
    EXPECT_EQ(info.ptMinTrackSize.y, start.bottom - start.top);

    // Asks for far less than the minimum; the window must end at its starting size instead of 200
    // by 150.
    SetWindowPos(Main(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    RECT now = {};
    GetWindowRect(Main(), &now);
    EXPECT_EQ(now.right - now.left, start.right - start.left);
    EXPECT_EQ(now.bottom - now.top, start.bottom - start.top);
}

// The width of a control's text in its own font: a button's label with its
// access key, or a drop-down list's widest item.
int TextWidth(HWND control) {
    std::vector<std::u16string> texts;
    UINT format = DT_CALCRECT | DT_SINGLELINE;
    // A button does not know this combo box message and answers 0, which sends it to the branch
    // that measures the window text.
    const auto count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    if (count > 0) {
        // In a list item an ampersand is an ordinary character with a width; in a button label it
        // only marks the access key and takes no room.
        format |= DT_NOPREFIX;
        for (int item = 0; item < count; ++item) {
            // The length leaves out the terminating null, which the control writes into the
            // string's own terminator position.
            std::u16string text(
                static_cast<size_t>(SendMessageW(control, CB_GETLBTEXTLEN, item, 0)), u'\0');
            SendMessageW(control, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
            texts.push_back(text);
        }
    } else {
        texts.push_back(WindowText(control));
    }
    const HDC context = GetDC(control);
    // A fresh device context holds the system font, so without this the widths would not match
    // what the control draws.
    const HGDIOBJ old =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const std::u16string& text : texts) {
        RECT bounds = {};
        DrawTextW(context, reinterpret_cast<const wchar_t*>(text.c_str()), -1, &bounds, format);
        widest = std::max(widest, static_cast<int>(bounds.right - bounds.left));
    }
    SelectObject(context, old);
    ReleaseDC(control, context);
    return widest;
}

// A narrower window first lets "Zamknij" close in on the row under the list;
// then "Ustaw...", the source box and "Usuń zaznaczenie" give up width, keep
// the spaces between them and never cut their texts. Sizes are sent straight
// to the window, past the smallest size the user could drag it to.
TEST_F(Resizing, ANarrowerWindowSqueezesTheRowUnderTheListAndKeepsItsTextsWhole) {
    const int row[] = {IDC_ASSIGN, IDC_SOURCE, IDC_CLEAR, IDOK};
    RECT client = {};
    GetClientRect(Main(), &client);
    std::map<int, RECT> start;
    for (const int id : row) {
        start[id] = ClientRect(Item(id));
    }
    // Turns 4 horizontal dialog units into pixels for the dialog's font; gap.right then holds the
    // smallest space allowed before "Zamknij".
    RECT gap = {0, 0, 4, 0};
    MapDialogRect(Main(), &gap);
    // How far "Zamknij" can move left before the row must shrink. With "Usuń zaznaczenie" ending
    // at 300, "Zamknij" starting at 400 and a gap of 6, free is 94: narrowing by 89 leaves the row
    // alone, and narrowing by 99 makes it give up 5.
    const int free = start[IDOK].left - start[IDC_CLEAR].right - gap.right;
    ASSERT_GT(free, 10);

    // squeezed: the row gives up width; closed: "Zamknij" then keeps just
    // the gap (by half, past the least widths, it may not).
    struct Case {
        const char* name;
        int narrower;
        bool squeezed;
        bool closed;
    };
    const Case cases[] = {
        {"within the free space", free - 5, false, false},
        {"just past it", free + 5, true, true},
        {"by a third", client.right / 3, true, true},
        {"by half", client.right / 2, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Only the layout code sees this size; the real window keeps its own. The cases follow one
        // another without a reset, so each layout must depend on the given size and not on the
        // previous case.
        SendMessageW(Main(), WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(client.right - test.narrower, client.bottom));
        std::map<int, RECT> now;
        for (const int id : row) {
            now[id] = ClientRect(Item(id));
            SCOPED_TRACE("control " + std::to_string(id));
            EXPECT_EQ(now[id].top, start[id].top);
            EXPECT_EQ(now[id].bottom, start[id].bottom);
            // Room needed beside the text: the drop-down arrow, as wide as a scroll bar, for the
            // source box, and an edge on both sides for a button.
            const int inset =
                id == IDC_SOURCE ? GetSystemMetrics(SM_CXVSCROLL) : 2 * GetSystemMetrics(SM_CXEDGE);
            EXPECT_GE(now[id].right - now[id].left, TextWidth(Item(id)) + inset);
        }
        EXPECT_EQ(now[IDOK].right, start[IDOK].right - test.narrower);
        EXPECT_EQ(now[IDC_ASSIGN].left, start[IDC_ASSIGN].left);
        EXPECT_EQ(now[IDC_SOURCE].left - now[IDC_ASSIGN].right,
                  start[IDC_SOURCE].left - start[IDC_ASSIGN].right);
        EXPECT_EQ(now[IDC_CLEAR].left - now[IDC_SOURCE].right,
                  start[IDC_CLEAR].left - start[IDC_SOURCE].right);
        if (test.closed) {
            EXPECT_EQ(now[IDOK].left - now[IDC_CLEAR].right, gap.right);
        }
        if (test.squeezed) {
            EXPECT_LT(now[IDC_CLEAR].right, start[IDC_CLEAR].right);
        } else {
            for (const int id : {IDC_ASSIGN, IDC_SOURCE, IDC_CLEAR}) {
                EXPECT_TRUE(EqualRect(&now[id], &start[id])) << id;
            }
        }
    }

    // Back to the start: every control of the row where it began.
    SendMessageW(Main(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    for (const int id : row) {
        const RECT now = ClientRect(Item(id));
        EXPECT_TRUE(EqualRect(&now, &start[id])) << id;
    }
}

// Maximizing and restoring must toggle the grip both ways, so it is checked before, during and
// after.
TEST_F(Resizing, GripHidesWhileMaximized) {
    const HWND grip = Item(kSizeGripId);
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(IsWindowVisible(grip));
    ShowWindow(Main(), SW_MAXIMIZE);
    EXPECT_FALSE(IsWindowVisible(grip));
    ShowWindow(Main(), SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(grip));
}

}  // namespace
