#pragma once

#include <string>

#include "store/PublishSet.h"
#include "system/SystemOperations.h"
#include "system/WindowOperations.h"

// Why a set chosen in the list of sets cannot be acted on, found has
// ExamineSet's answer: "Zestawu „<name>” nie ma już w folderze programu." when
// nothing stands under its names any more, else SetProblem's sentence.
std::u16string ListedSetProblem(const SetFound& found, const SetPaths& paths);

// "Usuń" in the list of sets: asks "Usunąć zestaw „<name>”? ..." and on
// "Tak" sends the set to the Recycle Bin as one item (RecycleSet), under the
// saving lock. Refused with a message, changing nothing, for what is no set
// (a link under its names or in its folder, a descriptor another program
// holds) and while another window saves. True when the set is gone.
bool DeleteSet(WindowOperations& window, SystemOperations& system, const std::u16string& name);

// "Zmień nazwę" in the list of sets: the new name is sanitized and checked
// as "Generuj" checks it (same messages), a name that is taken is refused,
// and the set is saved under the new name by SaveSet (its sounds copied
// from the old set, its descriptor's paths naming the new folder); only
// then does the old set go to the Recycle Bin as "Usuń" sends it. When that
// last step fails the new set is sent there instead, so that only the old
// one stays. Gives the new name, or empty when the set keeps its old one
// (the user has heard why).
std::u16string RenameSet(WindowOperations& window, SystemOperations& system,
                         const std::u16string& oldName, const std::u16string& rawNewName);
