#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ZipTesting.h"

// Archives from strangers, made by hand: each breaks one rule of the ZIP
// format or of names and gives its own problem, from the listing or from
// extracting every entry. The well-formed one holds two entries.
struct HostileCase {
    const char* what;
    std::function<std::string()> make;
    ZipProblem problem;
};

// Every case, with the tail's entries after its own (a descriptor that names
// the case's "a.wav" and "b.wav" makes each one a pack to install).
std::vector<HostileCase> HostileZips(const std::vector<RawEntry>& tail = {});
