#include "store/RecoverManagedSets.h"

#include "store/RecoveryMoves.h"
#include "store/SanitizeSetName.h"
#include "text/Paths.h"

namespace {

constexpr char16_t kDeleteRestoredBefore[] = u"Przywrócono zestaw „";
constexpr char16_t kDeleteRestoredAfter[] = u"”, bo jego usuwanie zostało przerwane.";
constexpr char16_t kDeleteFinishedBefore[] = u"Dokończono usuwanie zestawu „";
constexpr char16_t kDeleteFinishedAfter[] = u"”; jest w Koszu.";
constexpr char16_t kRenameRestoredBefore[] = u"Przywrócono zestaw „";
constexpr char16_t kRenameRestoredMiddle[] = u"” pod jego nazwą, bo zmiana nazwy na „";
constexpr char16_t kRenameRestoredAfter[] = u"” została przerwana.";
constexpr char16_t kRenameFinishedBefore[] = u"Dokończono zmianę nazwy zestawu „";
constexpr char16_t kRenameFinishedMiddle[] = u"” na „";
constexpr char16_t kRenameFinishedAfter[] = u"”.";

// What stands under a journal's name; anything but a plain file or nothing
// is named and left alone.
PathKind KindOfJournal(SystemOperations& system, const std::u16string& journal,
                       Recovery& recovery) {
    const PathKind kind = system.KindOf(journal);
    if (kind == PathKind::Folder || kind == PathKind::Link) {
        LeaveAlone(recovery, journal);
    }
    return kind;
}

// Removes a journal whose work has ended; false, naming it, when it stays.
bool EndJournal(SystemOperations& system, const std::u16string& journal, Recovery& recovery) {
    if (system.RemoveFile(journal)) {
        return true;
    }
    LeaveAlone(recovery, journal);
    return false;
}

// Moves a set back from an aside folder under its own names and removes the
// emptied folder. moved tells whether anything was moved.
bool PutBack(SystemOperations& system, const SetPaths& paths, const std::u16string& aside,
             Recovery& recovery, bool& moved) {
    const std::u16string folder = aside + u'\\' + paths.name;
    const std::u16string descriptor = folder + u".xml";
    moved =
        system.KindOf(folder) == PathKind::Folder || system.KindOf(descriptor) == PathKind::File;
    if (!MoveBack(system, folder, PathKind::Folder, paths.folder, recovery) ||
        !MoveBack(system, descriptor, PathKind::File, paths.descriptor, recovery)) {
        return false;
    }
    if (!system.RemoveFolder(aside)) {
        LeaveAlone(recovery, aside);
        return false;
    }
    return true;
}

// The old name a rename journal holds, when it is one a set can have and not
// the new name itself; empty otherwise.
std::u16string CheckedOldName(SystemOperations& system, const SetPaths& paths,
                              const std::u16string& oldName) {
    if (oldName.empty() || SanitizeSetName(oldName, system) != oldName ||
        IsReservedDeviceName(oldName) ||
        system.UpperCase(oldName) == system.UpperCase(paths.name) ||
        !FitsPathLimit(SetPathsFor(paths.programDirectory, oldName))) {
        return {};
    }
    return oldName;
}

}  // namespace

bool RecoverDelete(SystemOperations& system, const SetPaths& paths, Recovery& recovery) {
    const PathKind journal = KindOfJournal(system, paths.deleteJournal, recovery);
    if (journal != PathKind::File) {
        return journal == PathKind::None;
    }
    const int number = ReadJournal(system, paths.deleteJournal);
    if (number == kJournalUnwritten) {
        return EndJournal(system, paths.deleteJournal, recovery);
    }
    if (number <= 0) {
        LeaveAlone(recovery, paths.deleteJournal);
        return false;
    }
    const std::u16string aside = AsideFolder(paths, number);
    const PathKind asideKind = system.KindOf(aside);
    const PathKind descriptor = system.KindOf(paths.descriptor);
    const PathKind folder = system.KindOf(paths.folder);
    // Invariant: a delete cut short is undone, never finished: whatever of the
    // set is in the aside folder goes back under its own names, and nothing
    // is removed but the emptied aside folder and the journal.
    if (asideKind == PathKind::Folder) {
        bool moved = false;
        if (!PutBack(system, paths, aside, recovery, moved) ||
            !EndJournal(system, paths.deleteJournal, recovery)) {
            return false;
        }
        if (moved) {
            recovery.said.push_back(kDeleteRestoredBefore + paths.name + kDeleteRestoredAfter);
        }
        return true;
    }
    if (asideKind == PathKind::None && descriptor == PathKind::File) {
        return EndJournal(system, paths.deleteJournal, recovery);
    }
    if (asideKind == PathKind::None && descriptor == PathKind::None && folder == PathKind::None) {
        if (!EndJournal(system, paths.deleteJournal, recovery)) {
            return false;
        }
        recovery.said.push_back(kDeleteFinishedBefore + paths.name + kDeleteFinishedAfter);
        return true;
    }
    LeaveAlone(recovery, paths.deleteJournal);
    return false;
}

bool RecoverRename(SystemOperations& system, const SetPaths& paths, Recovery& recovery) {
    const PathKind journal = KindOfJournal(system, paths.renameJournal, recovery);
    if (journal != PathKind::File) {
        return journal == PathKind::None;
    }
    std::u16string oldName;
    const int number = ReadRenameJournal(system, paths.renameJournal, oldName);
    if (number == kJournalUnwritten) {
        return EndJournal(system, paths.renameJournal, recovery);
    }
    oldName = CheckedOldName(system, paths, oldName);
    if (number <= 0 || oldName.empty()) {
        LeaveAlone(recovery, paths.renameJournal);
        return false;
    }
    const SetPaths from = SetPathsFor(paths.programDirectory, oldName);
    const std::u16string aside = AsideFolder(from, number);
    const PathKind asideKind = system.KindOf(aside);
    const PathKind staged = system.KindOf(paths.stagingDescriptor);
    if (staged == PathKind::None && system.KindOf(paths.stagingFolder) == PathKind::None &&
        system.KindOf(paths.descriptor) == PathKind::File) {
        // The new set took its name: the old one goes to the Recycle Bin.
        if (asideKind == PathKind::Folder) {
            std::u16string link;
            if (!FindLink(system, aside, link) || !link.empty()) {
                LeaveAlone(recovery, link.empty() ? aside : link);
                return false;
            }
            system.SendToRecycleBin({aside});
            if (system.KindOf(aside) != PathKind::None) {
                recovery.keptAside.push_back(aside);
            }
        } else if (asideKind != PathKind::None) {
            LeaveAlone(recovery, aside);
            return false;
        }
        if (!EndJournal(system, paths.renameJournal, recovery)) {
            return false;
        }
        recovery.said.push_back(kRenameFinishedBefore + oldName + kRenameFinishedMiddle +
                                paths.name + kRenameFinishedAfter);
        return true;
    }
    if (staged != PathKind::File ||
        (asideKind != PathKind::None && asideKind != PathKind::Folder)) {
        LeaveAlone(recovery, paths.renameJournal);
        return false;
    }
    // Invariant: the new name's folder is moved only when it is the staging
    // folder that took it. The rename gives it that name only after the old
    // descriptor went aside, and the new name was free when it began: no
    // staging folder, the new name's folder there, the old descriptor in the
    // aside folder and none under the old name.
    const bool newFolderInPlace =
        system.KindOf(paths.stagingFolder) == PathKind::None &&
        system.KindOf(paths.folder) == PathKind::Folder && asideKind == PathKind::Folder &&
        system.KindOf(aside + u'\\' + oldName + u".xml") == PathKind::File &&
        system.KindOf(from.descriptor) == PathKind::None;
    if (newFolderInPlace &&
        !MoveBack(system, paths.folder, PathKind::Folder, paths.stagingFolder, recovery)) {
        return false;
    }
    bool moved = newFolderInPlace;
    if (asideKind == PathKind::Folder) {
        bool putBack = false;
        if (!PutBack(system, from, aside, recovery, putBack)) {
            return false;
        }
        moved = moved || putBack;
    }
    if (!EndJournal(system, paths.renameJournal, recovery)) {
        return false;
    }
    if (moved) {
        recovery.said.push_back(kRenameRestoredBefore + oldName + kRenameRestoredMiddle +
                                paths.name + kRenameRestoredAfter);
    }
    return true;
}
