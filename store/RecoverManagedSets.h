#pragma once

#include "store/PublishSet.h"
#include "store/RecoverSets.h"
#include "system/SystemOperations.h"

// Puts back a set whose delete was cut short, from its delete journal (DJ,
// the aside number N; A the set's aside folder of that number, F and D its
// folder and descriptor):
//
//   DJ         A        F, D             recovery
//   -          *        *                nothing to do
//   unwritten  *        *                DJ removed (nothing was moved)
//   foreign    *        *                DJ named, nothing touched
//   N          folder   *                the set back from A (its folder to F, its
//                                        descriptor to D), A removed once empty, DJ
//                                        removed: restored
//   N          -        D yes            DJ removed (nothing was moved)
//   N          -        no F, no D       DJ removed: the Recycle Bin took the set
//   N          *        otherwise        DJ named, nothing touched
//
// False when something was named and left alone.
bool RecoverDelete(SystemOperations& system, const SetPaths& paths, Recovery& recovery);

// Finishes or undoes a rename cut short, from the rename journal under the
// new name (RJ: the number N and the old name O; A the old set's aside folder
// of that number; SD, SF, F and D the new name's staged descriptor, staging
// folder, folder and descriptor):
//
//   RJ         SD  SF  D     recovery
//   -          *   *   *     nothing to do
//   unwritten  *   *   *     RJ removed (nothing was moved)
//   foreign    *   *   *     RJ named, nothing touched (O no name a set can have)
//   N O        -   -   yes   A to the Recycle Bin, RJ removed: finished
//   N O        yes *   *     F back to SF if the staging folder had taken it, O
//                            back from A, A removed once empty, RJ removed:
//                            restored (the staging goes with the new name's
//                            recovery)
//   N O        otherwise     RJ named, nothing touched
//
// False when something was named and left alone.
bool RecoverRename(SystemOperations& system, const SetPaths& paths, Recovery& recovery);
