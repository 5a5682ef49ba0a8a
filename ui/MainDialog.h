#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>

#include "store/LoadSet.h"
#include "system/SystemOperations.h"
#include "system/WindowOperations.h"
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
    // Message boxes and questions owned by the window, counted as open while
    // they show.
    void Tell(const std::u16string& text, MessageIcon icon);
    bool Ask(const std::u16string& text);
    // Runs one of our file dialogs. Gives the picked path, or empty when
    // cancelled or when the window went away while the dialog was open.
    template <typename Picker>
    std::u16string PickFile(Picker picker);
    // Sets a row's value; a preview of that row stops when the value changes.
    void SetRow(int row, const std::u16string& value);
    LRESULT AssignToSelected();
    // Gives a row the source box's choice: a placeholder, or a sound file
    // the user picks for it.
    void AssignToRow(int row);
    LRESULT ClearSelected();
    LRESULT GenerateSet();
    // Finishes or undoes what an interrupted save left beside the program,
    // and says what it did.
    void RecoverInterruptedSaves();
    // The list's context menu, for a right-click at a screen point or, with
    // (-1, -1), for the keyboard.
    LRESULT OnContextMenu(HWND from, int x, int y);
    // Delete, a double-click and the focus arriving in the list; true when
    // handled.
    bool OnListNotify(const NMHDR& header);
    void Preview(int row);
    LRESULT OnDropFiles(HDROP drop);
    // Reads a set descriptor into the window, or installs the set a pack
    // holds and reads that, after asking when that would replace unsaved
    // work: from the menu the file is picked first.
    void LoadSetFromMenu();
    void LoadSetFrom(const std::u16string& path);
    void InstallSetFrom(const std::u16string& pack);
    // Puts a set read from a descriptor into the window; false, after telling
    // why, when it could not be read.
    bool ShowLoadedSet(const LoadResult& result);
    bool MayReplaceWork();
    // Packs the set named in the window, as saved beside the program, into
    // a ZIP file the user picks.
    void PackSetFromMenu();
    void SelectRow(int row);
    // Puts the focus on the list at row, selected: where a pick, a drop or a
    // load changed a value.
    void FocusRow(int row);

    void MakeFont();
    void ApplyFont();

    HWND m_list = nullptr;
    HFONT m_font = nullptr;
    DialogResizer m_resizer;
    // Set once the dialog has been told to end; a file picked after that is
    // dropped instead of touching a window that is going away.
    bool m_ending = false;
    // Message boxes, questions and file dialogs of ours that are open: while
    // one is, drops, closes and commands are ignored, so that nothing changes
    // behind it.
    int m_open = 0;
    int m_previewRow = -1;  // the row whose value the preview plays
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
