#pragma once

#include <string>
#include <vector>

#include "store/PublishSet.h"
#include "system/SystemOperations.h"

// What finishing or undoing interrupted publications did, set by set.
struct Recovery {
    std::vector<std::u16string> finished;  // names of sets now whole in their new form
    std::vector<std::u16string> restored;  // names of sets put back as they were
    // Deletes and renames finished or undone, a sentence each.
    std::vector<std::u16string> said;
    // Aside folders of finished replaces that the Recycle Bin did not take.
    std::vector<std::u16string> keptAside;
    // Paths under our names whose content is not what a publication leaves:
    // never changed, never deleted.
    std::vector<std::u16string> leftAlone;

    bool Empty() const {
        return finished.empty() && restored.empty() && said.empty() && keptAside.empty() &&
               leftAlone.empty();
    }
};

// Undoes a delete and finishes or undoes a rename to this name cut short (see
// RecoverDelete and RecoverRename), then finishes or undoes what an
// interrupted publication of the set at paths left beside the program, so that the set is either
// the old one whole or the new one whole and nothing of ours remains besides. What it does, by what
// stands on disk (J the journal, SD the staged descriptor, SF the staging
// folder, A the aside folder of the journal's number, F and D the set's folder
// and descriptor; "-" absent, "*" either):
//
//   J          SD SF  A, F, D                        recovery
//   -          *  *   *                              staging removed (a plain folder of
//                                                    plain files, a plain file), set untouched
//   unwritten  *  *   *                              as "-", then J removed
//   foreign    *  *   *                              J named, nothing touched
//   0          *  yes no F                           SF renamed to F, then SD (if any) to D:
//                                                    finished
//   0          *  -   F yes                          SD (if any) renamed to D: finished
//   0          *  -   no F                           J and SD named, nothing touched
//   N          yes yes *                             old set back from A, J removed, staging
//                                                    removed: restored
//   N          yes -  old D in A, no D               F (the new folder) back to SF, old set
//                                                    back from A, as above: restored
//   N          yes -  otherwise                      F is the old set's folder and stays; the
//                                                    rest back from A, as above: restored
//   N          -  -   D yes                          A to the Recycle Bin, J removed: finished
//   N          -  *   otherwise                      J named, nothing touched
//
// A rename that cannot be made (its target taken, a link, a file where a
// folder should be) stops recovery of that set and names what it met. Only
// the staging names are ever removed, and only what a run of ours leaves
// there; A is never removed unless empty, only recycled whole once the new
// set is in place. Recovery never deletes what may be the only copy of a
// set's sound: the old set is never moved where staging is removed, and what
// it cannot account for it leaves in place and names.
void RecoverSet(SystemOperations& system, const SetPaths& paths, Recovery& recovery);

// The same for every set name that a journal (of a publication, a delete or a
// rename) or a staging name beside the program mentions.
Recovery RecoverSets(SystemOperations& system, const std::u16string& programDirectory);

// What the user is told about a recovery: what was finished or put back
// (information), and what was left alone (error); each empty when there is
// nothing to say.
std::u16string RecoveryReport(const Recovery& recovery);
std::u16string LeftAloneReport(const std::vector<std::u16string>& paths);
// What is said of old sets that stay beside the program because the Recycle
// Bin refused them, naming where each is.
std::u16string KeptAsideReport(const std::vector<std::u16string>& paths);
// A heading followed by one line each.
std::u16string Lines(const std::u16string& heading, const std::vector<std::u16string>& lines);
