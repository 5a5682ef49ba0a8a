#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "tests/ui/PopupResponder.h"
#include "tests/ui/RecordingSound.h"
#include "ui/ExplorerStyle.h"
#include "ui/MainDialog.h"

// The real main dialog from the real resources, shown modeless, with the
// program placed in a temporary folder and the Windows version under the
// test's control.
class MainDialogFixture : public testing::Test {
protected:
    // With realSound the window plays through the real sound calls, else
    // they are recorded in m_sound.
    explicit MainDialogFixture(bool realSound = false);
    ~MainDialogFixture() override;

    static WindowsVersion Version() { return s_version; }

    HWND Main() const { return m_dialog.m_hWnd; }
    HWND Item(int id) const { return GetDlgItem(Main(), id); }
    HWND List() const { return Item(IDC_EVENTS); }

    void Command(int id) {
        SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(id)));
    }
    void SelectRow(int row);
    void SetSource(int position) { SendMessageW(Item(IDC_SOURCE), CB_SETCURSEL, position, 0); }
    std::u16string Cell(int row, int column) const;
    void SetCell(int row, const std::u16string& text);
    // Closes the window and opens it again, as a new start of the program.
    void Reopen();
    // Dispatches this thread's messages for a while, as a message loop would.
    static void Pump(DWORD milliseconds);
    // The middle of a row, in the list's client coordinates.
    POINT RowMiddle(int row) const;
    // Right-click on a row as a mouse does, once the window has handled
    // what came before: the pointer there, the button down and up on the
    // list.
    void RightClick(int row);
    // Chooses an item of the list's context menu by its mnemonic.
    void Choose(int row, wchar_t mnemonic) {
        m_responder.PlanMenuKey(mnemonic);
        RightClick(row);
    }
    // Posts a drop of files as the system does, at a point in the dialog's
    // client area, and lets the window handle it.
    void DropAt(POINT dialogPoint, const std::vector<std::u16string>& paths);
    void DropOnRow(int row, const std::vector<std::u16string>& paths);
    // Makes the window tall enough for space below the last row; gives the
    // list's client rectangle.
    RECT MakeRoomBelowTheRows();
    // A control's rectangle in the dialog's client coordinates.
    RECT ClientRect(HWND control) const;

    void ExpectOneMessageBox(const std::u16string& text, const std::u16string& caption, bool error);

    static WindowsVersion s_version;

    TempFolder m_temp;
    std::u16string m_apps;
    TestSystem m_system;
    // What the window's system side does, failing on demand and recording
    // every path it is handed.
    FailingSystem m_files{m_system};
    SystemThemeFacts m_themeFacts;
    RecordingSound m_sound;
    Win32SoundSystem m_realSound;
    MainDialog m_dialog;
    PopupResponder m_responder;
};

HDROP MakeDrop(POINT point, const std::vector<std::u16string>& paths);
