/*
 * Builds ZIP archives in memory and checks which ZipProblem the reader returns for them, or None
 * for those it must accept. Entries are made as RawEntry values and joined by BuildZip, whose
 * RawZip result also gives the offsets of the local headers, central records and end record. A
 * defect is introduced either in the RawEntry before building or by patching the finished bytes.
 * Most tests then list and extract through ReadWholeZip; two call ReadZipListing and ExtractEntry
 * themselves, to watch the reads and writes or to make the output refuse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Cp852CodePage.h"
#include "tests/support/ZipTesting.h"
#include "xml/Utf8.h"
#include "zip/ZipRecords.h"

// Archives from strangers, made by hand: each breaks one rule and must give
// its own problem, from the listing or from extracting every entry.

namespace {

// General purpose flag bit 11, which marks an entry's name as UTF-8; without it the reader falls
// back to the OEM code page.
constexpr std::uint16_t kUtf8 = 0x0800;

// Assigns the flags rather than adding to them, so set further flags on the returned entry. The
// name's bytes are not checked here, which lets a case pass invalid UTF-8.
RawEntry Utf8Entry(std::string name, std::string_view content) {
    RawEntry entry = StoredEntry(std::move(name), content);
    entry.flags = kUtf8;
    return entry;
}

// Text that deflate cannot shrink much.
std::string RandomishText(std::size_t size) {
    std::string text;
    // The fixed start value makes the text the same on each run. The multiplication overflows on
    // purpose: unsigned arithmetic wraps, which is well defined.
    unsigned state = 12345;
    while (text.size() < size) {
        state = state * 1103515245 + 12345;
        // Uses the bits from 16 up because the low bits of such a generator repeat after short
        // periods. The remainder is 0 to 25, so the result stays within 'a' to 'z'.
        text += static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

// For cases whose defect is already in the entries. The offsets are dropped, so a case that
// patches bytes afterwards must call BuildZip itself.
std::string Zip(const std::vector<RawEntry>& entries) {
    return BuildZip(entries).bytes;
}

// Both headers of entry i say the same new value at a field's offset in
// the local header (central offsets are 16 further on for these fields).
void PatchBoth32(RawZip& zip, std::size_t i, std::size_t localField, std::uint32_t value) {
    Patch32(zip.bytes, zip.local[i] + localField, value);
    // The same field lies 2 bytes further into a central record, which has one more 16-bit field
    // near its start: the CRC is at 14 locally and 16 centrally, the uncompressed size at 22 and
    // 24.
    Patch32(zip.bytes, zip.central[i] + localField + 2, value);
}

// Offsets from the start of a local header, as PatchBoth32 expects them; the central counterparts
// must not be passed.
constexpr std::size_t kCrcField = 14;
constexpr std::size_t kCompressedField = 18;
constexpr std::size_t kSizeField = 22;

// Has one stored and one deflated entry, so the accepted case goes through both methods. The
// truncation cases call it twice, once for the bytes and once for the length, and so need it to
// give the same archive each time.
std::string WellFormed() {
    return Zip({StoredEntry("a.wav", "aaaa"), DeflatedEntry("b.wav", std::string(5000, 'b'))});
}

// One row of the table: make builds the archive only when the loop reaches the row, and what
// labels a failed expectation.
struct HostileCase {
    const char* what;
    std::function<std::string()> make;
    ZipProblem problem;
};

TEST(ZipHostile, EachArchiveGivesItsOwnProblem) {
    const HostileCase cases[] = {
        {"a well-formed archive", WellFormed, ZipProblem::None},
        {"../ name", [] { return Zip({StoredEntry("../x.wav", "x")}); }, ZipProblem::NameParent},
        {"..\\ name", [] { return Zip({StoredEntry("..\\x.wav", "x")}); },
         ZipProblem::NameBackslash},
        {"absolute name", [] { return Zip({StoredEntry("/tmp/x.wav", "x")}); },
         ZipProblem::NameAbsolute},
        {"drive name", [] { return Zip({StoredEntry("C:/x.wav", "x")}); }, ZipProblem::NameDrive},
        {"colon name", [] { return Zip({StoredEntry("x.wav:ads", "x")}); }, ZipProblem::NameColon},
        {"device name", [] { return Zip({StoredEntry("sub/nul.wav", "x")}); },
         ZipProblem::NameDevice},
        {"trailing dot", [] { return Zip({StoredEntry("sub./x.wav", "x")}); },
         ZipProblem::NameTrailingDotOrSpace},
        {"control character", [] { return Zip({StoredEntry(std::string("a\0b", 3), "x")}); },
         ZipProblem::NameControl},
        {"names differing only in case",
         [] {
             // The names differ in ASCII letters and in ź/Ź and ę/Ę, so folding only A to Z would
             // not find the duplicate.
             return Zip({Utf8Entry("Dźwięk.wav", "x"), Utf8Entry("DŹWIĘK.wav", "y")});
         },
         ZipProblem::NameDuplicate},
        {"a file where a folder is needed",
         [] {
             // The file "a" and the folder "A" clash only when case is ignored, so this check has
             // to fold names as the duplicate check does.
             return Zip({StoredEntry("a", "x"), StoredEntry("A/b.wav", "y")});
         },
         ZipProblem::NameFileAsFolder},
        {"invalid UTF-8 with the flag", [] { return Zip({Utf8Entry("a\xC0\xAF.wav", "x")}); },
         ZipProblem::NameBadEncoding},
        {"empty name", [] { return Zip({StoredEntry("", "x")}); }, ZipProblem::NameEmpty},
        {"folder with data", [] { return Zip({StoredEntry("dir/", "x")}); },
         ZipProblem::FolderWithData},
        {"encrypted entry",
         [] {
             RawEntry entry = StoredEntry("a.wav", "xxxxxxxxxxxxxxx");
             // Bit 0 of the flags marks an encrypted entry.
             entry.flags = 1;
             return Zip({entry});
         },
         ZipProblem::Encrypted},
        {"strong encryption",
         [] {
             RawEntry entry = StoredEntry("a.wav", "x");
             // Only bit 6 is set here and bit 0 stays clear, so a reader testing bit 0 alone would
             // let this entry through.
             entry.flags = 1 << 6;
             return Zip({entry});
         },
         ZipProblem::Encrypted},
        {"unknown method",
         [] {
             RawEntry entry = StoredEntry("a.wav", "x");
             entry.method = 12;  // bzip2
             return Zip({entry});
         },
         ZipProblem::UnsupportedMethod},
        {"truncated archive", [] { return WellFormed().substr(0, WellFormed().size() - 1); },
         ZipProblem::NotZip},
        {"half an archive", [] { return WellFormed().substr(0, WellFormed().size() / 2); },
         ZipProblem::NotZip},
        {"not an archive", [] { return std::string("RIFF....WAVEfmt and no end record"); },
         ZipProblem::NotZip},
        {"empty file", [] { return std::string(); }, ZipProblem::NotZip},
        {"central directory lying about a size",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa")});
             // Both central sizes, compressed at 20 and uncompressed at 24, become 3. They still
             // agree with each other, as a stored entry's must, and differ only from the 4 in the
             // local header.
             Patch32(zip.bytes, zip.central[0] + 20, 3);
             Patch32(zip.bytes, zip.central[0] + 24, 3);
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"central directory lying about an offset",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa"), StoredEntry("b.wav", "bbbb")});
             // Offset 42 of a central record holds the position of its local header. Position 4 is
             // inside the first header, just past its signature, so no signature is found there.
             Patch32(zip.bytes, zip.central[1] + 42, 4);
             return zip.bytes;
         },
         ZipProblem::BadLocalHeader},
        {"central record pointing at another entry's header",
         [] {
             // Equal contents give both entries the same sizes and CRC, so the name is what tells
             // b.wav's central record from the header of a.wav.
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa"), StoredEntry("b.wav", "aaaa")});
             Patch32(zip.bytes, zip.central[1] + 42, 0);
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"local offset past the archive",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa")});
             Patch32(zip.bytes, zip.central[0] + 42, 0x10000);
             return zip.bytes;
         },
         ZipProblem::Truncated},
        {"end record lying about the directory's offset",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa")});
             Patch32(zip.bytes, zip.end + 16, 1);
             return zip.bytes;
         },
         ZipProblem::BadCentralDirectory},
        {"end record counting more entries",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa")});
             // The end record holds the entry count twice, for this disk at 8 and in total at 10.
             // Both are changed so that they agree and only the directory itself contradicts them.
             Patch16(zip.bytes, zip.end + 8, 2);
             Patch16(zip.bytes, zip.end + 10, 2);
             return zip.bytes;
         },
         ZipProblem::BadCentralDirectory},
        {"end record counting fewer entries",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a"), StoredEntry("b.wav", "b")});
             Patch16(zip.bytes, zip.end + 8, 1);
             Patch16(zip.bytes, zip.end + 10, 1);
             return zip.bytes;
         },
         ZipProblem::BadCentralDirectory},
        {"an entry hidden inside another one's data",
         [] {
             const RawEntry inner = StoredEntry("b.wav", "bbb");
             // A complete local entry of 38 bytes: 30 of fixed header, 5 of name and 3 of data. It
             // becomes the content of a.wav.
             const std::string innerLocal = BuildZip({inner}).bytes.substr(0, 30 + 5 + 3);
             RawZip zip = BuildZip({StoredEntry("a.wav", innerLocal), inner});
             // The data of a.wav starts at 30 + 5 = 35, where the inner copy's header lies. That
             // header matches b.wav's central record in full, so only the shared bytes give the
             // archive away.
             Patch32(zip.bytes, zip.central[1] + 42, 30 + 5);
             return zip.bytes;
         },
         ZipProblem::Overlap},
        {"an entry's data running into the central directory",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa")});
             // The data starts at 35 and the directory at 39, so a length of 10 reaches 45, 6
             // bytes into the directory. Both sizes change in both headers, or a size mismatch
             // could be reported instead.
             PatchBoth32(zip, 0, kCompressedField, 10);
             PatchBoth32(zip, 0, kSizeField, 10);
             return zip.bytes;
         },
         ZipProblem::Overlap},
        {"a small archive declaring many GiB",
         [] {
             RawZip zip = BuildZip({DeflatedEntry("a.wav", std::string(100, 'a')),
                                    DeflatedEntry("b.wav", std::string(100, 'b'))});
             PatchBoth32(zip, 0, kSizeField, 0xF0000000);
             PatchBoth32(zip, 1, kSizeField, 0xF0000000);
             return zip.bytes;
         },
         ZipProblem::TooLarge},
        {"sizes just above 2 GiB in all",
         [] {
             RawZip zip = BuildZip({DeflatedEntry("a.wav", std::string(100, 'a')),
                                    DeflatedEntry("b.wav", std::string(100, 'b'))});
             // Each size alone is about 1 GiB; only their sum, 0x80000001 or 2 GiB plus one byte,
             // is too much. The check therefore has to add up the entries.
             PatchBoth32(zip, 0, kSizeField, 0x40000000);
             PatchBoth32(zip, 1, kSizeField, 0x40000001);
             return zip.bytes;
         },
         ZipProblem::TooLarge},
        {"too many entries declared",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a")});
             // The directory still has one record, so the count also contradicts it. Expecting
             // TooManyEntries means the limit is applied before the directory is compared with the
             // count.
             Patch16(zip.bytes, zip.end + 8, 10001);
             Patch16(zip.bytes, zip.end + 10, 10001);
             return zip.bytes;
         },
         ZipProblem::TooManyEntries},
        {"split over disks",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a")});
             Patch16(zip.bytes, zip.end + 4, 1);
             return zip.bytes;
         },
         ZipProblem::MultiDisk},
        {"entry on another disk",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a")});
             Patch16(zip.bytes, zip.central[0] + 34, 1);
             return zip.bytes;
         },
         ZipProblem::MultiDisk},
        {"ZIP64 marker in the end record",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a")});
             // All bits set in a 32-bit field means that the real value is in a ZIP64 record.
             Patch32(zip.bytes, zip.end + 16, 0xFFFFFFFF);
             return zip.bytes;
         },
         ZipProblem::Zip64},
        {"ZIP64 marker in a size",
         [] {
             RawZip zip = BuildZip({DeflatedEntry("a.wav", "a")});
             PatchBoth32(zip, 0, kSizeField, 0xFFFFFFFF);
             return zip.bytes;
         },
         ZipProblem::Zip64},
        {"ZIP64 extra field",
         [] {
             RawEntry entry = StoredEntry("a.wav", "a");
             // Field id 1 and length 8, both little-endian, then 8 bytes of body. The headers'
             // sizes are ordinary, so the field's presence alone must be enough. The explicit
             // length 4 keeps the zero bytes, at which the literal would otherwise end.
             entry.extra = std::string("\x01\x00\x08\x00", 4) + std::string(8, '\0');
             return Zip({entry});
         },
         ZipProblem::Zip64},
        {"ZIP64 end locator",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a")});
             std::string locator;
             Put32(locator, 0x07064B50);
             locator += std::string(16, '\0');
             // The 20-byte locator goes between the directory and the end record. The directory
             // does not move, so the offset in the end record stays right.
             std::string bytes = zip.bytes.substr(0, zip.end) + locator + zip.bytes.substr(zip.end);
             return bytes;
         },
         ZipProblem::Zip64},
        {"extra field running past its record",
         [] {
             RawEntry entry = StoredEntry("a.wav", "a");
             // The field declares 0x20 = 32 bytes of body, but only one follows its 4-byte header.
             entry.extra = std::string("\x75\x70\x20\x00\x01", 5);
             return Zip({entry});
         },
         ZipProblem::BadExtraField},
        {"local flags differing",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a")});
             // The name is plain ASCII and reads the same with or without the UTF-8 flag, so the
             // flags themselves have to be compared.
             Patch16(zip.bytes, zip.local[0] + 6, kUtf8);
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"local name differing",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "a")});
             zip.bytes[zip.local[0] + 30] = 'b';
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"data descriptor disagreeing",
         [] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(300, 'a'));
             entry.descriptor = true;
             RawZip zip = BuildZip({entry});
             // The descriptor follows the 30-byte header, the 5-byte name and the compressed data.
             // Its signature, CRC and compressed size take 12 bytes, so the next line changes the
             // uncompressed size, from 300 to 299.
             const std::size_t descriptor = zip.local[0] + 30 + 5 + entry.data.size();
             Patch32(zip.bytes, descriptor + 12, 299);
             return zip.bytes;
         },
         ZipProblem::BadDataDescriptor},
        {"a descriptor's data running past the archive",
         [] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(300, 'a'));
             entry.descriptor = true;
             RawZip zip = BuildZip({entry});
             // Only the central record changes. For an entry with a descriptor the expected answer
             // is Truncated, not HeaderMismatch: the 1 MiB length has to be held against the
             // archive's end.
             Patch32(zip.bytes, zip.central[0] + 20, 0x100000);
             return zip.bytes;
         },
         ZipProblem::Truncated},
        {"an entry inflating past its declared size",
         [] {
             RawZip zip = BuildZip({DeflatedEntry("a.wav", std::string(100000, 'a'))});
             // One byte less than the stream yields, the smallest excess there can be; the case
             // below declares one byte too many.
             PatchBoth32(zip, 0, kSizeField, 99999);
             return zip.bytes;
         },
         ZipProblem::PastDeclaredSize},
        {"an entry inflating short of its declared size",
         [] {
             RawZip zip = BuildZip({DeflatedEntry("a.wav", std::string(1000, 'a'))});
             PatchBoth32(zip, 0, kSizeField, 1001);
             return zip.bytes;
         },
         ZipProblem::SizeMismatch},
        {"CRC mismatch, stored",
         [] {
             RawZip zip = BuildZip({StoredEntry("a.wav", "aaaa")});
             // Both headers get the same wrong CRC, so they agree and the fault shows only once
             // the content has been read.
             PatchBoth32(zip, 0, kCrcField, 0x12345678);
             return zip.bytes;
         },
         ZipProblem::CrcMismatch},
        {"CRC mismatch, deflated",
         [] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(1000, 'a'));
             entry.crc ^= 1;
             return Zip({entry});
         },
         ZipProblem::CrcMismatch},
        {"compressed data ending early",
         [] {
             RawEntry entry = DeflatedEntry("a.wav", RandomishText(3000));
             // Text that hardly shrinks leaves a stream long enough for the cut to fall in the
             // middle of it; a run of one letter would deflate to a few bytes.
             entry.data.resize(entry.data.size() / 2);
             return Zip({entry});
         },
         ZipProblem::DataEndsEarly},
        {"garbage after the deflate stream",
         [] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(1000, 'a'));
             // The stream before these 7 bytes is whole and gives the right content, so reaching
             // its end is not enough: the compressed data must be used up as well.
             entry.data += "garbage";
             return Zip({entry});
         },
         ZipProblem::TrailingData},
        {"invalid deflate block",
         [] {
             RawEntry entry = DeflatedEntry("a.wav", "x");
             entry.data = std::string("\x07\x00\x00\x00", 4);  // last block, reserved type
             return Zip({entry});
         },
         ZipProblem::CorruptData},
    };
    Cp852CodePage oem;
    for (const HostileCase& c : cases) {
        const Extracted read = ReadWholeZip(c.make(), oem);
        // EXPECT, not ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(read.problem, c.problem) << c.what;
        // Guards against a reader that reports no problem but loses entries; WellFormed has two.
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
    // Makes sure the entry really is a bomb. Deflate can reach about 1032 to 1, which brings these
    // 16 MiB down to some 16 KB.
    ASSERT_LT(zip.bytes.size(), 40000u);
    PatchBoth32(zip, 0, kSizeField, 1000000);
    MemorySource source(zip.bytes);
    Cp852CodePage oem;
    const ZipListing listing = ReadZipListing(source, oem);
    // The listing accepts the false size because both headers state it; only inflating reveals it.
    // The ASSERT also protects the use of entries[0] below.
    ASSERT_EQ(listing.problem, ZipProblem::None);
    StringOutput output;
    EXPECT_EQ(ExtractEntry(source, listing.entries[0], output), ZipProblem::PastDeclaredSize);
    EXPECT_LE(output.bytes.size(), 1000000u);
    EXPECT_LE(output.largestWrite, kZipChunkSize);
    EXPECT_LE(source.largestRead, kZipChunkSize + 22);  // the end record's search reads more
}

TEST(ZipHostile, OutputRefusingStopsTheExtraction) {
    const std::string zip = BuildZip({DeflatedEntry("a.wav", std::string(300000, 'a'))}).bytes;
    MemorySource source(zip);
    Cp852CodePage oem;
    const ZipListing listing = ReadZipListing(source, oem);
    ASSERT_EQ(listing.problem, ZipProblem::None);
    StringOutput output;
    // The archive is sound and its 300000 bytes exceed this limit, so the output is what ends the
    // extraction. That must be told apart from a fault in the archive.
    output.limit = 100000;
    EXPECT_EQ(ExtractEntry(source, listing.entries[0], output), ZipProblem::ExtractWriteFailed);
}

// Names without the UTF-8 flag: the Unicode Path field counts only when its
// CRC-32 is that of the name it stands beside (a tool that renamed the entry
// may have left an old one); otherwise the OEM code page.
TEST(ZipHostile, UnicodePathFieldCountsOnlyWithTheRightCrc) {
    // The letter d is written as \x64 because it is also a hex digit: directly after \xA2 it would
    // be taken into that escape.
    const std::string oemName = "\x9D\xA2\x64\xAB.wav";  // Łódź.wav in 852
    const auto withField = [&](std::uint32_t crc, std::string utf8, char version) {
        RawEntry entry = StoredEntry(oemName, "x");
        Put16(entry.extra, 0x7075);
        // The length counts what follows it: 1 byte of version, 4 of CRC and the name. For
        // "Stara.wav" that is 5 + 9 = 14.
        Put16(entry.extra, static_cast<std::uint16_t>(5 + utf8.size()));
        entry.extra += version;
        Put32(entry.extra, crc);
        entry.extra += utf8;
        return BuildZip({entry}).bytes;
    };
    Cp852CodePage oem;
    // Taken over the raw OEM bytes as they stand in the header, not over the decoded name.
    const std::uint32_t right = Crc32(oemName);
    // The field counts in the first row only. The others have a CRC one bit off, a version other
    // than 1 despite the right CRC, and no field at all. The dash in the first name does not exist
    // in code page 852, so that name can only have come from the field.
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

// What other tools write and we must read: a comment after the end record,
// data descriptors (with and without their signature) and a folder entry.
TEST(ZipHostile, CommentsDescriptorsAndFoldersAreAccepted) {
    RawEntry described = DeflatedEntry("Zestaw/b.wav", std::string(3000, 'b'));
    described.descriptor = true;
    RawEntry folder = StoredEntry("Zestaw/", "");
    // The longest comment its 16-bit length field allows, which puts the end record as far from
    // the end of the archive as it can be.
    std::string comment(65535, 'c');
    // A false end record signature, which a search from the back meets before the real one. Read
    // as a record it would claim a comment of 0x6363 = 25443 bytes, while 65413 follow it, so the
    // signature alone must not settle the search.
    comment.replace(100, 4, "PK\x05\x06");
    const std::string zip =
        BuildZip({folder, described, StoredEntry("Zestaw/a.wav", "a")}, comment).bytes;
    Cp852CodePage oem;
    Extracted read = ReadWholeZip(zip, oem);
    ASSERT_EQ(read.problem, ZipProblem::None);
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_TRUE(read.entries[0].folder);
    // The slash that marks the folder is not part of the name returned.
    EXPECT_EQ(ToUtf8(read.entries[0].name), "Zestaw");
    EXPECT_EQ(read.entries[1].content, std::string(3000, 'b'));

    // The descriptor without its signature: 4 bytes less, offsets after it
    // moved.
    RawZip withSignature = BuildZip({described, StoredEntry("a.wav", "a")});
    // Counted from the start of the archive, which works because the described entry is the first
    // one and has no extra field.
    const std::size_t descriptor = 30 + described.name.size() + described.data.size();
    std::string unwithSignature =
        withSignature.bytes.substr(0, descriptor) + withSignature.bytes.substr(descriptor + 4);
    // What lies after the cut is 4 bytes lower, so both the place to patch and the value written
    // there are reduced by 4. The first central record needs no change, since its local header
    // lies before the cut.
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
    // The newline in the name comes out as U+FFFD, the bytes EF BF BD, so a name cannot break the
    // message into lines. The expected literal is split because the b after \xBD would be read as
    // another hex digit.
    EXPECT_EQ(ToUtf8(ZipProblemText(ZipProblem::NameParent, u"../a\nb.wav")),
              "Paczka zawiera niedozwoloną nazwę pliku: ../a\xEF\xBF\xBD"
              "b.wav");
    // Checks the values from 1 up to PackWriterMisused. An enumerator added after that one is not
    // covered until this bound is moved.
    for (int value = 1; value <= static_cast<int>(ZipProblem::PackWriterMisused); ++value) {
        EXPECT_FALSE(ZipProblemText(static_cast<ZipProblem>(value)).empty()) << value;
    }
}

}  // namespace
