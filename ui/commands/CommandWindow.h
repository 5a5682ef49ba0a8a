#pragma once

#include <windows.h>

#include <string>

#include "system/SystemOperations.h"
#include "system/WindowOperations.h"
#include "ui/DialogWindowOperations.h"
#include "ui/RowPreview.h"
#include "ui/WindowContents.h"
#include "ui/WindowsVersion.h"

// The main window as its commands see it, and the state they share with it:
// the dialog and its list (null while the window does not exist), the count
// of boxes of ours that are open, whether the dialog has been told to end,
// the contents as last saved, the preview of a row's sound, the system side
// and the source of the Windows version (read anew for every file pick).
class CommandWindow {
public:
    CommandWindow(const HWND& dialog, SystemOperations& system,
                  ReadWindowsVersionFunction readVersion)
        : m_dialog(dialog), m_system(system), m_readVersion(readVersion) {}

    HWND Dialog() const { return m_dialog; }
    HWND List() const { return m_list; }
    void SetList(HWND list) { m_list = list; }
    int& Open() { return m_open; }
    bool Ending() const { return m_ending; }
    void SetEnding(bool ending) { m_ending = ending; }
    RowPreview& Preview() { return m_preview; }
    SystemOperations& System() const { return m_system; }
    WindowsVersion Version() const { return m_readVersion(); }

    // Set generation's view of the window.
    DialogWindowOperations Operations() { return {m_dialog, m_list, m_open}; }
    WindowContents Contents();
    // Whether the window holds work not saved in a set: anything else than
    // what it held at start or right after the last set saved or loaded.
    bool Unsaved();
    // The window holds a set as saved (or as read): nothing unsaved;
    // besideProgram when that set is the one beside the program.
    void MarkSaved(bool besideProgram);
    // Whether the window shows, unchanged, a set as it lies beside the
    // program: saved there by "Generuj", installed, or read from there.
    bool SavedBesideProgram();
    // What the window holds is no longer saved anywhere (its set was
    // deleted), until the next save or load.
    void MarkUnsaved() { m_forcedUnsaved = true; }
    // Message boxes and questions owned by the window, counted as open while
    // they show.
    void Tell(const std::u16string& text, MessageIcon icon);
    bool Ask(const std::u16string& text);
    // A question whose default answer is "Tak".
    bool AskYesFirst(const std::u16string& text);
    // Runs one of our file dialogs. Gives the picked path, or empty when
    // cancelled or when the window went away while the dialog was open.
    template <typename Picker>
    std::u16string PickFile(Picker picker);
    void SelectRow(int row) const;
    // Puts the focus on the list at row, selected: where a pick, a drop or a
    // load changed a value.
    void FocusRow(int row) const;

private:
    const HWND& m_dialog;
    HWND m_list = nullptr;
    // Message boxes, questions and file dialogs of ours that are open (see
    // ModalScope): while one is, drops, closes and commands are ignored, so
    // that nothing changes behind it.
    int m_open = 0;
    // Set once the dialog has been told to end; a file picked after that is
    // dropped instead of touching a window that is going away.
    bool m_ending = false;
    // The window as it was at start or right after the last set generated
    // without failure or loaded: anything else is work not saved in a set.
    WindowContents m_saved;
    bool m_forcedUnsaved = false;
    bool m_savedBesideProgram = false;  // m_saved is a set beside the program
    SystemOperations& m_system;
    ReadWindowsVersionFunction m_readVersion;
    RowPreview m_preview;  // last: it stops what plays before the rest goes
};

template <typename Picker>
std::u16string CommandWindow::PickFile(Picker picker) {
    const HWND list = m_list;
    std::u16string path;
    {
        const ModalScope open(m_open);
        path = picker();
    }
    // The modern dialog has no owner: the window may have been destroyed
    // while it was open.
    if (m_ending || m_list != list || !IsWindow(list)) {
        return {};
    }
    return path;
}
