#pragma once

#include <string>
#include <vector>

#include "system/SystemOperations.h"
#include "text/Paths.h"

// Decides the name each sound file gets inside the set folder, so that two
// different sources never overwrite each other and the same source is copied
// only once. Names and paths are compared without regard to case.
class SoundFileNames {
public:
    explicit SoundFileNames(SystemOperations& system) : m_system(system) {}

    struct Placement {
        std::u16string fileName;  // the name inside the set folder
        bool needsCopy;           // false when this source was placed before
    };

    // fileName is the source's own name: everything after its last backslash.
    Placement Place(const std::u16string& source, const std::u16string& fileName);

    // The name the last Place gave turned out to exist in the folder already
    // (the volume may compare names differently from us): it is kept as taken,
    // and that source gets the next free numbered name, which is returned.
    std::u16string TakeNextName();

private:
    struct Placed {
        std::u16string upperSource;
        std::u16string ownName;
        std::u16string fileName;
    };

    bool IsUsed(const std::u16string& fileName);
    std::u16string FreeName(const std::u16string& ownName);

    SystemOperations& m_system;
    std::vector<Placed> m_placed;
    std::vector<std::u16string> m_taken;  // names found on disk, upper-cased
};

// The name with "_n" put before its last dot, or at its end when it has none.
std::u16string NumberedFileName(const std::u16string& fileName, int number);
