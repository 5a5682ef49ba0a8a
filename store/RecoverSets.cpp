#include "store/RecoverSets.h"

#include <algorithm>

#include "store/RecoverManagedSets.h"
#include "store/RecoveryMoves.h"
#include "store/SanitizeSetName.h"
#include "text/Paths.h"

namespace {

constexpr char16_t kFinishedBefore[] = u"Dokończono zapisywanie zestawu „";
constexpr char16_t kFinishedAfter[] = u"”.";
constexpr char16_t kRestoredBefore[] = u"Przywrócono poprzedni zestaw „";
constexpr char16_t kRestoredAfter[] = u"”, bo zapisywanie nowego zostało przerwane.";
constexpr char16_t kKeptAside[] =
    u"Poprzedniego zestawu nie udało się przenieść do Kosza; pozostał w folderze programu jako:";
constexpr char16_t kLeftAlone[] =
    u"Tonvaro nie rozpoznaje zawartości tych plików lub folderów pozostałych po przerwanym "
    u"zapisywaniu zestawu, więc zostawia je bez zmian:";

bool EndsWith(const std::u16string& text, const std::u16string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A new set whose staging was whole when the journal was written: the
// renames are finished, each only once the one before it is done.
void FinishNewSet(SystemOperations& system, const SetPaths& paths, Recovery& recovery) {
    if (!MoveBack(system, paths.stagingFolder, PathKind::Folder, paths.folder, recovery)) {
        return;
    }
    // A descriptor takes the set's name only beside its folder: without it
    // (the staging folder was removed by hand) the set would name sounds
    // that are not there.
    if (system.KindOf(paths.folder) != PathKind::Folder) {
        LeaveAlone(recovery, paths.journal);
        if (system.KindOf(paths.stagingDescriptor) != PathKind::None) {
            LeaveAlone(recovery, paths.stagingDescriptor);
        }
        return;
    }
    if (!MoveBack(system, paths.stagingDescriptor, PathKind::File, paths.descriptor, recovery)) {
        return;
    }
    if (system.KindOf(paths.folder) != PathKind::Folder ||
        system.KindOf(paths.descriptor) != PathKind::File) {
        LeaveAlone(recovery, paths.journal);
        return;
    }
    if (system.RemoveFile(paths.journal)) {
        recovery.finished.push_back(paths.name);
    } else {
        LeaveAlone(recovery, paths.journal);
    }
}

// A replace cut short before the new descriptor took the set's name: the
// new folder goes back to the staging, the old set comes back from the aside
// folder, the journal goes, and then the staging.
void RestoreOldSet(SystemOperations& system, const SetPaths& paths, const std::u16string& aside,
                   Recovery& recovery) {
    const PathKind asideKind = system.KindOf(aside);
    if (asideKind != PathKind::None && asideKind != PathKind::Folder) {
        LeaveAlone(recovery, aside);
        return;
    }
    // Invariant: the set's folder is moved only when it is the new one. It
    // is when the staging folder has taken the set's name, which the
    // publication does only after the old descriptor went aside: the old
    // descriptor in the aside folder and none under the set's name. A
    // staging folder gone without that was removed by someone else, and the
    // set's folder is still the old set's.
    const bool newFolderInPlace =
        system.KindOf(paths.stagingFolder) == PathKind::None && asideKind == PathKind::Folder &&
        system.KindOf(aside + u'\\' + paths.name + u".xml") == PathKind::File &&
        system.KindOf(paths.descriptor) == PathKind::None;
    if (newFolderInPlace &&
        !MoveBack(system, paths.folder, PathKind::Folder, paths.stagingFolder, recovery)) {
        return;
    }
    if (asideKind == PathKind::Folder) {
        const std::u16string oldFolder = aside + u'\\' + paths.name;
        if (!MoveBack(system, oldFolder, PathKind::Folder, paths.folder, recovery) ||
            !MoveBack(system, oldFolder + u".xml", PathKind::File, paths.descriptor, recovery)) {
            return;
        }
        if (!system.RemoveFolder(aside)) {
            LeaveAlone(recovery, aside);
            return;
        }
    }
    // The old set is whole again. Without the journal, what the staging
    // holds is an unpublished run's: cleared now, or at the next start.
    if (!system.RemoveFile(paths.journal)) {
        LeaveAlone(recovery, paths.journal);
        return;
    }
    recovery.restored.push_back(paths.name);
    std::u16string leftOver;
    if (!ClearStaging(system, paths, leftOver)) {
        LeaveAlone(recovery, leftOver);
    }
}

// A replace whose new set took the set's name: the old set in the aside
// folder goes to the Recycle Bin.
void FinishReplace(SystemOperations& system, const SetPaths& paths, const std::u16string& aside,
                   Recovery& recovery) {
    if (system.KindOf(paths.descriptor) != PathKind::File ||
        system.KindOf(paths.stagingFolder) != PathKind::None) {
        LeaveAlone(recovery, paths.journal);
        return;
    }
    switch (system.KindOf(aside)) {
        case PathKind::None:
            break;
        case PathKind::Folder: {
            std::u16string link;
            if (!FindLink(system, aside, link) || !link.empty()) {
                LeaveAlone(recovery, link.empty() ? aside : link);
                return;
            }
            system.SendToRecycleBin({aside});
            if (system.KindOf(aside) != PathKind::None) {
                recovery.keptAside.push_back(aside);
            }
            break;
        }
        case PathKind::File:
        case PathKind::Link:
            LeaveAlone(recovery, aside);
            return;
    }
    if (system.RemoveFile(paths.journal)) {
        recovery.finished.push_back(paths.name);
    } else {
        LeaveAlone(recovery, paths.journal);
    }
}

// The set name a name beside the program belongs to, when it is one of our
// journal or staging names; empty otherwise.
std::u16string SetNameOf(SystemOperations& system, const std::u16string& entry) {
    std::u16string name;
    const std::u16string stagingDescriptorSuffix = u".xml" + std::u16string(kStagingSuffix);
    for (const std::u16string& suffix :
         {std::u16string(kJournalSuffix), std::u16string(kDeleteJournalSuffix),
          std::u16string(kRenameJournalSuffix), stagingDescriptorSuffix,
          std::u16string(kStagingSuffix)}) {
        if (EndsWith(entry, suffix)) {
            name = entry.substr(0, entry.size() - suffix.size());
            break;
        }
    }
    // Only a name "Generuj" could have used: any other is not ours.
    if (name.empty() || SanitizeSetName(name, system) != name || IsReservedDeviceName(name)) {
        return {};
    }
    return name;
}

}  // namespace

void RecoverSet(SystemOperations& system, const SetPaths& paths, Recovery& recovery) {
    // A delete or a rename of this name cut short comes first: a rename's
    // staging is the new name's, and must not go before the rename is undone.
    if (!RecoverDelete(system, paths, recovery) || !RecoverRename(system, paths, recovery)) {
        return;
    }
    switch (system.KindOf(paths.journal)) {
        case PathKind::None: {
            // No journal: a run that stopped before its staging was whole.
            // Nothing of it was ever published; the staging goes.
            std::u16string leftOver;
            if (!ClearStaging(system, paths, leftOver)) {
                LeaveAlone(recovery, leftOver);
            }
            return;
        }
        case PathKind::File:
            break;
        case PathKind::Folder:
        case PathKind::Link:
            LeaveAlone(recovery, paths.journal);
            return;
    }
    const int aside = ReadJournal(system, paths.journal);
    if (aside == kJournalUnwritten) {
        // Nothing was renamed: as a run that stopped before its journal.
        std::u16string leftOver;
        if (!ClearStaging(system, paths, leftOver)) {
            LeaveAlone(recovery, leftOver);
        } else if (!system.RemoveFile(paths.journal)) {
            LeaveAlone(recovery, paths.journal);
        }
    } else if (aside == kJournalForeign) {
        LeaveAlone(recovery, paths.journal);
    } else if (aside == 0) {
        FinishNewSet(system, paths, recovery);
    } else if (system.KindOf(paths.stagingDescriptor) != PathKind::None) {
        RestoreOldSet(system, paths, AsideFolder(paths, aside), recovery);
    } else {
        FinishReplace(system, paths, AsideFolder(paths, aside), recovery);
    }
}

Recovery RecoverSets(SystemOperations& system, const std::u16string& programDirectory) {
    Recovery recovery;
    // The folder without its last backslash, unless that is a drive's root.
    std::u16string folder = programDirectory.empty() ? u"." : programDirectory;
    if (folder.size() > 1 && folder.back() == u'\\' && folder[folder.size() - 2] != u':') {
        folder.pop_back();
    }
    std::vector<FolderEntry> entries;
    if (!system.FolderEntries(folder, entries)) {
        return recovery;
    }
    std::vector<std::u16string> names;
    for (const FolderEntry& entry : entries) {
        const std::u16string name = SetNameOf(system, entry.name);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    for (const std::u16string& name : names) {
        RecoverSet(system, SetPathsFor(programDirectory, name), recovery);
    }
    return recovery;
}

std::u16string RecoveryReport(const Recovery& recovery) {
    std::u16string text;
    const auto add = [&text](const std::u16string& part) {
        text += (text.empty() ? u"" : u"\n\n") + part;
    };
    for (const std::u16string& name : recovery.finished) {
        add(kFinishedBefore + name + kFinishedAfter);
    }
    for (const std::u16string& name : recovery.restored) {
        add(kRestoredBefore + name + kRestoredAfter);
    }
    for (const std::u16string& sentence : recovery.said) {
        add(sentence);
    }
    if (!recovery.keptAside.empty()) {
        add(KeptAsideReport(recovery.keptAside));
    }
    return text;
}

std::u16string Lines(const std::u16string& heading, const std::vector<std::u16string>& lines) {
    std::u16string text = heading;
    for (const std::u16string& line : lines) {
        text += u'\n' + line;
    }
    return text;
}

std::u16string KeptAsideReport(const std::vector<std::u16string>& paths) {
    return Lines(kKeptAside, paths);
}

std::u16string LeftAloneReport(const std::vector<std::u16string>& paths) {
    return paths.empty() ? std::u16string() : Lines(kLeftAlone, paths);
}
