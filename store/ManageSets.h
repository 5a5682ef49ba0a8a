#pragma once

#include <string>

#include "store/PublishSet.h"
#include "store/SaveSet.h"
#include "system/SystemOperations.h"
#include "system/WindowOperations.h"

// "Usuń" in the list of sets: asks "Usunąć zestaw „<name>”? ..." and on
// "Tak" sends the set to the Recycle Bin as one item (RecycleSet), under the
// saving lock. Refused with a message, changing nothing, for what is no set
// (a link under its names or in its folder, a descriptor another program
// holds) and while another window saves. True when the set is gone.
bool DeleteSet(WindowOperations& window, SystemOperations& system, const std::u16string& name);

// "Zmień nazwę" in the list of sets: the new name is sanitized and checked
// as "Generuj" checks it (same messages), a name that is taken is refused,
// and the set is saved under the new name by SaveSet (its sounds copied
// from the old set, its descriptor's paths naming the new folder) in one
// publication with the old set going to the Recycle Bin as "Usuń" sends it:
// all or nothing, and after a crash the next start finishes it or puts the
// old set back. Gives the new name, or empty when the set keeps its old one
// (the user has heard why).
std::u16string RenameSet(WindowOperations& window, SystemOperations& system,
                         const std::u16string& oldName, const std::u16string& rawNewName);
