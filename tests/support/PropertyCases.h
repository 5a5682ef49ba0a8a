#pragma once

#include <cstdlib>

// How many random cases a property test runs: TONVARO_PROPERTY_CASES (fewer
// under valgrind), or the given default.
inline int PropertyCases(int fallback) {
    const char* count = std::getenv("TONVARO_PROPERTY_CASES");
    return count != nullptr ? std::atoi(count) : fallback;
}
