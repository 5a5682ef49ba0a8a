#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>

#include "generate/Operations.h"
#include "ui/EventList.h"
#include "ui/SoundPreview.h"
#include "ui/WindowContents.h"
#include "ui/WindowsVersion.h"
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

    HWND List() const { return m_list; }
    HFONT Font() const { return m_font; }

private:
    LRESULT OnInitDialog();
    LRESULT OnDestroy();
    // Ends the dialog with result, after asking when work would be lost.
    LRESULT OnClose(INT_PTR result);
    WindowContents Contents();
    bool HasUnsavedWork();
    LRESULT AssignToSelected();
    LRESULT ClearSelected();
    LRESULT GenerateSet();
    // The list's context menu, for a right-click at a screen point or, with
    // (-1, -1), for the keyboard.
    LRESULT OnContextMenu(HWND from, int x, int y);
    void Preview(int row);
    LRESULT OnDropFiles(HDROP drop);
    // Reads a set descriptor into the window, after asking when that would
    // replace unsaved work. The path comes from pick when it is given.
    void LoadSetFromMenu();
    void LoadSetFrom(const std::u16string& path);
    bool MayReplaceWork();
    void SelectRow(int row);

    void MakeFont();
    void ApplyFont();

    HWND m_list = nullptr;
    HFONT m_font = nullptr;
    DialogResizer m_resizer;
    // Set once the dialog has been told to end; a file picked after that is
    // dropped instead of touching a window that is going away.
    bool m_ending = false;
    bool m_asking = false;  // the question before closing is open
    // The window as it was at start or right after the last set generated
    // without failure: anything else is work not saved in a set.
    WindowContents m_saved;

    SystemOperations& m_system;
    ReadWindowsVersionFunction m_readVersion;
    ThemeFacts& m_themeFacts;
    ReadScreenDpiFunction m_readDpi;
    SoundSystem& m_sound;
    std::optional<SoundPreview> m_preview;  // while the window exists
};
