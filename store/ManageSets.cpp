#include "store/ManageSets.h"

#include "store/LoadSet.h"
#include "store/PublishSet.h"
#include "store/SaveSet.h"
#include "system/SavingLock.h"
#include "text/Paths.h"

namespace {

constexpr char16_t kCaption[] = u"Tonvaro";
constexpr char16_t kDeleteBefore[] = u"Usunąć zestaw „";
constexpr char16_t kDeleteAfter[] = u"”? Trafi do Kosza, skąd można go przywrócić.";
constexpr char16_t kNotDeleted[] = u"Zestaw nie został usunięty.";
constexpr char16_t kJournalFailed[] = u"Nie udało się zapisać pliku:\n";
constexpr char16_t kNotPutBack[] =
    u"Zestawu nie udało się przywrócić na miejsce; jest w folderze programu w folderze:\n";

// Whether the set stands whole under its names; if not, the user hears why,
// followed by the line that says what did not happen.
bool IsWholeSet(WindowOperations& window, SystemOperations& system, const SetPaths& paths,
                const char16_t* notDone) {
    const SetFound found = ExamineSet(system, paths);
    if (found.state == SetOnDisk::Set) {
        return true;
    }
    window.ShowMessage(ListedSetProblem(found, paths) + u"\n\n" + notDone, kErrorCaption,
                       MessageIcon::Error);
    return false;
}

// RecycleSet under the lock already held, telling the user what failed.
bool Recycle(WindowOperations& window, SystemOperations& system, const SetPaths& paths,
             const char16_t* notDone) {
    if (!IsWholeSet(window, system, paths, notDone)) {
        return false;
    }
    const RecycleResult recycled = RecycleSet(system, paths);
    if (recycled.Recycled()) {
        return true;
    }
    std::u16string text = NotRecycledMessage(paths.name);
    if (recycled.failed == PublishStep::Journal) {
        text += u"\n\n" + (kJournalFailed + paths.deleteJournal);
    }
    if (!recycled.restored) {
        text += u"\n\n" + (kNotPutBack + recycled.keptAside);
    } else {
        text += u"\n\n";
        text += notDone;
    }
    window.ShowMessage(text, kErrorCaption, MessageIcon::Error);
    return false;
}

}  // namespace

bool DeleteSet(WindowOperations& window, SystemOperations& system, const std::u16string& name) {
    const std::u16string programDirectory = FolderOf(system.ProgramPath());
    const SetPaths paths = SetPathsFor(programDirectory, name);
    // What is no set is refused before the question, which then never
    // offers what cannot be done.
    if (!IsWholeSet(window, system, paths, kNotDeleted) ||
        !window.AskYesNo(kDeleteBefore + name + kDeleteAfter, kCaption)) {
        return false;
    }
    const SavingLock lock(system, programDirectory);
    if (!lock.Held()) {
        window.ShowMessage(std::u16string(kAnotherWindowSaves) + u"\n\n" + kNotDeleted,
                           kErrorCaption, MessageIcon::Error);
        return false;
    }
    // Examined again under the lock: it may have changed during the question.
    return Recycle(window, system, paths, kNotDeleted);
}

std::u16string RenameSet(WindowOperations& window, SystemOperations& system,
                         const std::u16string& oldName, const std::u16string& rawNewName) {
    const std::u16string name = CheckedSetName(window, system, rawNewName);
    if (name.empty() || name == oldName) {
        return {};
    }
    const std::u16string programDirectory = FolderOf(system.ProgramPath());
    const SetPaths oldPaths = SetPathsFor(programDirectory, oldName);
    const SetPaths newPaths = SetPathsFor(programDirectory, name);
    if (!IsWholeSet(window, system, oldPaths, kNotRenamed)) {
        return {};
    }
    // Another set's names, or anything else standing there, are never
    // replaced by a rename.
    const SetFound taken = ExamineSet(system, newPaths);
    if (taken.state != SetOnDisk::None) {
        const std::u16string problem =
            taken.state == SetOnDisk::Set ? NameTakenMessage(name) : SetProblem(taken, newPaths);
        window.ShowMessage(problem, kErrorCaption, MessageIcon::Error);
        return {};
    }
    const LoadResult old = LoadSet(oldPaths.descriptor, system);
    if (!old.loaded) {
        window.ShowMessage(old.failure + u"\n\n" + kNotRenamed, kErrorCaption, MessageIcon::Error);
        return {};
    }
    FileSoundSource sounds(system);
    SetToSave renamed{name, old.set.author, old.set.description, old.set.rows};
    renamed.renameFrom = oldName;
    return SaveSet(window, system, renamed, sounds).saved ? name : std::u16string();
}
