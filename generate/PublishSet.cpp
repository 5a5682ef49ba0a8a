/*
 * Moves a finished set from its staging names to its own names by renames that refuse an existing
 * target, so no step overwrites anything. SetPathsFor derives the four names the other functions
 * take. ClearStaging empties the staging names before a set is built, DiscardStaging after one is
 * given up, and PublishNewSet or ReplaceSet follows a finished staging. Both publishers log each
 * successful rename in a list, which Undo plays backwards when a later rename fails.
 */
#include "generate/PublishSet.h"

#include <string>

#include "generate/DecimalText.h"

namespace {

// Appended after the whole name, extension included: for a set called bell the staged descriptor
// is bell.xml.tonvaro-nowy, which no longer ends in .xml.
constexpr char16_t kStagingSuffix[] = u".tonvaro-nowy";
constexpr char16_t kAsideSuffix[] = u".tonvaro-stary";
// How many numbered aside names are tried when earlier ones are taken (by
// an old set that a replace cut short left there).
constexpr int kMaxAsideNames = 100;

// A rename done, so that it can be undone.
struct Rename {
    std::u16string from;
    std::u16string to;
};

// Renames path to the first free aside name; false when none could be used.
bool RenameAside(SystemOperations& system, const std::u16string& path, std::vector<Rename>& done) {
    for (int number = 1; number <= kMaxAsideNames; ++number) {
        // The first try carries no number and the second carries 2: bell.tonvaro-stary, then
        // bell.tonvaro-stary2, up to bell.tonvaro-stary100.
        const std::u16string aside =
            path + kAsideSuffix + (number == 1 ? u"" : DecimalText(number));
        if (system.KindOf(aside) != PathKind::None) {
            continue;
        }
        // A failed rename ends the search at once; only a taken name leads on to the next number.
        if (!system.RenameNoReplace(path, aside)) {
            return false;
        }
        done.push_back({path, aside});
        return true;
    }
    return false;
}

bool RenameInto(SystemOperations& system, const std::u16string& from, const std::u16string& to,
                std::vector<Rename>& done) {
    if (!system.RenameNoReplace(from, to)) {
        return false;
    }
    done.push_back({from, to});
    return true;
}

// Undoes renames, the last first. False when one of them could not be undone.
bool Undo(SystemOperations& system, std::vector<Rename>& done) {
    bool undone = true;
    while (!done.empty()) {
        const Rename rename = done.back();
        done.pop_back();
        // The rename stands before && so that it runs even after an earlier one failed; with the
        // operands swapped, the first failure would leave all remaining renames in place.
        undone = system.RenameNoReplace(rename.to, rename.from) && undone;
    }
    return undone;
}

}  // namespace

SetPaths SetPathsFor(const std::u16string& programDirectory, const std::u16string& name) {
    SetPaths paths;
    // The two parts are joined without a separator, so programDirectory must already end in a
    // backslash.
    paths.folder = programDirectory + name;
    paths.descriptor = paths.folder + u".xml";
    paths.stagingFolder = paths.folder + kStagingSuffix;
    paths.stagingDescriptor = paths.descriptor + kStagingSuffix;
    return paths;
}

bool ClearStaging(SystemOperations& system, const SetPaths& paths) {
    switch (system.KindOf(paths.stagingFolder)) {
        case PathKind::None:
            break;
        case PathKind::File:
            return false;
        case PathKind::Folder: {
            std::vector<std::u16string> names;
            if (!system.FolderFileNames(paths.stagingFolder, names)) {
                return false;
            }
            for (const std::u16string& name : names) {
                // A single failure is ignored here: a file that stays keeps the folder from being
                // removed, and RemoveFolder below then reports it.
                system.RemoveFile(paths.stagingFolder + u'\\' + name);
            }
            if (!system.RemoveFolder(paths.stagingFolder)) {
                return false;
            }
            break;
        }
    }
    switch (system.KindOf(paths.stagingDescriptor)) {
        case PathKind::None:
            return true;
        case PathKind::File:
            return system.RemoveFile(paths.stagingDescriptor);
        case PathKind::Folder:
            break;
    }
    return false;
}

void DiscardStaging(SystemOperations& system, const SetPaths& paths,
                    const std::vector<std::u16string>& files) {
    for (const std::u16string& file : files) {
        system.RemoveFile(paths.stagingFolder + u'\\' + file);
    }
    // A file that is not in the list stays, and the folder with it, since a folder must be empty
    // to be removed.
    system.RemoveFolder(paths.stagingFolder);
    if (system.KindOf(paths.stagingDescriptor) == PathKind::File) {
        system.RemoveFile(paths.stagingDescriptor);
    }
}

PublishResult PublishNewSet(SystemOperations& system, const SetPaths& paths) {
    PublishResult result;
    std::vector<Rename> done;
    if (!RenameInto(system, paths.stagingFolder, paths.folder, done)) {
        result.failed = PublishStep::Folder;
    } else if (!RenameInto(system, paths.stagingDescriptor, paths.descriptor, done)) {
        result.failed = PublishStep::Descriptor;
        Undo(system, done);
    }
    return result;
}

PublishResult ReplaceSet(SystemOperations& system, const SetPaths& paths) {
    PublishResult result;
    std::vector<Rename> done;
    // Only a folder under the folder's name and a file under the descriptor's name count as the
    // old set. Anything else there is not moved, and the new set's rename onto it fails.
    const bool oldFolder = system.KindOf(paths.folder) == PathKind::Folder;
    const bool oldDescriptor = system.KindOf(paths.descriptor) == PathKind::File;
    if (oldFolder && !RenameAside(system, paths.folder, done)) {
        result.failed = PublishStep::OldFolder;
    } else if (oldDescriptor && !RenameAside(system, paths.descriptor, done)) {
        result.failed = PublishStep::OldDescriptor;
    }
    // Taken before the new set's renames are added, so the entries below this index are the old
    // parts: with an old folder and an old descriptor, the first 2 of 4.
    const size_t aside = done.size();
    if (result.failed == PublishStep::Done) {
        if (!RenameInto(system, paths.stagingFolder, paths.folder, done)) {
            result.failed = PublishStep::Folder;
        } else if (!RenameInto(system, paths.stagingDescriptor, paths.descriptor, done)) {
            result.failed = PublishStep::Descriptor;
        }
    }
    // Copied out first because Undo empties done.
    std::vector<std::u16string> asideNames;
    for (size_t i = 0; i < aside; ++i) {
        asideNames.push_back(done[i].to);
    }
    if (result.failed != PublishStep::Done) {
        result.restored = Undo(system, done);
    } else if (!asideNames.empty()) {
        system.SendToRecycleBin(asideNames);
    }
    for (const std::u16string& name : asideNames) {
        // The disk decides, not the results of the calls above: after a full undo the aside names
        // are gone and nothing is listed.
        if (system.KindOf(name) != PathKind::None) {
            result.keptAside.push_back(name);
        }
    }
    return result;
}
