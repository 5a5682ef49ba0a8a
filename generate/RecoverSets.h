#pragma once

#include <string>
#include <vector>

#include "generate/Operations.h"
#include "generate/PublishSet.h"

// What finishing or undoing interrupted publications did, set by set.
struct Recovery {
    std::vector<std::u16string> finished;  // names of sets now whole in their new form
    std::vector<std::u16string> restored;  // names of sets put back as they were
    // Aside folders of finished replaces that the Recycle Bin did not take.
    std::vector<std::u16string> keptAside;
    // Paths under our names whose content is not what a publication leaves:
    // never changed, never deleted.
    std::vector<std::u16string> leftAlone;
};

// Finishes or undoes what an interrupted publication of the set at paths
// left beside the program, so that the set is either the old one whole or the
// new one whole and nothing of ours remains besides.
void RecoverSet(SystemOperations& system, const SetPaths& paths, Recovery& recovery);

// The same for every set name that a journal or a staging name beside the
// program mentions.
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
