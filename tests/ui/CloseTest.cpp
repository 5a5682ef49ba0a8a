/*
 * Runs the main dialog modally and closes it by the routes in kRoutes, with and without unsaved
 * work, to see when it asks first and what result it ends with. A Session owns one dialog with the
 * folder, system and sound it needs and hands a list of steps to ModalRun, while PopupResponder
 * answers the message boxes and records them for the checks. A dialog still open after its steps
 * is closed by the test, and the run then returns 0 as well, so closedByTest is checked beside the
 * result. Answers are planned before Run, because the boxes come up during it.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>

#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "tests/ui/ModalRun.h"
#include "tests/ui/PopupResponder.h"
#include "ui/EventList.h"
#include "ui/ExplorerStyle.h"

namespace {

constexpr char16_t kQuestion[] =
    u"Przypisania i pola, które nie zostały zapisane w zestawie, zostaną utracone. "
    u"Zamknąć program?";

WindowsVersion ClosingOnWindows7() {
    return {true, 6, 1};
}

// The keys are posted, not sent, so that they pass through the dialog's message loop, where Enter
// and Escape in a control become dialog commands.
void PressKeyIn(HWND main, int control, UINT key, LPARAM flags = 0) {
    const HWND field = GetDlgItem(main, control);
    SetFocus(field);
    // Bit 29 of a key message's lParam says that Alt is down; such keys arrive as WM_SYSKEYDOWN,
    // which is how Alt+F4 comes to close a window.
    const UINT down = (flags & (1 << 29)) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    PostMessageW(field, down, key, flags);
    // Each key-up message is numbered one above its key-down: WM_KEYDOWN is 0x100 and WM_KEYUP
    // 0x101, WM_SYSKEYDOWN is 0x104 and WM_SYSKEYUP 0x105.
    PostMessageW(field, down + 1, key, flags);
}

// Every way a user closes the window, and the result it ends the dialog with.
struct Route {
    const char* name;
    void (*close)(HWND main);
    // 1 for the button and for Enter, 0 for the routes that end in SC_CLOSE.
    INT_PTR result;
};

const Route kRoutes[] = {
    {"Zamknij",
     [](HWND main) {
         // Posted, so the step returns at once; a sent message would hold the step until the
         // handler, with any question it shows, had finished.
         PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
     },
     1},
    {"Enter in the name field", [](HWND main) { PressKeyIn(main, IDC_SETNAME, VK_RETURN); }, 1},
    {"Enter in the list", [](HWND main) { PressKeyIn(main, IDC_EVENTS, VK_RETURN); }, 1},
    {"close box or system menu", [](HWND main) { PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); },
     0},
    {"Alt+F4", [](HWND main) { PressKeyIn(main, IDC_AUTHOR, VK_F4, 1 << 29); }, 0},
};

// Ways of leaving work in the window.
struct Work {
    const char* name;
    void (*make)(HWND main);
};

// Crossed with the five routes this makes 20 sessions. One letter, or even a lone space in the
// description, counts as work.
const Work kWork[] = {
    {"set name", [](HWND main) { SetText(GetDlgItem(main, IDC_SETNAME), u"Mój zestaw"); }},
    {"author", [](HWND main) { SetText(GetDlgItem(main, IDC_AUTHOR), u"a"); }},
    {"description", [](HWND main) { SetText(GetDlgItem(main, IDC_DESCRIPTION), u" "); }},
    {"row",
     [](HWND main) {
         SelectRow(main, 31);
         // Position 4 is %info%, so the assignment needs no file dialog.
         SendMessageW(GetDlgItem(main, IDC_SOURCE), CB_SETCURSEL, 4, 0);
         SendMessageW(main, WM_COMMAND, IDC_ASSIGN, 0);
     }},
};

// Sent, so the command's handler has returned before the next step starts.
void Generate(HWND main) {
    SendMessageW(main, WM_COMMAND, IDC_GENERATE, 0);
}

// The real window run modally in a program folder of its own, with a
// responder for the boxes it shows. One per case: a case ends the dialog.
struct Session {
    Session() { std::filesystem::create_directories(NativePath(temp.Path() + u"\\Apps")); }

    // Runs the steps after a first one that makes the window known.
    INT_PTR Run(std::vector<std::function<void(HWND)>> steps) {
        // This step has to come first: it records the window that ExpectTheQuestionLast compares
        // with the box's owner, and keeps the responder off the main window itself.
        run.steps = {[this](HWND window) {
            main = window;
            responder.Ignore(window);
        }};
        run.steps.insert(run.steps.end(), steps.begin(), steps.end());
        return run.Run(dialog);
    }

    // Looks at the last box only, so a generation's message may come before it. A failed ASSERT
    // here leaves this helper, not the test that called it.
    void ExpectTheQuestionLast() {
        ASSERT_FALSE(responder.messageBoxes.empty());
        const auto& box = responder.messageBoxes.back();
        EXPECT_EQ(box.text, kQuestion);
        EXPECT_EQ(box.caption, u"Tonvaro");
        EXPECT_TRUE(box.warningIcon);
        EXPECT_EQ(box.owner, main);
        EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
        // No is the default, so a hasty Enter keeps the work.
        EXPECT_EQ(box.defaultButton, IDNO);
    }

    // The order of the members matters: system takes its path from temp, and dialog is built from
    // system, facts and sound. Destruction runs backwards, so the folder outlives them.
    TempFolder temp;
    TestSystem system{temp.Path() + u"\\Apps\\Tonvaro.exe"};
    SystemThemeFacts facts;
    Win32SoundSystem sound;
    MainDialog dialog{system, ClosingOnWindows7, facts, sound};
    ModalRun run;
    PopupResponder responder;
    HWND main = nullptr;
};

void MakeAllWork(HWND main) {
    for (const Work& work : kWork) {
        work.make(main);
    }
}

TEST(Closing, WithNothingToLoseEveryRouteClosesAtOnce) {
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        Session session;
        EXPECT_EQ(session.Run({route.close}), route.result);
        EXPECT_FALSE(session.run.closedByTest);
        EXPECT_TRUE(session.responder.messageBoxes.empty());
    }
}

TEST(Closing, WithUnsavedWorkEveryRouteAsksAndTakCloses) {
    for (const Route& route : kRoutes) {
        for (const Work& work : kWork) {
            SCOPED_TRACE(std::string(route.name) + ", " + work.name);
            Session session;
            session.responder.PlanMessageBoxAnswer(IDYES);
            EXPECT_EQ(session.Run({work.make, route.close}), route.result);
            EXPECT_FALSE(session.run.closedByTest);
            EXPECT_EQ(session.responder.messageBoxes.size(), 1u);
            session.ExpectTheQuestionLast();
        }
    }
}

TEST(Closing, NieKeepsTheWindowAsItWas) {
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        Session session;
        bool open = false;
        std::u16string name;
        std::u16string row31;
        session.responder.PlanMessageBoxAnswer(IDNO);
        // A message box disables its owner while it is open, so an enabled window shows that the
        // question is gone.
        const auto look = [&](HWND window) {
            open = IsWindowVisible(window) && IsWindowEnabled(window);
            name = WindowText(GetDlgItem(window, IDC_SETNAME));
            row31 = RowFileValue(GetDlgItem(window, IDC_EVENTS), 31);
        };
        // An empty step gives the posted close and its question a turn before look reads the
        // window.
        const auto wait = [](HWND) {};
        // 0 even for the routes whose own result is 1, because here it is the test that ends the
        // dialog.
        EXPECT_EQ(session.Run({MakeAllWork, route.close, wait, look}), 0);
        EXPECT_TRUE(session.run.closedByTest);
        EXPECT_EQ(session.responder.messageBoxes.size(), 1u);
        session.ExpectTheQuestionLast();
        EXPECT_TRUE(open);
        EXPECT_EQ(name, u"Mój zestaw");
        EXPECT_EQ(row31, u"%info%");
    }
}

TEST(Closing, AfterASuccessfulGenerationNothingIsUnsaved) {
    Session session;
    const auto close = [](HWND main) { PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); };
    EXPECT_EQ(session.Run({MakeAllWork, Generate, close}), 0);
    EXPECT_FALSE(session.run.closedByTest);
    // The one box is the generation's own message; a question on closing would make it two.
    ASSERT_EQ(session.responder.messageBoxes.size(), 1u);
    EXPECT_EQ(session.responder.messageBoxes[0].text, u"Poprawnie wygenerowano zestaw!");
}

TEST(Closing, AChangeAfterGeneratingOrAFailedGenerationStillAsks) {
    // Generate stands before the change in the first two cases and after it in the third. There
    // the set is named "con", a device name Windows reserves, so the work of MakeAllWork stays
    // unsaved.
    const struct {
        const char* name;
        void (*before)(HWND main);
        void (*after)(HWND main);
    } cases[] = {
        {"field changed after generating", Generate,
         [](HWND main) { SetText(GetDlgItem(main, IDC_DESCRIPTION), u"nowy opis"); }},
        {"row cleared after generating", Generate,
         [](HWND main) {
             SelectRow(main, 31);
             SendMessageW(main, WM_COMMAND, IDC_CLEAR, 0);
         }},
        {"generation refused", [](HWND main) { SetText(GetDlgItem(main, IDC_SETNAME), u"con"); },
         Generate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.responder.PlanMessageBoxAnswer(IDOK);  // the generation's message
        session.responder.PlanMessageBoxAnswer(IDYES);
        const auto close = [](HWND main) { PostMessageW(main, WM_CLOSE, 0, 0); };
        EXPECT_EQ(session.Run({MakeAllWork, c.before, c.after, close}), 0);
        EXPECT_FALSE(session.run.closedByTest);
        EXPECT_EQ(session.responder.messageBoxes.size(), 2u);
        session.ExpectTheQuestionLast();
    }
}

// All the work is made first, so an Escape that tried to close the window would show itself by the
// question.
TEST(Closing, EscapeStillDoesNothing) {
    Session session;
    bool open = false;
    EXPECT_EQ(session.Run({MakeAllWork, [](HWND main) { PressKeyIn(main, IDC_SETNAME, VK_ESCAPE); },
                           [&](HWND main) { open = IsWindowVisible(main) != FALSE; }}),
              0);
    EXPECT_TRUE(open);
    EXPECT_TRUE(session.run.closedByTest);
    EXPECT_TRUE(session.responder.messageBoxes.empty());
}

}  // namespace
