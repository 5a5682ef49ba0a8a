#include "store/PublishSet.h"

#include <string>

#include "store/LoadSet.h"
#include "text/DecimalText.h"
#include "xml/Utf8.h"
#include "xml/Utf8Decode.h"

namespace {

constexpr char16_t kAsideBefore[] = u" (poprzedni zestaw";

// Windows' path limit: a file's path has at most MAX_PATH - 1 code units, a
// folder's 12 fewer (room for a short name inside it).
constexpr size_t kMaxFilePath = 259;
constexpr size_t kMaxFolderPath = 247;
// How deep a folder to be moved or recycled is searched for links.
constexpr int kMaxLinkDepth = 32;

// A rename done, so that it can be undone.
struct Rename {
    std::u16string from;
    std::u16string to;
};

// A stop the user asked for before a rename counts as that rename failing:
// what was done is undone, as after any failure.
bool RenameInto(SystemOperations& system, const std::u16string& from, const std::u16string& to,
                std::vector<Rename>& done) {
    if (system.WorkStopped() || !system.RenameNoReplace(from, to)) {
        return false;
    }
    done.push_back({from, to});
    return true;
}

// Undoes renames, the last first. False when one of them could not be
// undone; the ones before it are then left as they are.
// Invariant: what stands on disk is always the publication's renames done up
// to some step, never a mix; recovery tells the step from that alone.
bool Undo(SystemOperations& system, std::vector<Rename>& done) {
    while (!done.empty()) {
        if (!system.RenameNoReplace(done.back().to, done.back().from)) {
            return false;
        }
        done.pop_back();
    }
    return true;
}

// Removes a journal once its publication has ended; a journal that stays is
// named to the user.
void EndJournal(SystemOperations& system, const std::u16string& journal, PublishResult& result) {
    if (!system.RemoveFile(journal)) {
        result.journalKept = journal;
    }
}

// A journal says, from its first byte on disk, what the renames that follow
// it are about: its text is on the disk before the first of them.
bool WriteJournal(SystemOperations& system, const std::u16string& journal,
                  const std::string& text) {
    const auto file = system.CreateOutputFile(journal);
    if (!file) {
        return false;
    }
    const bool written = system.WriteBytes(*file, text);
    const bool closed = system.CloseOutputFile(*file);
    if (written && closed && system.FlushFile(journal)) {
        return true;
    }
    system.RemoveFile(journal);
    return false;
}

std::string AsideNumberText(int number) {
    return ToUtf8(DecimalText(number));
}

// A journal holds a decimal number and at most a set's name besides.
constexpr std::uint64_t kMaxJournalBytes = 8;
constexpr std::uint64_t kMaxRenameJournalBytes = 4 + 3 * kMaxFilePath;

// The aside number at the start of a journal's text, up to its end or the
// space that follows it.
int ParseAsideNumber(const std::string& text) {
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) {
        return kJournalForeign;
    }
    int number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return kJournalForeign;
        }
        number = number * 10 + (digit - '0');
    }
    return number <= kMaxAsideNumber ? number : kJournalForeign;
}

// A journal's bytes: kJournalUnwritten or kJournalForeign when they say
// nothing of ours, else 0 with the text.
int ReadJournalText(SystemOperations& system, const std::u16string& path, std::uint64_t limit,
                    std::string& text) {
    if (system.KindOf(path) != PathKind::File ||
        system.ReadInputFile(path, limit, text) != FileRead::Read) {
        return kJournalForeign;
    }
    if (text.find_first_not_of('\0') == std::string::npos) {
        return kJournalUnwritten;
    }
    return 0;
}

bool FindLinkWithin(SystemOperations& system, const std::u16string& path, std::u16string& link,
                    int depth) {
    switch (system.KindOf(path)) {
        case PathKind::None:
        case PathKind::File:
            return true;
        case PathKind::Link:
            link = path;
            return true;
        case PathKind::Folder:
            break;
    }
    std::vector<FolderEntry> entries;
    if (depth > kMaxLinkDepth || !system.FolderEntries(path, entries)) {
        return false;
    }
    for (const FolderEntry& entry : entries) {
        const std::u16string inner = path + u'\\' + entry.name;
        if (entry.kind == PathKind::Link) {
            link = inner;
            return true;
        }
        if (entry.kind == PathKind::Folder) {
            if (!FindLinkWithin(system, inner, link, depth + 1)) {
                return false;
            }
            if (!link.empty()) {
                return true;
            }
        }
    }
    return true;
}

}  // namespace

SetPaths SetPathsFor(const std::u16string& programDirectory, const std::u16string& name) {
    SetPaths paths;
    paths.programDirectory = programDirectory;
    paths.name = name;
    paths.folder = programDirectory + name;
    paths.descriptor = paths.folder + u".xml";
    paths.stagingFolder = paths.folder + kStagingSuffix;
    paths.stagingDescriptor = paths.descriptor + kStagingSuffix;
    paths.journal = paths.folder + kJournalSuffix;
    paths.deleteJournal = paths.folder + kDeleteJournalSuffix;
    paths.renameJournal = paths.folder + kRenameJournalSuffix;
    return paths;
}

std::u16string AsideFolder(const SetPaths& paths, int number) {
    return paths.folder + kAsideBefore + (number == 1 ? u"" : u" " + DecimalText(number)) + u")";
}

bool FitsPathLimit(const SetPaths& paths) {
    const std::u16string aside = AsideFolder(paths, kMaxAsideNumber);
    const std::u16string asideDescriptor = aside + u'\\' + paths.name + u".xml";
    for (const std::u16string* folder : {&paths.folder, &paths.stagingFolder, &aside}) {
        if (folder->size() > kMaxFolderPath) {
            return false;
        }
    }
    for (const std::u16string* file :
         {&paths.descriptor, &paths.stagingDescriptor, &paths.journal, &paths.deleteJournal,
          &paths.renameJournal, &asideDescriptor}) {
        if (file->size() > kMaxFilePath) {
            return false;
        }
    }
    return (aside + u'\\' + paths.name).size() <= kMaxFolderPath;
}

bool FindLink(SystemOperations& system, const std::u16string& path, std::u16string& link) {
    link.clear();
    return FindLinkWithin(system, path, link, 0);
}

SetFound ExamineSet(SystemOperations& system, const SetPaths& paths) {
    SetFound found;
    const PathKind folder = system.KindOf(paths.folder);
    const PathKind descriptor = system.KindOf(paths.descriptor);
    if (folder == PathKind::None && descriptor == PathKind::None) {
        return found;
    }
    for (const std::u16string* path : {&paths.folder, &paths.descriptor}) {
        if (system.KindOf(*path) == PathKind::Link) {
            return {SetOnDisk::HasLink, *path};
        }
    }
    found.state = SetOnDisk::NotASet;
    if (descriptor != PathKind::File || folder == PathKind::File) {
        return found;
    }
    std::string bytes;
    if (system.ReadInputFile(paths.descriptor, kMaxDescriptorBytes, bytes) == FileRead::Failed) {
        found.state = SetOnDisk::Busy;
        return found;
    }
    // Only a set is ever replaced: what the user keeps under these names for
    // anything else is never moved or recycled.
    if (!LoadSet(paths.descriptor, system).loaded) {
        return found;
    }
    std::u16string link;
    if (folder == PathKind::Folder && !FindLink(system, paths.folder, link)) {
        return found;
    }
    if (!link.empty()) {
        return {SetOnDisk::HasLink, link};
    }
    found.state = SetOnDisk::Set;
    return found;
}

bool HoldsPlainFilesOnly(SystemOperations& system, const std::u16string& folder,
                         std::vector<std::u16string>& files) {
    std::vector<FolderEntry> entries;
    if (!system.FolderEntries(folder, entries)) {
        return false;
    }
    for (const FolderEntry& entry : entries) {
        if (entry.kind != PathKind::File) {
            return false;
        }
        files.push_back(entry.name);
    }
    return true;
}

bool ClearStaging(SystemOperations& system, const SetPaths& paths, std::u16string& leftOver) {
    leftOver.clear();
    // Only what a run of ours leaves there is removed: a plain folder of
    // plain files, and a plain file. Anything else is never looked into.
    switch (system.KindOf(paths.stagingFolder)) {
        case PathKind::None:
            break;
        case PathKind::Folder: {
            std::vector<std::u16string> files;
            if (!HoldsPlainFilesOnly(system, paths.stagingFolder, files)) {
                leftOver = paths.stagingFolder;
                return false;
            }
            for (const std::u16string& file : files) {
                system.RemoveFile(paths.stagingFolder + u'\\' + file);
            }
            if (!system.RemoveFolder(paths.stagingFolder)) {
                leftOver = paths.stagingFolder;
                return false;
            }
            break;
        }
        case PathKind::File:
        case PathKind::Link:
            leftOver = paths.stagingFolder;
            return false;
    }
    switch (system.KindOf(paths.stagingDescriptor)) {
        case PathKind::None:
            return true;
        case PathKind::File:
            if (system.RemoveFile(paths.stagingDescriptor)) {
                return true;
            }
            break;
        case PathKind::Folder:
        case PathKind::Link:
            break;
    }
    leftOver = paths.stagingDescriptor;
    return false;
}

PublishResult PublishNewSet(SystemOperations& system, const SetPaths& paths) {
    PublishResult result;
    if (!WriteJournal(system, paths.journal, AsideNumberText(0))) {
        result.failed = PublishStep::Journal;
        return result;
    }
    // From here on the journal tells a restart to finish this publication.
    std::vector<Rename> done;
    if (!RenameInto(system, paths.stagingFolder, paths.folder, done)) {
        result.failed = PublishStep::Folder;
    } else if (!RenameInto(system, paths.stagingDescriptor, paths.descriptor, done)) {
        result.failed = PublishStep::Descriptor;
        result.restored = Undo(system, done);
    }
    // A folder that could not go back to its staging name keeps the journal,
    // so that the next start finishes the set instead of leaving a folder
    // without its descriptor.
    if (result.restored) {
        EndJournal(system, paths.journal, result);
    }
    return result;
}

namespace {

// The first aside number whose folder does not exist; 0 when all are taken.
int FreeAsideNumber(SystemOperations& system, const SetPaths& paths) {
    for (int number = 1; number <= kMaxAsideNumber; ++number) {
        if (system.KindOf(AsideFolder(paths, number)) == PathKind::None) {
            return number;
        }
    }
    return 0;
}

}  // namespace

PublishResult ReplaceSet(SystemOperations& system, const SetPaths& paths) {
    PublishResult result;
    const int number = FreeAsideNumber(system, paths);
    if (number == 0) {
        result.failed = PublishStep::Aside;
        return result;
    }
    const std::u16string aside = AsideFolder(paths, number);
    if (!WriteJournal(system, paths.journal, AsideNumberText(number))) {
        result.failed = PublishStep::Journal;
        return result;
    }
    if (!system.MakeFolder(aside)) {
        result.failed = PublishStep::Aside;
        EndJournal(system, paths.journal, result);
        return result;
    }
    // The order of the renames is what a restart reads: while the staged
    // descriptor exists the old set is the whole one (and is put back);
    // once it has taken the set's name, the new one is.
    std::vector<Rename> done;
    if (system.KindOf(paths.folder) == PathKind::Folder &&
        !RenameInto(system, paths.folder, aside + u'\\' + paths.name, done)) {
        result.failed = PublishStep::OldFolder;
    } else if (!RenameInto(system, paths.descriptor, aside + u'\\' + paths.name + u".xml", done)) {
        result.failed = PublishStep::OldDescriptor;
    } else if (!RenameInto(system, paths.stagingFolder, paths.folder, done)) {
        result.failed = PublishStep::Folder;
    } else if (!RenameInto(system, paths.stagingDescriptor, paths.descriptor, done)) {
        result.failed = PublishStep::Descriptor;
    }
    if (result.failed != PublishStep::Done) {
        result.restored = Undo(system, done);
        if (!result.restored) {
            result.keptAside = aside;
        }
        // Only with the old set back and the aside folder gone does the
        // journal go; otherwise it stays, with the staging, so that the next
        // start finishes putting the old set back.
        if (!result.restored) {
            return result;
        }
        if (system.RemoveFolder(aside)) {
            EndJournal(system, paths.journal, result);
        } else {
            result.keptAside = aside;
        }
        return result;
    }
    std::u16string link;
    if (FindLink(system, aside, link) && link.empty()) {
        system.SendToRecycleBin({aside});
    }
    if (system.KindOf(aside) != PathKind::None) {
        result.keptAside = aside;
    }
    EndJournal(system, paths.journal, result);
    return result;
}

PublishResult RenameStagedSet(SystemOperations& system, const SetPaths& from,
                              const SetPaths& paths) {
    PublishResult result;
    const int number = FreeAsideNumber(system, from);
    if (number == 0) {
        result.failed = PublishStep::Aside;
        return result;
    }
    const std::u16string aside = AsideFolder(from, number);
    if (!WriteJournal(system, paths.renameJournal,
                      AsideNumberText(number) + ' ' + ToUtf8(from.name))) {
        result.failed = PublishStep::Journal;
        return result;
    }
    if (!system.MakeFolder(aside)) {
        result.failed = PublishStep::Aside;
        EndJournal(system, paths.renameJournal, result);
        return result;
    }
    // The order of the renames is what a restart reads: while the staged
    // descriptor exists the old set is the whole one (and is put back);
    // once it has taken the new name, the new one is. The old descriptor
    // goes first, so that no descriptor ever names a folder that is gone.
    std::vector<Rename> done;
    if (!RenameInto(system, from.descriptor, aside + u'\\' + from.name + u".xml", done)) {
        result.failed = PublishStep::OldDescriptor;
    } else if (system.KindOf(from.folder) == PathKind::Folder &&
               !RenameInto(system, from.folder, aside + u'\\' + from.name, done)) {
        result.failed = PublishStep::OldFolder;
    } else if (!RenameInto(system, paths.stagingFolder, paths.folder, done)) {
        result.failed = PublishStep::Folder;
    } else if (!RenameInto(system, paths.stagingDescriptor, paths.descriptor, done)) {
        result.failed = PublishStep::Descriptor;
    } else {
        std::u16string link;
        if (FindLink(system, aside, link) && link.empty()) {
            system.SendToRecycleBin({aside});
        }
        if (system.KindOf(aside) == PathKind::None) {
            EndJournal(system, paths.renameJournal, result);
            return result;
        }
        // A rename whose old set would stay beside the program under another
        // name is no rename: everything goes back.
        result.failed = PublishStep::Recycle;
    }
    result.restored = Undo(system, done);
    // Only with the old set back and the aside folder gone does the journal
    // go; otherwise it stays, with the staging, so that the next start
    // finishes putting the old set back.
    if (!result.restored) {
        result.keptAside = aside;
        return result;
    }
    if (system.RemoveFolder(aside)) {
        EndJournal(system, paths.renameJournal, result);
    } else {
        result.keptAside = aside;
    }
    return result;
}

RecycleResult RecycleSet(SystemOperations& system, const SetPaths& paths) {
    RecycleResult result;
    const int number = FreeAsideNumber(system, paths);
    if (number == 0) {
        result.failed = PublishStep::Aside;
        return result;
    }
    const std::u16string aside = AsideFolder(paths, number);
    if (!WriteJournal(system, paths.deleteJournal, AsideNumberText(number))) {
        result.failed = PublishStep::Journal;
        return result;
    }
    // From here on the journal tells a restart to put the set back.
    if (!system.MakeFolder(aside)) {
        result.failed = PublishStep::Aside;
        system.RemoveFile(paths.deleteJournal);
        return result;
    }
    // The descriptor goes first: from the first rename on, the plug-in no
    // longer sees the set, and no descriptor ever names a folder that is gone.
    std::vector<Rename> done;
    if (!RenameInto(system, paths.descriptor, aside + u'\\' + paths.name + u".xml", done)) {
        result.failed = PublishStep::OldDescriptor;
    } else if (system.KindOf(paths.folder) == PathKind::Folder &&
               !RenameInto(system, paths.folder, aside + u'\\' + paths.name, done)) {
        result.failed = PublishStep::OldFolder;
    } else {
        // The set goes to the Recycle Bin as one item, as a replaced set does,
        // and only with no link in it.
        std::u16string link;
        if (FindLink(system, aside, link) && link.empty()) {
            system.SendToRecycleBin({aside});
        }
        if (system.KindOf(aside) == PathKind::None) {
            // A journal left here is tidied by the next start: nothing of the
            // set stands beside the program any more.
            system.RemoveFile(paths.deleteJournal);
            return result;
        }
        result.failed = PublishStep::Done;
        result.notTaken = true;
    }
    // Invariant: a set that did not reach the Recycle Bin whole is put back
    // under its own names, the last rename undone first; the journal goes
    // only once it is back.
    if (!Undo(system, done)) {
        result.restored = false;
        result.keptAside = aside;
        return result;
    }
    if (!system.RemoveFolder(aside)) {
        result.keptAside = aside;
    }
    system.RemoveFile(paths.deleteJournal);
    return result;
}

int ReadJournal(SystemOperations& system, const std::u16string& path) {
    std::string text;
    const int read = ReadJournalText(system, path, kMaxJournalBytes, text);
    return read != 0 ? read : ParseAsideNumber(text);
}

int ReadRenameJournal(SystemOperations& system, const std::u16string& path,
                      std::u16string& oldName) {
    oldName.clear();
    std::string text;
    const int read = ReadJournalText(system, path, kMaxRenameJournalBytes, text);
    if (read != 0) {
        return read;
    }
    const size_t space = text.find(' ');
    if (space == std::string::npos ||
        !FromUtf8Strict(std::string_view(text).substr(space + 1), oldName)) {
        oldName.clear();
        return kJournalForeign;
    }
    return ParseAsideNumber(text.substr(0, space));
}
