/*
 * Makes sound packs and damages them in two ways. SeedPacks joins a pack from the program's own
 * ZipWriter with two that BuildZip assembles from fixed entries. MutatePack changes the finished
 * bytes without regard to structure, while ResignedPack changes compressed data first and then
 * builds the pack around it. Random choices come from the caller's generator, so the same
 * generator state gives the same damage.
 */
#include "tests/support/ZipMutations.h"

#include <cstdlib>

#include "tests/support/Cp852CodePage.h"
#include "tests/support/ZipTesting.h"
#include "zip/ZipRecords.h"

namespace {

// Repeatable filler: the same size and seed give the same letters, a to f. Few distinct letters
// leave deflate something to compress. The letter comes from the upper bits because the low bits
// of such a generator repeat after short cycles.
std::string Text(std::size_t size, unsigned seed) {
    std::string text;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        text += static_cast<char>('a' + (seed >> 16) % 6);
    }
    return text;
}

std::string OurPack() {
    MemorySink sink;
    Cp852CodePage oem;
    ZipWriter writer(sink, oem);
    writer.AddFolder(u"Zestaw", {});
    writer.BeginFile(u"Zestaw/Łódź.wav", {});
    const std::string content = Text(3000, 1);
    writer.WriteFileData(content.data(), content.size());
    writer.EndFile();
    writer.BeginFile(u"Zestaw/Звук.mp3", {});
    writer.WriteFileData("mp3", 3);
    writer.EndFile();
    writer.Finish();
    return sink.bytes;
}

// Appends a Unicode Path field, whose length counts a version byte, a four-byte CRC and the name:
// 11 bytes of UTF-8 give 16. The CRC is taken over the name in the header and ties the field to
// it, so the entry's name must be final before this call.
RawEntry WithUnicodePath(RawEntry entry, const std::string& utf8) {
    Put16(entry.extra, 0x7075);
    Put16(entry.extra, static_cast<std::uint16_t>(5 + utf8.size()));
    entry.extra += '\x01';
    Put32(entry.extra, Crc32(entry.name));
    entry.extra += utf8;
    return entry;
}

// Made once: deflating them again for every case would cost more than the
// case.
const std::vector<RawEntry>& DeflatedEntries() {
    static const std::vector<RawEntry> entries = [] {
        RawEntry described = DeflatedEntry("b/opis.wav", Text(5000, 2));
        // BuildZip then zeroes the CRC and sizes in the local header and writes them after the
        // data.
        described.descriptor = true;
        RawEntry utf8 = DeflatedEntry("b/\xC5\xBC\xC3\xB3\xC5\x82w.wav", Text(800, 3));
        // Bit 11 declares the name to be UTF-8.
        utf8.flags = 0x0800;
        return std::vector<RawEntry>{StoredEntry("b/", ""), described, utf8,
                                     StoredEntry("b/pusty.wav", "")};
    }();
    return entries;
}

const std::vector<RawEntry>& OemEntries() {
    static const std::vector<RawEntry> entries = {
        WithUnicodePath(StoredEntry("\x9D\xA2\x64\xAB.wav", "abc"),
                        "\xC5\x81\xC3\xB3\x64\xC5\xBA.wav"),
        DeflatedEntry("\x88\xA5\x92.mp3", Text(2000, 4)),
        // UTF-8 without the flag, as Info-ZIP's zip writes it on Linux.
        StoredEntry("Pszczo\xC5\x82"
                    "a.wav",
                    "bzz")};
    return entries;
}

}  // namespace

std::vector<std::string> SeedPacks() {
    return {OurPack(), BuildZip(DeflatedEntries()).bytes,
            BuildZip(OemEntries(), "a comment").bytes};
}

std::string ResignedPack(std::mt19937& random) {
    return ResignedPack(random() % 2 == 0 ? DeflatedEntries() : OemEntries(), random);
}

std::string ResignedPack(std::vector<RawEntry> entries, std::mt19937& random,
                         std::string_view comment) {
    for (RawEntry& entry : entries) {
        // Only deflated data (method 8) is damaged; a pack of stored entries comes out as it went
        // in. A deflated entry must have data, since the position below is taken modulo its size.
        if (entry.method != 8) {
            continue;
        }
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int change = 0; change < changes; ++change) {
            // Flips a single bit. Two changes may hit the same bit and cancel out.
            entry.data[random() % entry.data.size()] ^= static_cast<char>(1 << (random() % 8));
        }
        std::string content;
        // When the damaged data no longer inflates, or passes 64 KiB, the old CRC and size stay.
        if (RawInflate(entry.data, content, 64 * 1024)) {
            entry.crc = Crc32(content);
            entry.size = static_cast<std::uint32_t>(content.size());
        }
    }
    return BuildZip(entries, comment).bytes;
}

std::string MutatePack(const std::string& pack, std::mt19937& random) {
    std::string bytes = pack;
    // A position from 0 to limit - 1, or 0 for a limit of 0, where the modulo would be undefined.
    const auto below = [&random](std::size_t limit) {
        return limit == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % limit);
    };
    // Mostly one change, so that some packs stay readable.
    const unsigned roll = random() % 10;
    // Rolls 0 to 6 give one change, 7 and 8 two, and 9 three.
    const int changes = roll < 7 ? 1 : roll < 9 ? 2 : 3;
    for (int change = 0; change < changes; ++change) {
        switch (random() % 8) {
            case 0:
            case 1:  // a byte anywhere
                if (!bytes.empty()) {
                    bytes[below(bytes.size())] = static_cast<char>(random());
                }
                break;
            case 2:
            case 3: {  // a 16- or 32-bit field with a value that matters there
                if (bytes.size() < 4) {
                    break;
                }
                // Leaves room for four bytes: in a pack of 10 the last start is 6, covering bytes
                // 6 to 9.
                const std::size_t at = below(bytes.size() - 3);
                const std::uint32_t old = Get32(bytes.data() + at);
                // Unsigned arithmetic wraps, so an old value of 0 also yields 0xFFFFFFFF. A 16-bit
                // patch keeps just the low half of the chosen value.
                const std::uint32_t values[] = {
                    0,          0xFFFFFFFF,
                    0xFFFF,     old + 1,
                    old - 1,    old + 4,
                    old - 4,    old * 2,
                    0x80000000, static_cast<std::uint32_t>(bytes.size())};
                const std::uint32_t value = values[below(std::size(values))];
                if (random() % 2 == 0) {
                    Patch16(bytes, at, static_cast<std::uint16_t>(value));
                } else {
                    Patch32(bytes, at, value);
                }
                break;
            }
            case 4:  // cut short
                // The new length may be 0, which is why the other cases must cope with an empty
                // pack in a later round.
                bytes.resize(below(bytes.size() + 1));
                break;
            case 5: {  // bytes inserted
                const std::size_t count = 1 + below(8);
                std::string inserted;
                for (std::size_t i = 0; i < count; ++i) {
                    inserted += static_cast<char>(random());
                }
                bytes.insert(below(bytes.size() + 1), inserted);
                break;
            }
            case 6: {  // bytes removed
                const std::size_t at = below(bytes.size() + 1);
                // A start equal to the size is valid and removes nothing; erase also stops at the
                // end when fewer bytes remain than asked for.
                bytes.erase(at, 1 + below(16));
                break;
            }
            default: {  // a piece copied over another place
                if (bytes.empty()) {
                    break;
                }
                const std::size_t from = below(bytes.size());
                const std::string piece = bytes.substr(from, 1 + below(64));
                const std::size_t to = below(bytes.size());
                // The piece goes in whole even when less room is left: 20 bytes placed at 95 of
                // 100 replace five and make the pack 115 long.
                bytes.replace(to, std::min(piece.size(), bytes.size() - to), piece);
                break;
            }
        }
    }
    return bytes;
}
