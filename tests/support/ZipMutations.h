#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/PropertyCases.h"
#include "tests/support/ZipTesting.h"

// Well-formed packs of several kinds (ours, deflated with data descriptors,
// OEM names with and without a Unicode Path field, a UTF-8 name without the
// flag, a comment), to be damaged at random.
std::vector<std::string> SeedPacks();

// A few random changes to a pack: bytes overwritten (anywhere, or in the
// records' fields with values that matter there: 0, 0xFF.., sizes and
// offsets nearby), cut short, bytes inserted, removed or copied elsewhere.
std::string MutatePack(const std::string& pack, std::mt19937& random);

// A pack rebuilt after a few bytes of a deflated entry's data are changed,
// with the CRC-32 and size of what that data now inflates to (when it still
// does), so that the damage reaches the decompressor and not just the CRC
// check.
std::string ResignedPack(std::mt19937& random);
// The same for a pack of the caller's entries (and comment).
std::string ResignedPack(std::vector<RawEntry> entries, std::mt19937& random,
                         std::string_view comment = {});
