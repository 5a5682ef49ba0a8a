#include <gtest/gtest.h>
#include <windows.h>

#include "ui/resource.h"
#include "win/DialogImpl.h"

namespace {

constexpr UINT kPrivateMessage = WM_APP + 1;

// A dialog on the program's template that answers every message of the table
// below with that message's result.
class AnsweringDialog : public DialogImpl<AnsweringDialog> {
public:
    enum { IDD = IDD_MAIN };

    UINT message = 0;
    LRESULT result = 0;

    bool ProcessMessage(UINT seen, WPARAM, LPARAM, LRESULT& answer) {
        if (seen != message) {
            return false;
        }
        answer = result;
        return true;
    }
};

// What a sender gets back from the dialog is the handler's result: for the
// messages the dialog manager reads from the procedure's return value as
// well as for those it reads from DWLP_MSGRESULT.
TEST(DialogResults, ReachTheSenderWhereverTheDialogManagerReadsThem) {
    const struct {
        const char* name;
        UINT message;
        LRESULT result;
    } cases[] = {
        {"WM_CTLCOLORMSGBOX", WM_CTLCOLORMSGBOX, 0x5A50},
        {"WM_CTLCOLOREDIT", WM_CTLCOLOREDIT, 0x5A51},
        {"WM_CTLCOLORLISTBOX", WM_CTLCOLORLISTBOX, 0x5A52},
        {"WM_CTLCOLORBTN", WM_CTLCOLORBTN, 0x5A53},
        {"WM_CTLCOLORDLG", WM_CTLCOLORDLG, 0x5A54},
        {"WM_CTLCOLORSCROLLBAR", WM_CTLCOLORSCROLLBAR, 0x5A55},
        {"WM_CTLCOLORSTATIC", WM_CTLCOLORSTATIC, 0x5A56},
        {"WM_COMPAREITEM", WM_COMPAREITEM, -1},
        {"WM_VKEYTOITEM", WM_VKEYTOITEM, -2},
        {"WM_CHARTOITEM", WM_CHARTOITEM, 5},
        {"WM_QUERYDRAGICON", WM_QUERYDRAGICON, 0x5A57},
        {"private message", kPrivateMessage, 42},
        {"WM_NOTIFY", WM_NOTIFY, 7},
    };
    AnsweringDialog dialog;
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.message = c.message;
        dialog.result = c.result;
        EXPECT_EQ(SendMessageW(dialog.m_hWnd, c.message, 0, 0), c.result);
    }
    DestroyWindow(dialog.m_hWnd);
}

}  // namespace
