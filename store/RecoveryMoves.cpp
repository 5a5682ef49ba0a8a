/*
 * Recovery's shared steps: a rename that never overwrites, and the list of paths that blocked one.
 */
#include "store/RecoveryMoves.h"

#include <algorithm>

void LeaveAlone(Recovery& recovery, const std::u16string& path) {
    if (std::find(recovery.leftAlone.begin(), recovery.leftAlone.end(), path) ==
        recovery.leftAlone.end()) {
        recovery.leftAlone.push_back(path);
    }
}

bool MoveBack(SystemOperations& system, const std::u16string& from, PathKind kind,
              const std::u16string& to, Recovery& recovery) {
    // An absent source, or one of another kind, counts as done, so a repeated recovery passes
    // moves already made.
    if (system.KindOf(from) != kind) {
        return true;
    }
    if (system.KindOf(to) == PathKind::None && system.RenameNoReplace(from, to)) {
        return true;
    }
    LeaveAlone(recovery, from);
    return false;
}
