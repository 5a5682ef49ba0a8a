#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/Cp852CodePage.h"
#include "tests/support/ZipMutations.h"
#include "tests/support/ZipTesting.h"

// Randomly damaged packs: the reader never crashes (the sanitizers and
// valgrind watch every case), and what it accepts it extracts whole: every
// entry's data inside the archive, every file exactly its declared size.

namespace {

#ifdef _WIN32
// Under Wine, and for the 32-bit suite under emulation, a case costs many
// times more and no sanitizer watches it: fewer cases there.
constexpr int kDefaultCases = 2000;
#else
constexpr int kDefaultCases = 30000;
#endif

TEST(ZipProperty, DamagedPacksAreRefusedOrReadWhole) {
    const std::vector<std::string> seeds = SeedPacks();
    Cp852CodePage oem;
    for (const std::string& seed : seeds) {
        ASSERT_EQ(ReadWholeZip(seed, oem).problem, ZipProblem::None);
    }
    std::mt19937 random(20260101);
    const int cases = PropertyCases(kDefaultCases);
    int accepted = 0;
    for (int i = 0; i < cases; ++i) {
        const std::string pack =
            i % 4 == 3 ? ResignedPack(random) : MutatePack(seeds[i % seeds.size()], random);
        MemorySource source(pack);
        const ZipListing listing = ReadZipListing(source, oem);
        if (listing.problem != ZipProblem::None) {
            ASSERT_TRUE(listing.entries.empty());
            continue;
        }
        bool whole = true;
        for (const ZipEntry& entry : listing.entries) {
            ASSERT_LE(entry.dataOffset + entry.compressedSize, pack.size()) << i;
            StringOutput output;
            const ZipProblem problem = ExtractEntry(source, entry, output);
            ASSERT_LE(output.bytes.size(), entry.size) << i;
            if (problem == ZipProblem::None) {
                ASSERT_EQ(output.bytes.size(), entry.size) << i;
            } else {
                whole = false;
            }
        }
        accepted += whole ? 1 : 0;
    }
    // The mutations must leave some packs readable, or the test says little.
    if (cases >= 1000) {
        EXPECT_GT(accepted, cases / 200);
    }
    std::cout << "[ INFO     ] " << accepted << " of " << cases << " damaged packs read whole\n";
}

}  // namespace
