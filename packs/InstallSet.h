#pragma once

#include <string>
#include <vector>

#include "system/SystemOperations.h"
#include "system/WindowOperations.h"
#include "zip/OemCodePage.h"

// Installing a set from a pack someone passed on. The pack is a stranger's:
// its whole structure is checked before anything is written, only its one
// descriptor and the sounds that descriptor names are taken from it, and
// the set is saved beside the program as "Generuj" saves one, all or
// nothing. Every sound is inflated into the staging and checked before the
// question about replacing a set: a damaged pack is refused, naming the
// entry, without a question.

struct InstalledSet {
    bool installed = false;
    std::u16string name;
    std::u16string descriptor;  // the installed set's descriptor beside the program
    // What the user hears after the install's first line: what loading the
    // pack's descriptor noted, the pack's files left out, an old set kept
    // beside the program. Empty when there is nothing to say.
    std::u16string notes;
};

// The lines naming files of a pack that were left out, at most
// kListedPackFiles of them below their heading; empty for none.
constexpr int kListedPackFiles = 20;
std::u16string SkippedPackFiles(const std::vector<std::u16string>& names);

// Whether a file name ends in ".zip", in any case.
bool IsPackFileName(const std::u16string& path);

// Installs the set that the pack at packPath holds. Every failure, and a
// replace the user declined, is told (or needs no word) here and leaves the
// program folder as it was; success is told by the caller, which shows the
// installed set.
InstalledSet InstallSet(WindowOperations& window, SystemOperations& system, const OemCodePage& oem,
                        const std::u16string& packPath);
