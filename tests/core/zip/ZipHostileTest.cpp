#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Cp852CodePage.h"
#include "tests/support/HostileZips.h"
#include "tests/support/ZipTesting.h"
#include "xml/Utf8.h"
#include "zip/ZipRecords.h"

// Archives from strangers, made by hand: each breaks one rule and must give
// its own problem, from the listing or from extracting every entry.

namespace {

constexpr std::uint16_t kUtf8NameFlag = 0x0800;

TEST(ZipHostile, EachArchiveGivesItsOwnProblem) {
    Cp852CodePage oem;
    for (const HostileCase& c : HostileZips()) {
        const Extracted read = ReadWholeZip(c.make(), oem);
        EXPECT_EQ(read.problem, c.problem) << c.what;
        if (c.problem == ZipProblem::None) {
            EXPECT_EQ(read.entries.size(), 2u) << c.what;
        }
    }
}

// A small entry that inflates hugely is stopped at its declared size: the
// output never gets more, and the reads and writes stay within the fixed
// chunk whatever the entry declares.
TEST(ZipHostile, DeflateBombStopsAtTheDeclaredSizeInFixedChunks) {
    const std::string zeros(16 * 1024 * 1024, '\0');
    RawZip zip = BuildZip({DeflatedEntry("bomb.wav", zeros)});
    ASSERT_LT(zip.bytes.size(), 40000u);
    PatchBoth32(zip, 0, kSizeField, 1000000);
    MemorySource source(zip.bytes);
    Cp852CodePage oem;
    const ZipListing listing = ReadZipListing(source, oem);
    ASSERT_EQ(listing.problem, ZipProblem::None);
    StringOutput output;
    EXPECT_EQ(ExtractEntry(source, listing.entries[0], output), ZipProblem::PastDeclaredSize);
    EXPECT_LE(output.bytes.size(), 1000000u);
    EXPECT_LE(output.largestWrite, kZipChunkSize);
    EXPECT_LE(source.largestRead, kZipChunkSize + 22);  // the end record's search reads more
}

// Zeros deflate to long matches; just past a multiple of the chunk, the
// inflate call that fills the output chunk may take the last compressed byte
// while zlib still holds the rest of a match. Such entries are whole, at
// every level, and so are the sizes around them.
TEST(ZipHostile, OutputHeldByZlibAfterTheLastInputIsExtracted) {
    Cp852CodePage oem;
    const std::size_t sizes[] = {kZipChunkSize - 1,      kZipChunkSize,
                                 kZipChunkSize + 1,      kZipChunkSize + 16,
                                 kZipChunkSize + 256,    kZipChunkSize + 257,
                                 2 * kZipChunkSize + 1,  2 * kZipChunkSize + 30,
                                 3 * kZipChunkSize + 40, 3 * kZipChunkSize + 100};
    for (const int level : {1, 6, 9}) {
        for (const std::size_t size : sizes) {
            const std::string zeros(size, '\0');
            RawEntry entry = StoredEntry("cisza.wav", zeros);
            entry.method = kMethodDeflate;
            entry.data = RawDeflate(zeros, level);
            const Extracted read = ReadWholeZip(BuildZip({entry}).bytes, oem);
            EXPECT_EQ(read.problem, ZipProblem::None) << size << " zeros at level " << level;
            EXPECT_TRUE(read.problem != ZipProblem::None || read.entries.at(0).content == zeros)
                << size << " zeros at level " << level;
        }
    }
}

#ifndef _WIN32
// Counts what an extraction writes, and whether all of it is zeros.
class ZerosOutput : public ZipOutput {
public:
    bool Write(const char* data, std::size_t size) override {
        static const std::string zeros(kZipChunkSize, '\0');
        allZeros = allZeros && size <= zeros.size() && std::memcmp(data, zeros.data(), size) == 0;
        count += size;
        return true;
    }

    std::size_t count = 0;
    bool allZeros = true;
};

// The same for a sound of 50 MB of zeros, a size at which it happens too.
// Natively only: under Wine and emulation it would cost many seconds, and the
// sizes above fail the same way.
TEST(ZipHostile, FiftyMegabytesOfZerosAreExtracted) {
    const std::string zeros(50003995, '\0');
    RawEntry entry;
    entry.name = "cisza.wav";
    entry.method = kMethodDeflate;
    entry.crc = Crc32(zeros);
    entry.size = static_cast<std::uint32_t>(zeros.size());
    entry.data = RawDeflate(zeros, 9);
    MemorySource source(BuildZip({entry}).bytes);
    Cp852CodePage oem;
    const ZipListing listing = ReadZipListing(source, oem);
    ASSERT_EQ(listing.problem, ZipProblem::None);
    ZerosOutput output;
    EXPECT_EQ(ExtractEntry(source, listing.entries.at(0), output), ZipProblem::None);
    EXPECT_EQ(output.count, zeros.size());
    EXPECT_TRUE(output.allZeros);
}
#endif

TEST(ZipHostile, OutputRefusingStopsTheExtraction) {
    const std::string zip = BuildZip({DeflatedEntry("a.wav", std::string(300000, 'a'))}).bytes;
    MemorySource source(zip);
    Cp852CodePage oem;
    const ZipListing listing = ReadZipListing(source, oem);
    ASSERT_EQ(listing.problem, ZipProblem::None);
    StringOutput output;
    output.limit = 100000;
    EXPECT_EQ(ExtractEntry(source, listing.entries[0], output), ZipProblem::ExtractWriteFailed);
}

// Names without the UTF-8 flag: the Unicode Path field counts only when its
// CRC-32 is that of the name it stands beside (a tool that renamed the entry
// may have left an old one); otherwise the OEM code page.
TEST(ZipHostile, UnicodePathFieldCountsOnlyWithTheRightCrc) {
    const std::string oemName = "\x9D\xA2\x64\xAB.wav";  // Łódź.wav in 852
    const auto withField = [&](std::uint32_t crc, std::string utf8, char version) {
        RawEntry entry = StoredEntry(oemName, "x");
        Put16(entry.extra, 0x7075);
        Put16(entry.extra, static_cast<std::uint16_t>(5 + utf8.size()));
        entry.extra += version;
        Put32(entry.extra, crc);
        entry.extra += utf8;
        return BuildZip({entry}).bytes;
    };
    Cp852CodePage oem;
    const std::uint32_t right = Crc32(oemName);
    struct {
        std::string zip;
        const char* name;
    } const cases[] = {
        {withField(right, "Łódź — nowa.wav", 1), "Łódź — nowa.wav"},
        {withField(right ^ 1, "Stara.wav", 1), "Łódź.wav"},
        {withField(right, "Stara.wav", 2), "Łódź.wav"},
        {BuildZip({StoredEntry(oemName, "x")}).bytes, "Łódź.wav"},
    };
    for (const auto& c : cases) {
        const Extracted read = ReadWholeZip(c.zip, oem);
        ASSERT_EQ(read.problem, ZipProblem::None);
        EXPECT_EQ(ToUtf8(read.entries.at(0).name), c.name);
    }
    // A matching field with invalid UTF-8 is refused, not passed over.
    EXPECT_EQ(ReadWholeZip(withField(right, "\xFF.wav", 1), oem).problem,
              ZipProblem::NameBadEncoding);
}

// Names without the UTF-8 flag and without a matching Unicode Path field:
// UTF-8 when the whole name is well-formed UTF-8 with a character beyond
// ASCII (as Info-ZIP's zip writes names on Linux), else the OEM code page (as
// Windows' compressed folders write them). A matching field comes first.
//
// Some code page 852 names are well-formed UTF-8 too: in Polish only capitals
// where Ó (E0) is followed by one of Ą Ę Ż (A4 A8 BD) and another letter
// with a diacritic, as "RÓŻĄ"; in Czech "ěž", "Ďá" and the like. They are
// read as UTF-8, a wrong name but still one that passes every check: reading
// Info-ZIP's names right is worth more than these, and a tool that writes
// the Unicode Path field (Info-ZIP's zip on Windows, ours) gets them right.
TEST(ZipHostile, NamesWithoutTheFlagByTable) {
    const auto unicodePath = [](std::string_view raw, std::string_view utf8) {
        std::string field;
        Put16(field, 0x7075);
        Put16(field, static_cast<std::uint16_t>(5 + utf8.size()));
        field += '\x01';
        Put32(field, Crc32(raw));
        return field + std::string(utf8);
    };
    struct {
        const char* what;
        std::string raw;
        std::string extra;
        const char* name;
    } const cases[] = {
        {"ASCII", "Powitanie.wav", "", "Powitanie.wav"},
        {"UTF-8", "Powitanie_ąęł.wav", "", "Powitanie_ąęł.wav"},
        {"UTF-8 in folders", "Zestaw Głośny/Żółw/ŻÓŁW ĄĘ.wav", "",
         "Zestaw Głośny/Żółw/ŻÓŁW ĄĘ.wav"},
        {"UTF-8 beyond code page 852", "Привет/音.wav", "", "Привет/音.wav"},
        {"852", "Powitanie_\xA5\xA9\x88.wav", "", "Powitanie_ąęł.wav"},
        {"852 starting with a byte UTF-8 continues with", "\x9D\xA2\x64\xAB.wav", "", "Łódź.wav"},
        {"852 ending with a UTF-8 lead byte", "KO\xE3", "", "KOŃ"},
        {"852 with a UTF-8 lead byte and too few continuation bytes", "\x9D\xE0\xBDKO.wav", "",
         "ŁÓŻKO.wav"},
        {"UTF-8 Ą followed by 852 ą: not UTF-8 as a whole", "\xC4\x84\xA5.wav", "", "─äą.wav"},
        {"an overlong UTF-8 form", "a\xC0\xAF.wav", "", "a└».wav"},
        {"852 that is well-formed UTF-8", "R\xE0\xBD\xA4.wav", "", "R\u0F64.wav"},
        {"Czech 852 that is well-formed UTF-8", "B\xD8\xA7.wav", "", "B\u0627.wav"},
        {"a matching field over UTF-8", "Stara_ąę.wav",
         unicodePath("Stara_ąę.wav", "Nowa_żółw.wav"), "Nowa_żółw.wav"},
        {"a matching field over 852 that is UTF-8", "R\xE0\xBD\xA4.wav",
         unicodePath("R\xE0\xBD\xA4.wav", "RÓŻĄ.wav"), "RÓŻĄ.wav"},
        {"a field for another name over UTF-8", "Stara_ąę.wav",
         unicodePath("Stara.wav", "Nowa_żółw.wav"), "Stara_ąę.wav"},
    };
    Cp852CodePage oem;
    for (const auto& c : cases) {
        RawEntry entry = StoredEntry(c.raw, "x");
        entry.extra = c.extra;
        const Extracted read = ReadWholeZip(BuildZip({entry}).bytes, oem);
        ASSERT_EQ(read.problem, ZipProblem::None) << c.what;
        EXPECT_EQ(ToUtf8(read.entries.at(0).name), c.name) << c.what;
    }
}

// What other tools write and we must read: a comment after the end record,
// data descriptors (with and without their signature) and a folder entry.
TEST(ZipHostile, CommentsDescriptorsAndFoldersAreAccepted) {
    RawEntry described = DeflatedEntry("Zestaw/b.wav", std::string(3000, 'b'));
    described.descriptor = true;
    RawEntry folder = StoredEntry("Zestaw/", "");
    std::string comment(65535, 'c');
    comment.replace(100, 4, "PK\x05\x06");
    const std::string zip =
        BuildZip({folder, described, StoredEntry("Zestaw/a.wav", "a")}, comment).bytes;
    Cp852CodePage oem;
    Extracted read = ReadWholeZip(zip, oem);
    ASSERT_EQ(read.problem, ZipProblem::None);
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_TRUE(read.entries[0].folder);
    EXPECT_EQ(ToUtf8(read.entries[0].name), "Zestaw");
    EXPECT_EQ(read.entries[1].content, std::string(3000, 'b'));

    // The descriptor without its signature: 4 bytes less, offsets after it
    // moved.
    RawZip withSignature = BuildZip({described, StoredEntry("a.wav", "a")});
    const std::size_t descriptor = 30 + described.name.size() + described.data.size();
    std::string unwithSignature =
        withSignature.bytes.substr(0, descriptor) + withSignature.bytes.substr(descriptor + 4);
    Patch32(unwithSignature, withSignature.central[1] - 4 + 42,
            static_cast<std::uint32_t>(withSignature.local[1] - 4));
    Patch32(unwithSignature, withSignature.end - 4 + 16,
            static_cast<std::uint32_t>(withSignature.central[0] - 4));
    read = ReadWholeZip(unwithSignature, oem);
    ASSERT_EQ(read.problem, ZipProblem::None);
    EXPECT_EQ(read.entries.at(0).content, std::string(3000, 'b'));
}

TEST(ZipHostile, ProblemTextsArePlainPolishSentences) {
    EXPECT_EQ(ToUtf8(ZipProblemText(ZipProblem::NotZip)),
              "Plik nie jest archiwum ZIP albo jest uszkodzony.");
    EXPECT_EQ(ToUtf8(ZipProblemText(ZipProblem::Encrypted)), "Paczka jest zaszyfrowana.");
    EXPECT_EQ(ToUtf8(ZipProblemText(ZipProblem::TooLarge)), "Paczka jest za duża.");
    EXPECT_EQ(ToUtf8(ZipProblemText(ZipProblem::Zip64)),
              "Paczka używa formatu ZIP64, którego program nie obsługuje.");
    EXPECT_EQ(ToUtf8(ZipProblemText(ZipProblem::NameParent, u"../a\nb.wav")),
              "Paczka zawiera niedozwoloną nazwę pliku: ../a\xEF\xBF\xBD"
              "b.wav");
    for (int value = 1; value <= static_cast<int>(ZipProblem::PackWriterMisused); ++value) {
        EXPECT_FALSE(ZipProblemText(static_cast<ZipProblem>(value)).empty()) << value;
    }
}

// The extended timestamp's modification time is taken only when its flags
// announce it and the field holds it; a time before 1970 stays negative.
TEST(ZipHostile, ExtendedTimestampCountsOnlyWhenComplete) {
    const auto field = [](std::string content) {
        std::string extra = "UT";
        extra += static_cast<char>(content.size());
        extra += '\0';
        return extra + content;
    };
    const struct {
        const char* what;
        std::string extra;
        bool has;
        std::int64_t seconds;
    } cases[] = {
        {"none", "", false, 0},
        {"modification time", field(std::string("\x01\xBA\x7C\xC8\x60", 5)), true, 1623751866},
        {"all three times", field(std::string("\x07\x00\x00\x00\x80", 5)), true, -2147483648LL},
        {"flags without it", field(std::string("\x02\xBA\x7C\xC8\x60", 5)), false, 0},
        {"cut short", field(std::string("\x01\xBA\x7C", 3)), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawEntry entry = StoredEntry("a.wav", "RIFF");
        entry.extra = c.extra;
        MemorySource source(BuildZip({entry}).bytes);
        Cp852CodePage oem;
        const ZipListing listing = ReadZipListing(source, oem);
        ASSERT_EQ(listing.problem, ZipProblem::None);
        ASSERT_EQ(listing.entries.size(), 1u);
        EXPECT_EQ(listing.entries[0].hasUnixModified, c.has);
        EXPECT_EQ(listing.entries[0].unixModified, c.seconds);
    }
}

}  // namespace
