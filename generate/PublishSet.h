#pragma once

#include <string>
#include <vector>

#include "generate/Operations.h"

// Where a set lives beside the program, and the names it is built and
// replaced under. The plug-in reads only "<name>.xml" files and the folders
// they name, so a set under the other names is invisible to it; a set name
// holds only letters, digits and '_', so no set can be called like them.
struct SetPaths {
    std::u16string folder;             // P + name
    std::u16string descriptor;         // P + name + ".xml"
    std::u16string stagingFolder;      // the new set's folder while it is built
    std::u16string stagingDescriptor;  // its descriptor while it is built
};

SetPaths SetPathsFor(const std::u16string& programDirectory, const std::u16string& name);

// Removes what a run that was killed left under the staging names (files
// only: a staging folder holds nothing else), so that a new staging can
// start. False when something stays.
bool ClearStaging(SystemOperations& system, const SetPaths& paths);

// Removes the staging folder with the given files in it and the staging
// descriptor: what this run wrote.
void DiscardStaging(SystemOperations& system, const SetPaths& paths,
                    const std::vector<std::u16string>& files);

// The rename that failed: the old set's folder or descriptor put aside, or
// the new set's folder or descriptor given its own name.
enum class PublishStep { Done, OldFolder, OldDescriptor, Folder, Descriptor };

struct PublishResult {
    // Done when the new set is in place; otherwise the step that failed, and
    // everything is as it was before publishing, the staging included.
    PublishStep failed = PublishStep::Done;
    // For a replace: false when the old set could not be put back under its
    // own names after a failure (it is then under the aside names).
    bool restored = true;
    // What of the old set is still beside the program under the aside names:
    // after a failure that could not restore it, or after a success when the
    // Recycle Bin did not take it.
    std::vector<std::u16string> keptAside;
};

// Gives the staged set its own names: the folder first, then the
// descriptor; when the second rename fails, the first is undone.
PublishResult PublishNewSet(SystemOperations& system, const SetPaths& paths);

// Puts the staged set in the place of the existing one: the old folder and
// descriptor (whichever exist) are renamed aside, the new ones renamed into
// place, and the old ones sent to the Recycle Bin. A failure before the new
// set is in place renames everything back.
PublishResult ReplaceSet(SystemOperations& system, const SetPaths& paths);
