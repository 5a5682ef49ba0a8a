/*
 * Checks how the main dialog ends, or stays open, when it gets Enter, Escape, the close box, or a
 * close while its file dialog is up. The modal cases hand their steps to ModalRun, whose timer
 * plays them inside the dialog's own message loop, so variables captured by the steps are read
 * only after Run returns. Run's result alone can't settle a case, since the close box and the
 * test's own ending both give 0; closedByTest tells them apart. The last case works on a modeless
 * window instead, because it destroys that window from inside the file dialog.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "tests/ui/ListRecorder.h"
#include "tests/ui/MainDialogFixture.h"
#include "tests/ui/ModalRun.h"
#include "tests/ui/PopupResponder.h"
#include "ui/ExplorerStyle.h"

namespace {

WindowsVersion ModalOnWindows7() {
    return {true, 6, 1};
}

class Modal : public testing::Test {
protected:
    TestSystem m_system{u"C:\\Tonvaro.exe"};
    SystemThemeFacts m_facts;
    Win32SoundSystem m_sound;
    // Stays below the system, facts and sound members: it is built from them, and members are
    // constructed in declaration order and destroyed in reverse.
    MainDialog m_dialog{m_system, ModalOnWindows7, m_facts, m_sound};
    ModalRun m_run;
};

void PressKeyIn(HWND main, int control, UINT key) {
    const HWND field = GetDlgItem(main, control);
    SetFocus(field);
    // Posted, not sent: the modal loop turns Enter and Escape into dialog commands as it takes
    // messages from the queue, and a sent key would bypass that.
    PostMessageW(field, WM_KEYDOWN, key, 0);
    PostMessageW(field, WM_KEYUP, key, 0);
}

TEST_F(Modal, EnterInTheNameFieldClosesTheWindow) {
    m_run.steps = {[](HWND main) { PressKeyIn(main, IDC_SETNAME, VK_RETURN); }};
    EXPECT_EQ(m_run.Run(m_dialog), 1);
    EXPECT_FALSE(m_run.closedByTest);
}

TEST_F(Modal, EscapeLeavesTheWindowOpen) {
    bool openAfterEscape = false;
    m_run.steps = {[](HWND main) { PressKeyIn(main, IDC_SETNAME, VK_ESCAPE); },
                   [&](HWND main) { openAfterEscape = IsWindowVisible(main) != FALSE; }};
    EXPECT_EQ(m_run.Run(m_dialog), 0);
    EXPECT_TRUE(openAfterEscape);
    // Had Escape ended the dialog, this would be false. It turns true after 20 idle ticks of 40
    // ms, about 0.8 seconds past the last step.
    EXPECT_TRUE(m_run.closedByTest);
}

TEST_F(Modal, CloseBoxEndsWithZero) {
    m_run.steps = {[](HWND main) { PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }};
    EXPECT_EQ(m_run.Run(m_dialog), 0);
    EXPECT_FALSE(m_run.closedByTest);
    EXPECT_EQ(m_dialog.Font(), nullptr);  // deleted with the window
}

TEST_F(Modal, CloseWhileTheFileDialogIsOpenIsIgnored) {
    TempFolder temp;
    const std::u16string sound = temp.Path() + u"\\late.wav";
    WriteBytesTo(sound, TinyWav("late"));
    ListRecorder recorder;
    PopupResponder responder;
    bool openAfterThePick = false;
    m_run.steps = {[&](HWND main) {
                       responder.Ignore(main);
                       LVITEMW state = {};
                       state.stateMask = state.state = LVIS_SELECTED;
                       SendMessageW(GetDlgItem(main, IDC_EVENTS), LVM_SETITEMSTATE, 3,
                                    reinterpret_cast<LPARAM>(&state));
                       // Enter and the close box, while the modern dialog
                       // leaves the window usable: nothing is unsaved yet, so
                       // either would end the window at once.
                       responder.PlanFileAnswer({sound, [main] {
                                                     SendMessageW(main, WM_COMMAND, IDOK, 0);
                                                     SendMessageW(main, WM_CLOSE, 0, 0);
                                                 }});
                       // Sent, so the step returns only once the file dialog has been answered.
                       // Until then ModalRun is busy and the next step can't look at the window
                       // too early.
                       SendMessageW(main, WM_COMMAND, IDC_ASSIGN, 0);
                   },
                   [&](HWND main) { openAfterThePick = IsWindowVisible(main) != FALSE; }};
    EXPECT_EQ(m_run.Run(m_dialog), 0);
    EXPECT_TRUE(m_run.closedByTest);
    EXPECT_TRUE(openAfterThePick);
    EXPECT_EQ(responder.fileDialogs.size(), 1u);
    EXPECT_TRUE(responder.messageBoxes.empty());
    // The picked file went to the row selected when the command started.
    const auto texts = recorder.Of(LVM_SETITEMTEXTW);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].item, 3);
    EXPECT_EQ(texts[0].text, sound);
}

// Shown modeless, the window can be destroyed while a file dialog of its own
// is open: what is picked then touches neither the window nor any file.
using ModelessPick = MainDialogFixture;

TEST_F(ModelessPick, FilePickedAfterTheWindowWasDestroyedIsDropped) {
    const std::u16string sound = m_temp.Path() + u"\\late.wav";
    const std::u16string set = m_temp.Path() + u"\\zestaw.xml";
    WriteBytesTo(sound, TinyWav("late"));
    WriteBytesTo(set, "<zykChimes/>");
    const struct {
        const char* name;
        std::u16string picked;
        bool byMenu;  // "Wczytaj zestaw..." from the list's menu, else "Ustaw..."
    } cases[] = {{"assign", sound, false}, {"load from the menu", set, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        SelectRow(3);
        // Kept in a local because the handle is still needed for the IsWindow check after the
        // window is gone.
        const HWND main = Main();
        // Cleared after the window is reopened and the row selected, so that only paths touched
        // from the command onwards count.
        m_files.touched.clear();
        m_responder.messageBoxes.clear();
        m_responder.fileDialogs.clear();
        m_responder.PlanFileAnswer({c.picked, [main] { DestroyWindow(main); }});
        if (c.byMenu) {
            Choose(5, L'w');
        } else {
            Command(IDC_ASSIGN);
        }
        EXPECT_FALSE(IsWindow(main));
        EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
        EXPECT_TRUE(m_responder.messageBoxes.empty());
        EXPECT_EQ(std::count(m_files.touched.begin(), m_files.touched.end(), c.picked), 0);
    }
}

}  // namespace
