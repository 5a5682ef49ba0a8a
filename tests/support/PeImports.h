#pragma once

#include <string>
#include <vector>

// The imports of a Windows program, read from its file bytes (PE32 or PE32+),
// so that a test can see what a program of either width needs from the
// system without loading it.
struct PeImport {
    std::string library;                 // as the file names it
    std::vector<std::string> functions;  // by name; ordinals are left out
};

// Empty when the bytes are not a program with an import table.
std::vector<PeImport> ReadPeImports(const std::string& bytes);
