#include "ui/commands/LoadCommand.h"

#include <algorithm>

#include "packs/InstallSet.h"
#include "platform/Win32OemCodePage.h"
#include "text/Paths.h"
#include "ui/SoundFilePicker.h"
#include "ui/WorkProgress.h"

namespace {

constexpr char16_t kInstalledBefore[] = u"Zainstalowano zestaw „";
constexpr char16_t kInstalledAfter[] = u"”.";

}  // namespace

void LoadCommand::FromMenu() {
    const std::u16string folder = FolderOf(m_window.System().ProgramPath());
    const std::u16string path =
        m_window.PickFile([&] { return PickSetFile(m_window.Version(), folder); });
    if (path.empty()) {
        return;
    }
    Open(path);
}

void LoadCommand::Open(const std::u16string& path) {
    if (m_window.Unsaved() && !m_window.Ask(kLoadReplacesWork)) {
        return;
    }
    if (IsPackFileName(path)) {
        InstallSetFrom(path);
    } else {
        LoadSetFrom(path);
    }
}

void LoadCommand::LoadSetFrom(const std::u16string& path) {
    const LoadResult result = LoadSet(path, m_window.System());
    // A descriptor in the program's own folder is a set beside the program.
    SystemOperations& system = m_window.System();
    const bool besideProgram =
        system.UpperCase(FolderOf(path)) == system.UpperCase(FolderOf(system.ProgramPath()));
    if (!ShowLoadedSet(result, besideProgram)) {
        return;
    }
    const std::u16string summary = LoadSummary(result.set);
    if (!summary.empty()) {
        m_window.Tell(summary, MessageIcon::Information);
    }
}

void LoadCommand::InstallSetFrom(const std::u16string& pack) {
    // A sound being played may be held open inside the set that the install
    // is about to replace.
    m_window.Preview().Stop();
    DialogWindowOperations window = m_window.Operations();
    const Win32OemCodePage oem;
    InstalledSet installed;
    {
        const ModalScope busy(m_window.Open());
        const ObservedWork work(m_window.System(), m_window.Dialog());
        installed = InstallSet(window, m_window.System(), oem, pack);
    }
    // The window changes only once the set is installed, and then shows it
    // as a load from beside the program does.
    if (!installed.installed ||
        !ShowLoadedSet(LoadSet(installed.descriptor, m_window.System()), true)) {
        return;
    }
    std::u16string text = kInstalledBefore + installed.name + kInstalledAfter;
    if (!installed.notes.empty()) {
        text += u"\n\n" + installed.notes;
    }
    m_window.Tell(text, MessageIcon::Information);
}

bool LoadCommand::ShowLoadedSet(const LoadResult& result, bool besideProgram) {
    if (!result.loaded) {
        m_window.Tell(result.failure, MessageIcon::Error);
        return false;
    }
    m_window.Preview().Stop();  // it played a row of the set being replaced
    const LoadedSet& set = result.set;
    DialogWindowOperations window = m_window.Operations();
    WriteWindowContents(window, {set.name, set.author, set.description, set.rows});
    // The window holds what the file holds: nothing unsaved.
    m_window.MarkSaved(besideProgram);
    const auto filled = std::find_if(set.rows.begin(), set.rows.end(),
                                     [](const std::u16string& value) { return !value.empty(); });
    m_window.FocusRow(filled == set.rows.end() ? 0 : static_cast<int>(filled - set.rows.begin()));
    return true;
}
