/*
 * Runs the dialog that lists the sets in the program's folder and carries out what is chosen
 * there. SetListDialog acts through WindowActions, which ties each action to the main window: it
 * stops the preview before a set is renamed or deleted, and brings the window's contents or saved
 * state in line afterwards. Opening goes another way: the dialog only hands back a name, and
 * LoadCommand reads that set after the dialog is gone.
 */
#include "ui/commands/SetListCommand.h"

#include <atomic>

#include "store/LoadSet.h"
#include "store/ManageSets.h"
#include "store/PublishSet.h"
#include "text/Paths.h"
#include "ui/EventList.h"
#include "ui/SetListDialog.h"
#include "ui/WorkProgress.h"
#include "ui/commands/LoadCommand.h"
#include "ui/commands/PackCommand.h"

namespace {

class WindowActions : public SetListActions {
public:
    explicit WindowActions(CommandWindow& window)
        : m_window(window), m_folder(FolderOf(window.System().ProgramPath())) {}

    bool FindSets(std::vector<std::u16string>& names) override {
        return FindSetNames(m_window.System(), m_folder, names);
    }

    // The flag is atomic and handed on by address, so another thread can set it while the read is
    // going on.
    void ReadSets(const std::vector<std::u16string>& names, std::vector<ListedSet>& sets,
                  const std::atomic<bool>& stop) override {
        ReadListedSets(m_window.System(), m_folder, names, sets, &stop);
    }

    void Pack(HWND owner, const std::u16string& name) override {
        PackListedSet(m_window, owner, name);
    }

    std::u16string Rename(HWND owner, const std::u16string& name,
                          const std::u16string& typed) override {
        const bool shown = Shows(name);
        m_window.Preview().Stop();  // a sound of the set may be held open
        std::u16string renamed;
        {
            DialogWindowOperations operations(owner, nullptr, m_window.Open());
            const ObservedWork work(m_window.System(), owner);
            renamed = RenameSet(operations, m_window.System(), name, typed);
        }
        // An empty name counts as no rename, and the window is then left as it is.
        if (!renamed.empty() && shown) {
            // The window follows its set to the new name, as if read again.
            const LoadResult loaded =
                LoadSet(SetPathsFor(m_folder, renamed).descriptor, m_window.System());
            if (loaded.loaded) {
                DialogWindowOperations window = m_window.Operations();
                const LoadedSet& set = loaded.set;
                WriteWindowContents(window, {set.name, set.author, set.description, set.rows});
                m_window.MarkSaved(true);
            }
        }
        return renamed;
    }

    bool Delete(HWND owner, const std::u16string& name) override {
        const bool shown = Shows(name);
        m_window.Preview().Stop();
        DialogWindowOperations operations(owner, nullptr, m_window.Open());
        if (!DeleteSet(operations, m_window.System(), name)) {
            return false;
        }
        if (shown) {
            // The window still holds the set, which is no longer saved.
            m_window.MarkUnsaved();
        }
        return true;
    }

    void ShowInFolder(HWND, const std::u16string& name) override {
        const SetPaths paths = SetPathsFor(m_folder, name);
        // A set without a folder of its own is shown by its descriptor. Both choices are members
        // of paths, so the reference holds as long as paths does.
        const std::u16string& item = m_window.System().KindOf(paths.folder) == PathKind::Folder
                                         ? paths.folder
                                         : paths.descriptor;
        wchar_t windows[MAX_PATH] = {};
        const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
        // GetWindowsDirectoryW returns 0 on failure and the size it needs when the buffer is too
        // small; in both cases there is no usable path.
        if (length == 0 || length >= MAX_PATH) {
            return;
        }
        const std::u16string program =
            reinterpret_cast<const char16_t*>(windows) + std::u16string(u"\\explorer.exe");
        const std::u16string command = ExplorerSelectCommandLine(program, item);
        if (!command.empty()) {
            m_window.System().StartProgram(program, command);
        }
    }

private:
    // Whether the window shows the set as saved: its name, nothing unsaved.
    bool Shows(const std::u16string& name) {
        // Unsaved edits make this false even when the name matches, so a rename in the list does
        // not overwrite them with what is on disk. The names are compared exactly, case included.
        return !m_window.Unsaved() && m_window.Contents().setName == name;
    }

    CommandWindow& m_window;
    std::u16string m_folder;
};

}  // namespace

void SetListCommand(CommandWindow& window, HFONT font) {
    // Declared outside the block so that the name outlives the dialog: LoadCommand may ask a
    // question, and must run when the list no longer counts as open.
    std::u16string toOpen;
    {
        // The list counts as a box of ours: the window takes no command
        // while it is open.
        const ModalScope open(window.Open());
        // Made before the dialog, and so destroyed after it, because the dialog works through it.
        WindowActions actions(window);
        SetListDialog dialog(actions, font, ReadScreenDpi());
        if (dialog.DoModal(window.Dialog()) != IDOK) {
            return;
        }
        toOpen = dialog.ToOpen();
    }
    LoadCommand(window).Open(
        SetPathsFor(FolderOf(window.System().ProgramPath()), toOpen).descriptor);
}
