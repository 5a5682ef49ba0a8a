#pragma once

#include <windows.h>

#include "system/SystemOperations.h"
#include "ui/CtrlKeyShortcut.h"
#include "ui/EventList.h"
#include "ui/SoundSystem.h"
#include "ui/WindowsVersion.h"
#include "ui/commands/CommandWindow.h"
#include "ui/resource.h"
#include "win/DialogImpl.h"
#include "win/DialogResizer.h"

class ThemeFacts;

// The program's one window: the three fields, the event list with its source
// box and commands, "Generuj" and "Zamknij".
class MainDialog : public DialogImpl<MainDialog> {
public:
    enum { IDD = IDD_MAIN };

    // The system side of set generation, the source of the Windows version
    // (read anew for every file pick), the facts behind the list's look, the
    // sound calls of a preview and the source of the screen's DPI.
    MainDialog(SystemOperations& system, ReadWindowsVersionFunction readVersion,
               ThemeFacts& themeFacts, SoundSystem& sound,
               ReadScreenDpiFunction readDpi = ReadScreenDpi);

    bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    HWND List() const { return m_window.List(); }
    HFONT Font() const { return m_font; }

private:
    LRESULT OnInitDialog();
    LRESULT OnDestroy();
    // Ends the dialog with result, after asking when work would be lost.
    LRESULT OnClose(INT_PTR result);
    // The list's context menu, for a right-click at a screen point or, with
    // (-1, -1), for the keyboard.
    LRESULT OnContextMenu(HWND from, int x, int y);
    // Delete, a double-click and the focus arriving in the list; true when
    // handled.
    bool OnListNotify(const NMHDR& header);

    void MakeFont();
    void ApplyFont();

    HFONT m_font = nullptr;
    DialogResizer m_resizer;
    CtrlKeyShortcut m_listOfSets;  // Ctrl+O

    SystemOperations& m_system;
    ReadWindowsVersionFunction m_readVersion;
    ThemeFacts& m_themeFacts;
    ReadScreenDpiFunction m_readDpi;
    SoundSystem& m_sound;
    // The state the window shares with its commands (ui/commands).
    CommandWindow m_window;
};
