#pragma once

#include <string>
#include <vector>

#include "system/SystemOperations.h"

// Where a set lives beside the program, and the names it is built and
// replaced under. The plug-in reads only "<name>.xml" files beside the
// program and the folders they name, so a set under the other names is
// invisible to it; a set name holds only letters, digits and '_', so no set
// can be called like them.
struct SetPaths {
    std::u16string programDirectory;   // P, with its trailing backslash
    std::u16string name;               // the set's name
    std::u16string folder;             // P + name
    std::u16string descriptor;         // P + name + ".xml"
    std::u16string stagingFolder;      // the new set's folder while it is built
    std::u16string stagingDescriptor;  // its descriptor while it is built
    // Written, and flushed, once the staged set is whole and before the first
    // rename; removed when the publication has ended. While it exists, it
    // names the aside folder of a replace ("0" for a new set).
    std::u16string journal;
    // Written, and flushed, before a set of this name is moved aside to go
    // to the Recycle Bin; names the aside folder.
    std::u16string deleteJournal;
    // Written, and flushed, before another set takes this name by a rename;
    // names the old set's aside folder and the old name.
    std::u16string renameJournal;
};

SetPaths SetPathsFor(const std::u16string& programDirectory, const std::u16string& name);

// The names a set is built and replaced under end in these, after the set's
// folder name ("<name>.xml" + kStagingSuffix for the staged descriptor).
inline constexpr char16_t kStagingSuffix[] = u".tonvaro-nowy";
inline constexpr char16_t kJournalSuffix[] = u".tonvaro-zapis";
inline constexpr char16_t kDeleteJournalSuffix[] = u".tonvaro-usun";
inline constexpr char16_t kRenameJournalSuffix[] = u".tonvaro-nazwa";

// The folder that holds a replaced set under its own names while the new set
// takes its place, and that goes to the Recycle Bin as one item: "<name>
// (poprzedni zestaw)", then "<name> (poprzedni zestaw 2)" and so on.
std::u16string AsideFolder(const SetPaths& paths, int number);
constexpr int kMaxAsideNumber = 100;

// Whether every path a set of this name may use (its copies aside) stays
// within Windows' path limit.
bool FitsPathLimit(const SetPaths& paths);

// What stands under the set's own names.
enum class SetOnDisk {
    None,     // neither the folder nor the descriptor: a new set
    Set,      // a descriptor the reader accepts, and a plain folder if any
    Busy,     // a descriptor another program keeps from being read
    NotASet,  // anything else
    HasLink,  // a link under its names or inside its folder (see link)
};
struct SetFound {
    SetOnDisk state = SetOnDisk::None;
    std::u16string link;  // the first link found, for HasLink
};
SetFound ExamineSet(SystemOperations& system, const SetPaths& paths);

// The first link found at path or anywhere inside it, when it is a folder;
// empty when there is none. False when the folder could not be examined.
bool FindLink(SystemOperations& system, const std::u16string& path, std::u16string& link);

// Whether a folder holds plain files only, listed into files.
bool HoldsPlainFilesOnly(SystemOperations& system, const std::u16string& folder,
                         std::vector<std::u16string>& files);

// Removes the staging folder with the plain files in it and the staging
// descriptor. Anything else there (a link, a folder where the descriptor
// would be, a folder inside) is left alone and its path given in leftOver.
bool ClearStaging(SystemOperations& system, const SetPaths& paths, std::u16string& leftOver);

// The step that failed: writing the journal, making the aside folder (or
// finding a free name for it), the old
// set's folder or descriptor put aside, the new set's folder or
// descriptor given its own name, or (a rename) the Recycle Bin taking the
// old set.
enum class PublishStep {
    Done,
    Journal,
    Aside,
    OldFolder,
    OldDescriptor,
    Folder,
    Descriptor,
    Recycle
};

struct PublishResult {
    // Done when the new set is in place; otherwise the step that failed, and
    // everything is as it was before publishing, the staging included.
    PublishStep failed = PublishStep::Done;
    // False when a failure could not be undone: a replace's old set is then
    // in the aside folder, a new set's folder under the set's name. The
    // journal and the staging stay for the next start to finish or undo.
    bool restored = true;
    // The aside folder when it is still beside the program: after a failure
    // that could not restore the old set or remove the emptied aside folder,
    // or after a success when the Recycle Bin did not take it.
    std::u16string keptAside;
    // The journal when it could not be removed although the publication
    // ended (the next start reads it and finds nothing left to do).
    std::u16string journalKept;
};

// Gives the staged set (every file of it flushed to disk) its own names:
// the folder first, then the descriptor.
PublishResult PublishNewSet(SystemOperations& system, const SetPaths& paths);

// Puts the staged set (every file of it flushed to disk) in the place of the
// existing one: the old folder and descriptor move into a new aside folder,
// the new ones are renamed into place, and the aside folder goes to the
// Recycle Bin. A failure before the new set is in place moves everything
// back.
PublishResult ReplaceSet(SystemOperations& system, const SetPaths& paths);

// Gives the staged set at paths the place of the set at from, under the new
// name, as one publication: the rename journal is written, the old
// descriptor and then the old folder move into a new aside folder of the old
// set, the staged folder and then the staged descriptor take the new names,
// and the aside folder goes to the Recycle Bin. Any failure before that, the
// Recycle Bin refusing included, undoes every rename: the old set stays
// under its own name and the staging is as it was.
PublishResult RenameStagedSet(SystemOperations& system, const SetPaths& from,
                              const SetPaths& paths);

// The aside number a delete journal or a journal holds: 0 for a new set, 1 to
// kMaxAsideNumber for an aside folder; kJournalUnwritten when its bytes never
// reached the disk (nothing, or zeros: the run ended before the journal was
// flushed, so no rename was made); kJournalForeign when it holds anything
// else. A rename journal holds the number, one space and the old set's name
// in UTF-8, given in oldName.
inline constexpr int kJournalForeign = -1;
inline constexpr int kJournalUnwritten = -2;
int ReadJournal(SystemOperations& system, const std::u16string& path);
int ReadRenameJournal(SystemOperations& system, const std::u16string& path,
                      std::u16string& oldName);

struct RecycleResult {
    // Done when the set went to the Recycle Bin, else the step that failed
    // (Done with notTaken when the Recycle Bin did not take it).
    PublishStep failed = PublishStep::Done;
    bool notTaken = false;
    // False when the set could not be put back under its own names: it is
    // then in keptAside.
    bool restored = true;
    // The aside folder when it is still beside the program.
    std::u16string keptAside;

    bool Recycled() const { return failed == PublishStep::Done && !notTaken; }
};

// Sends a set (ExamineSet's Set) to the Recycle Bin as one item, as a
// replace sends the old set: the delete journal is written, the descriptor,
// then the folder, move into a new aside folder, which goes to the Recycle
// Bin. A failure at any step puts the set back under its own names; a crash
// is undone at the next start from the journal.
RecycleResult RecycleSet(SystemOperations& system, const SetPaths& paths);
