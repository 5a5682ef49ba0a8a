#pragma once

#include <string>

#include "store/RecoverSets.h"
#include "system/SystemOperations.h"

// Names a path recovery found and did not touch, once.
void LeaveAlone(Recovery& recovery, const std::u16string& path);

// A renaming of recovery that must happen: where the source is of the kind we
// left there, it must reach the target. False when it should have and did
// not; recovery then stops, leaving everything for the user to see.
bool MoveBack(SystemOperations& system, const std::u16string& from, PathKind kind,
              const std::u16string& to, Recovery& recovery);
