#pragma once

#include <optional>
#include <string>

#include "store/PublishSet.h"
#include "system/SystemOperations.h"
#include "system/WindowOperations.h"
#include "zip/OemCodePage.h"

// Packing a set to pass it on: one ZIP file holding the set's descriptor as
// "<name>.xml" and the sounds it names as "<name>/<file>", just as the set
// lies beside the program, so that unpacking it there gives the set.

// The set named in the window's name field (sanitized as generation does it,
// the field left as it is), as it is on disk beside the program. Nullopt,
// after telling the user to save the set first, when the window holds work
// not saved in a set or no set of that name is there.
std::optional<SetPaths> FindSetToPack(WindowOperations& window, SystemOperations& system,
                                      bool unsavedWork);

// The name of the temporary file a pack is written to beside its target:
// "<target>.tonvaro-paczka", then with 2, 3 and so on.
std::u16string PackTemporaryName(const std::u16string& target, int number);

// Packs the set into a new file at target (replacing a plain file there,
// never a folder or a link) and tells the user how it went. All or nothing:
// the pack is written to a temporary file beside the target, flushed, and
// only then moved over it; after any failure nothing of it is left and an
// existing target is as it was. A sound named by the set that is missing or
// no sound stops it before anything is written. True when the pack is there.
bool PackSet(WindowOperations& window, SystemOperations& system, const OemCodePage& oem,
             const SetPaths& paths, const std::u16string& target);
