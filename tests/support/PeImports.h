#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a Windows program (PE32 or PE32+) asks of the system, read from its
// file bytes, so that a test can see it for a program of either width
// without loading it.
struct PeImport {
    std::string library;                 // as the file names it
    std::vector<std::string> functions;  // by name; ordinals are left out
};

// Empty when the bytes are not a program with an import table.
std::vector<PeImport> ReadPeImports(const std::string& bytes);

// The load configuration as a loader sees it.
struct PeLoadConfiguration {
    bool wide = false;                     // PE32+
    std::uint32_t directorySize = 0;       // in the image's data directory
    std::uint32_t size = 0;                // the structure's own Size field
    std::uint16_t dependentLoadFlags = 0;  // 0 when the size does not reach it
};

// None when the bytes are not a program or the directory is empty.
std::optional<PeLoadConfiguration> ReadPeLoadConfiguration(const std::string& bytes);
