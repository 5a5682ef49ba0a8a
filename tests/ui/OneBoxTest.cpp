#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "tests/ui/MainDialogFixture.h"
#include "tests/ui/ModalRun.h"
#include "tests/ui/PopupResponder.h"
#include "xml/Utf8.h"

namespace {

WindowsVersion Windows7() {
    return {true, 6, 1};
}

constexpr int kDropRow = 7;

// The real window run modally in a program folder of its own, with a sound
// and a set beside it, and a responder for what it shows.
struct Session {
    Session() {
        std::filesystem::create_directories(NativePath(apps));
        WriteBytesTo(sound, TinyWav("dropped"));
        WriteBytesTo(apps + u"stary\\a.wav", TinyWav("old"));
        WriteBytesTo(apps + u"stary.xml", SetDescriptor(u"stary\\a.wav"));
    }

    static std::string SetDescriptor(const std::u16string& file) {
        return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<zykChimes author=\"\" description=\"\">\n"
               "\t<item type=\"message.error\" file=\"" +
               ToUtf8(file) + "\"/>\t\n</zykChimes>\n";
    }

    // A drop of the sound onto the row kDropRow, as the system posts it.
    HDROP DropOnTheRow() {
        const HWND list = GetDlgItem(main, IDC_EVENTS);
        RECT bounds = {};
        bounds.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, kDropRow, reinterpret_cast<LPARAM>(&bounds));
        POINT point = {bounds.left + 5, (bounds.top + bounds.bottom) / 2};
        MapWindowPoints(list, main, &point, 1);
        return MakeDrop(point, {sound});
    }

    std::u16string Row(int row) const {
        wchar_t buffer[512] = {};
        LVITEMW item = {};
        item.iSubItem = 1;
        item.pszText = buffer;
        item.cchTextMax = 512;
        SendMessageW(GetDlgItem(main, IDC_EVENTS), LVM_GETITEMTEXTW, row,
                     reinterpret_cast<LPARAM>(&item));
        return reinterpret_cast<const char16_t*>(buffer);
    }

    // Behind the first box or file dialog: a drop on a row, a close from the
    // system menu and a press of "Zamknij".
    void ArriveBehind() {
        if (drop != nullptr) {
            return;
        }
        drop = DropOnTheRow();
        PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
    }

    INT_PTR Run(std::function<void(Session&)> open) {
        responder.whileBoxOpen = [this](const PopupResponder::MessageBoxSeen&) { ArriveBehind(); };
        run.steps = {[this, open](HWND window) {
            main = window;
            responder.Ignore(window);
            open(*this);
            rowAfter = Row(kDropRow);
        }};
        return run.Run(dialog);
    }

    TempFolder temp;
    std::u16string apps = temp.Path() + u"\\Apps\\";
    std::u16string sound = temp.Path() + u"\\Muzyka\\upuszczony.wav";
    TestSystem system{apps + u"Tonvaro.exe"};
    SystemThemeFacts facts;
    Win32SoundSystem realSound;
    MainDialog dialog{system, Windows7, facts, realSound};
    ModalRun run;
    PopupResponder responder;
    HWND main = nullptr;
    HDROP drop = nullptr;
    std::u16string rowAfter;
};

void Command(HWND main, int id) {
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, id)));
}

void SetField(HWND main, int id, const std::u16string& text) {
    SetWindowTextW(GetDlgItem(main, id), reinterpret_cast<const wchar_t*>(text.c_str()));
}

// Each way the window shows a box, a question or a file dialog of its own,
// how many boxes that takes, and the answer to the first one.
struct Opening {
    const char* name;
    std::function<void(Session&)> open;
    size_t boxes;
};

const Opening kOpenings[] = {
    {"the close question",
     [](Session& s) {
         SetField(s.main, IDC_AUTHOR, u"praca");
         s.responder.PlanMessageBoxAnswer(IDNO);
         SendMessageW(s.main, WM_SYSCOMMAND, SC_CLOSE, 0);
     },
     1},
    {"an error message", [](Session& s) { Command(s.main, IDC_CLEAR); },  // no row selected
     1},
    {"the question before loading over work",
     [](Session& s) {
         SetField(s.main, IDC_AUTHOR, u"praca");
         s.responder.PlanMessageBoxAnswer(IDNO);
         const HDROP set = MakeDrop({5, 5}, {s.apps + u"stary.xml"});
         SendMessageW(s.main, WM_DROPFILES, reinterpret_cast<WPARAM>(set), 0);
     },
     1},
    {"the summary after loading",
     [](Session& s) {
         WriteBytesTo(s.apps + u"brak.xml", Session::SetDescriptor(u"nie ma\\a.wav"));
         const HDROP set = MakeDrop({5, 5}, {s.apps + u"brak.xml"});
         SendMessageW(s.main, WM_DROPFILES, reinterpret_cast<WPARAM>(set), 0);
     },
     1},
    {"the question before replacing a set",
     [](Session& s) {
         SetField(s.main, IDC_SETNAME, u"stary");
         s.responder.PlanMessageBoxAnswer(IDNO);
         Command(s.main, IDC_GENERATE);
     },
     1},
    {"the message after generating",
     [](Session& s) {
         SetField(s.main, IDC_SETNAME, u"nowy");
         Command(s.main, IDC_GENERATE);
     },
     1},
    {"the sound file dialog",
     [](Session& s) {
         SelectRow(s.main, 3);
         s.responder.PlanFileAnswer({u"", [&s] { s.ArriveBehind(); }});
         Command(s.main, IDC_ASSIGN);
     },
     0},
    {"the set file dialog",
     [](Session& s) {
         SelectRow(s.main, 3);
         s.responder.PlanFileAnswer({u"", [&s] { s.ArriveBehind(); }});
         s.responder.PlanMenuKey(L'w');
         SendMessageW(s.main, WM_CONTEXTMENU,
                      reinterpret_cast<WPARAM>(GetDlgItem(s.main, IDC_EVENTS)), MAKELPARAM(-1, -1));
     },
     0},
};

TEST(OneBoxAtATime, WhileABoxOrAFileDialogIsOpenDropsAndClosesAreIgnored) {
    for (const Opening& opening : kOpenings) {
        SCOPED_TRACE(opening.name);
        Session session;
        session.Run(opening.open);

        ASSERT_NE(session.drop, nullptr) << "nothing arrived behind it";
        EXPECT_EQ(session.rowAfter, u"") << "a drop changed a row behind it";
        EXPECT_EQ(session.responder.messageBoxes.size(), opening.boxes);
        // The window was still open when the test ended it.
        EXPECT_TRUE(session.run.closedByTest);
        // The ignored drop was finished all the same: its memory is freed.
        EXPECT_EQ(GlobalFlags(session.drop), static_cast<UINT>(GMEM_INVALID_HANDLE));
    }
}

// The same drop and close with no box open do what they always did: the
// case above shows the guard, not a drop that never worked.
TEST(OneBoxAtATime, WithNoBoxOpenTheSameDropAndCloseWork) {
    Session session;
    const INT_PTR result = session.Run([](Session& s) {
        s.ArriveBehind();
        // Let the posted drop and close arrive.
        MSG message;
        for (int i = 0; i < 50 && IsWindowVisible(s.main); ++i) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (!IsDialogMessageW(s.main, &message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            }
            Sleep(20);
        }
    });
    EXPECT_EQ(session.rowAfter, session.sound);
    // The drop left work unsaved, so the close asked (answered "Nie");
    // "Zamknij", which arrived while that question was open, was ignored.
    EXPECT_EQ(session.responder.messageBoxes.size(), 1u);
    EXPECT_TRUE(session.run.closedByTest);
    EXPECT_EQ(result, 0);
}

// Every command of the window, sent while a box of ours is open: a button,
// Delete in the list and the list's context menu. None of them may run behind
// the box; with no box open each does what it always did.

constexpr int kRow = 5;
constexpr char16_t kRowValue[] = u"%beep%";
constexpr char16_t kSetName[] = u"nowy";

// What a command shows when it runs: the set beside the program and the box
// that reports it, a file dialog, an emptied row, a menu.
enum class Effect { SetWritten, FileDialog, RowCleared, Menu };

// Commands are posted, as input arrives: a box's own loop then delivers them,
// and a box that a wrongly run command opens is answered as any other.
struct WindowCommand {
    const char* name;
    void (*post)(HWND main);
    Effect effect;
};

void PostButton(HWND main, int id) {
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, id)));
}

const WindowCommand kCommands[] = {
    {"Generate", [](HWND main) { PostButton(main, IDC_GENERATE); }, Effect::SetWritten},
    {"Assign", [](HWND main) { PostButton(main, IDC_ASSIGN); }, Effect::FileDialog},
    {"Clear", [](HWND main) { PostButton(main, IDC_CLEAR); }, Effect::RowCleared},
    // The key as the keyboard gives it to the list, which tells the window
    // through LVN_KEYDOWN (scan code 0x53, an extended key).
    {"DeleteKey",
     [](HWND main) {
         PostMessageW(GetDlgItem(main, IDC_EVENTS), WM_KEYDOWN, VK_DELETE, MAKELPARAM(1, 0x153));
     },
     Effect::RowCleared},
    // From the keyboard (Shift+F10): the list passes it on to the window.
    {"ContextMenu",
     [](HWND main) {
         const HWND list = GetDlgItem(main, IDC_EVENTS);
         PostMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
     },
     Effect::Menu},
};

// Counts the popup menus this thread starts to show. A menu shown behind a
// box can be gone before the responder looks (closing the box ends it), but
// every menu first tells its owner WM_INITMENUPOPUP.
class MenuCounter {
public:
    MenuCounter() {
        s_menus = 0;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
    }
    ~MenuCounter() { UnhookWindowsHookEx(m_hook); }
    MenuCounter(const MenuCounter&) = delete;
    MenuCounter& operator=(const MenuCounter&) = delete;

    int Menus() const { return s_menus; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION &&
            reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_INITMENUPOPUP) {
            ++s_menus;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline int s_menus = 0;
    HHOOK m_hook = nullptr;
};

// A window with the selected row holding a value and a set name filled in,
// so that each command, were it to run, would show.
class OneBoxCommands : public MainDialogFixture {
protected:
    OneBoxCommands() {
        SetCell(kRow, kRowValue);
        SelectRow(kRow);
        SetText(Item(IDC_SETNAME), kSetName);
        SetSource(0);  // a file: "Ustaw..." opens the file dialog
    }

    bool Ran(Effect effect) {
        switch (effect) {
            case Effect::SetWritten:
                return !std::filesystem::is_empty(NativePath(m_apps));
            case Effect::FileDialog:
                return !m_responder.fileDialogs.empty();
            case Effect::RowCleared:
                return Cell(kRow, 1) != kRowValue;
            case Effect::Menu:
                return m_menus.Menus() > 0;
        }
        return false;
    }

    MenuCounter m_menus;

    // A command posted to the window or its list and not yet dispatched.
    static bool CommandWaiting() {
        MSG message;
        for (const UINT kind : {UINT{WM_COMMAND}, UINT{WM_KEYDOWN}, UINT{WM_CONTEXTMENU}}) {
            if (PeekMessageW(&message, nullptr, kind, kind, PM_NOREMOVE)) {
                return true;
            }
        }
        return false;
    }
};

class OneBoxCommandWithNoBox : public OneBoxCommands, public testing::WithParamInterface<int> {};

TEST_P(OneBoxCommandWithNoBox, Runs) {
    const WindowCommand& command = kCommands[GetParam()];
    command.post(Main());
    Pump(50);
    EXPECT_TRUE(Ran(command.effect));
}

INSTANTIATE_TEST_SUITE_P(OneBox, OneBoxCommandWithNoBox,
                         testing::Range(0, static_cast<int>(std::size(kCommands))),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kCommands[info.param].name);
                         });

// Each box of ours: how the test opens it (whileOpen runs once it shows, and
// the box is answered right after) and how many message boxes and file
// dialogs it is itself.
struct OpenBox {
    const char* name;
    void (*open)(HWND main, PopupResponder& responder, std::function<void()> whileOpen);
    size_t messageBoxes;
    size_t fileDialogs;
};

const OpenBox kBoxes[] = {
    {"Message",  // a drop beside the list is explained
     [](HWND main, PopupResponder& responder, std::function<void()> whileOpen) {
         responder.whileBoxOpen = [whileOpen](const PopupResponder::MessageBoxSeen&) {
             whileOpen();
         };
         const HDROP drop = MakeDrop({5, 5}, {u"C:\\a.wav"});
         SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
     },
     1, 0},
    {"Question",  // the row's value is work not saved: closing asks
     [](HWND main, PopupResponder& responder, std::function<void()> whileOpen) {
         responder.whileBoxOpen = [whileOpen](const PopupResponder::MessageBoxSeen&) {
             whileOpen();
         };
         responder.PlanMessageBoxAnswer(IDNO);
         SendMessageW(main, WM_CLOSE, 0, 0);
     },
     1, 0},
    {"FileDialog",  // the modern one, which leaves the window enabled
     [](HWND main, PopupResponder& responder, std::function<void()> whileOpen) {
         responder.PlanFileAnswer({u"", whileOpen});  // then cancelled
         Command(main, IDC_ASSIGN);
     },
     0, 1},
};

class OneBoxCommandBehindABox : public OneBoxCommands,
                                public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(OneBoxCommandBehindABox, IsIgnored) {
    const OpenBox& box = kBoxes[std::get<0>(GetParam())];
    const WindowCommand& command = kCommands[std::get<1>(GetParam())];
    bool sent = false;
    box.open(Main(), m_responder, [&] {
        if (!sent) {
            sent = true;
            command.post(Main());
        }
    });

    ASSERT_TRUE(sent) << "the box never showed";
    // It arrived while the box was still open, and nothing of it shows.
    EXPECT_FALSE(CommandWaiting());
    EXPECT_EQ(Cell(kRow, 1), kRowValue);
    EXPECT_TRUE(std::filesystem::is_empty(NativePath(m_apps))) << "a set was written";
    EXPECT_EQ(m_responder.messageBoxes.size(), box.messageBoxes);
    EXPECT_EQ(m_responder.fileDialogs.size(), box.fileDialogs);
    EXPECT_EQ(m_menus.Menus(), 0) << "a menu was shown";
    // The box itself ended as it always does: the window is still there.
    EXPECT_TRUE(IsWindow(Main()));
}

INSTANTIATE_TEST_SUITE_P(OneBox, OneBoxCommandBehindABox,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kBoxes))),
                                          testing::Range(0,
                                                         static_cast<int>(std::size(kCommands)))),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kBoxes[std::get<0>(info.param)].name) + "_" +
                                    kCommands[std::get<1>(info.param)].name;
                         });

}  // namespace
