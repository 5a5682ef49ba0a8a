/*
 * Makes a table of small ZIP archives, nearly all broken, each paired with the problem a reader is
 * expected to report. A case either spoils an entry before BuildZip lays the archive out, or
 * patches the finished bytes at the positions RawZip gives for local headers, central records and
 * the end record. Which copy of a field is patched decides the outcome: one copy alone makes the
 * headers disagree, while both together leave them agreeing on a false value. Nothing is built
 * until a case's function is called.
 */
#include "tests/support/HostileZips.h"

#include "zip/ZipRecords.h"

namespace {

// Bit 11 of an entry's flags, which declares its name to be UTF-8.
constexpr std::uint16_t kUtf8 = 0x0800;

// Declares the name UTF-8 without checking it, so a case can also pass bytes that are not valid
// UTF-8.
RawEntry Utf8Entry(std::string name, std::string_view content) {
    RawEntry entry = StoredEntry(std::move(name), content);
    entry.flags = kUtf8;
    return entry;
}

// Text that deflate cannot shrink much.
std::string RandomishText(std::size_t size) {
    // The fixed seed and wrapping unsigned arithmetic give the same text on every run where
    // unsigned has 32 bits. The first state is then 3554416254; its upper half, 54236, is 2086
    // times 26, so the text starts with 'a'. The upper bits are used because the low bits of such
    // a generator repeat quickly.
    std::string text;
    unsigned state = 12345;
    while (text.size() < size) {
        state = state * 1103515245 + 12345;
        text += static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

}  // namespace

// The returned functions run after this one has ended, so the lambdas capture by value; a
// reference to the tail or to a local lambda would dangle by then.
std::vector<HostileCase> HostileZips(const std::vector<RawEntry>& tail) {
    const auto build = [tail](std::vector<RawEntry> entries) {
        // The tail goes last, so indexes 0 and 1 of the archive's positions stay with the case's
        // own entries whatever the tail holds.
        entries.insert(entries.end(), tail.begin(), tail.end());
        return BuildZip(entries);
    };
    const auto Zip = [build](std::vector<RawEntry> entries) {
        return build(std::move(entries)).bytes;
    };
    const auto wellFormed = [Zip] {
        return Zip({StoredEntry("a.wav", "aaaa"), DeflatedEntry("b.wav", std::string(5000, 'b'))});
    };
    // The cases that falsify the end record's entry count must add the tail's entries to their
    // own.
    const auto count = static_cast<std::uint16_t>(tail.size());
    return {
        {"a well-formed archive", wellFormed, ZipProblem::None},
        {"../ name", [=] { return Zip({StoredEntry("../x.wav", "x")}); }, ZipProblem::NameParent},
        {"..\\ name", [=] { return Zip({StoredEntry("..\\x.wav", "x")}); },
         ZipProblem::NameBackslash},
        {"absolute name", [=] { return Zip({StoredEntry("/tmp/x.wav", "x")}); },
         ZipProblem::NameAbsolute},
        {"drive name", [=] { return Zip({StoredEntry("C:/x.wav", "x")}); }, ZipProblem::NameDrive},
        {"colon name", [=] { return Zip({StoredEntry("x.wav:ads", "x")}); }, ZipProblem::NameColon},
        {"device name", [=] { return Zip({StoredEntry("sub/nul.wav", "x")}); },
         ZipProblem::NameDevice},
        {"trailing dot", [=] { return Zip({StoredEntry("sub./x.wav", "x")}); },
         ZipProblem::NameTrailingDotOrSpace},
        {"control character", [=] { return Zip({StoredEntry(std::string("a\0b", 3), "x")}); },
         ZipProblem::NameControl},
        {"names differing only in case",
         [=] {
             // The names differ in ź and ę as well as in ASCII letters, so folding only ASCII case
             // would miss the clash.
             return Zip({Utf8Entry("Dźwięk.wav", "x"), Utf8Entry("DŹWIĘK.wav", "y")});
         },
         ZipProblem::NameDuplicate},
        {"a file where a folder is needed",
         [=] {
             // The file "a" and the folder "A" are one name where case is ignored, so the second
             // entry would need a folder where a file stands.
             return Zip({StoredEntry("a", "x"), StoredEntry("A/b.wav", "y")});
         },
         ZipProblem::NameFileAsFolder},
        {"invalid UTF-8 with the flag", [=] { return Zip({Utf8Entry("a\xC0\xAF.wav", "x")}); },
         ZipProblem::NameBadEncoding},
        {"empty name", [=] { return Zip({StoredEntry("", "x")}); }, ZipProblem::NameEmpty},
        {"folder with data", [=] { return Zip({StoredEntry("dir/", "x")}); },
         ZipProblem::FolderWithData},
        {"encrypted entry",
         [=] {
             RawEntry entry = StoredEntry("a.wav", "xxxxxxxxxxxxxxx");
             // Bit 0 marks an encrypted entry. The data is plain letters, so the flag alone must
             // cause the refusal.
             entry.flags = 1;
             return Zip({entry});
         },
         ZipProblem::Encrypted},
        {"strong encryption",
         [=] {
             RawEntry entry = StoredEntry("a.wav", "x");
             // Bit 6 is set with bit 0 clear, so testing bit 0 alone would let this entry through.
             entry.flags = 1 << 6;
             return Zip({entry});
         },
         ZipProblem::Encrypted},
        {"unknown method",
         [=] {
             RawEntry entry = StoredEntry("a.wav", "x");
             entry.method = 12;  // bzip2
             return Zip({entry});
         },
         ZipProblem::UnsupportedMethod},
        {"truncated archive", [=] { return wellFormed().substr(0, wellFormed().size() - 1); },
         ZipProblem::NotZip},
        {"half an archive", [=] { return wellFormed().substr(0, wellFormed().size() / 2); },
         ZipProblem::NotZip},
        {"not an archive", [=] { return std::string("RIFF....WAVEfmt and no end record"); },
         ZipProblem::NotZip},
        {"empty file", [=] { return std::string(); }, ZipProblem::NotZip},
        {"central directory lying about a size",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa")});
             // Both central sizes become 3, as a stored entry needs them equal; the lie shows only
             // against the local header, which still says 4.
             Patch32(zip.bytes, zip.central[0] + 20, 3);
             Patch32(zip.bytes, zip.central[0] + 24, 3);
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"central directory lying about an offset",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa"), StoredEntry("b.wav", "bbbb")});
             // Offset 4 falls inside the first entry's local header, where no header signature
             // starts.
             Patch32(zip.bytes, zip.central[1] + 42, 4);
             return zip.bytes;
         },
         ZipProblem::BadLocalHeader},
        {"central record pointing at another entry's header",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa"), StoredEntry("b.wav", "aaaa")});
             // Both entries hold "aaaa", so size and CRC agree with the wrong header and the name
             // is what gives it away.
             Patch32(zip.bytes, zip.central[1] + 42, 0);
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"local offset past the archive",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa")});
             // Offset 65536 is past the end only while the whole archive, tail included, is
             // smaller than that.
             Patch32(zip.bytes, zip.central[0] + 42, 0x10000);
             return zip.bytes;
         },
         ZipProblem::Truncated},
        {"end record lying about the directory's offset",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa")});
             // No central record starts at byte 1, and from there the unchanged directory size no
             // longer reaches the end record.
             Patch32(zip.bytes, zip.end + 16, 1);
             return zip.bytes;
         },
         ZipProblem::BadCentralDirectory},
        {"end record counting more entries",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa")});
             // The archive holds count + 1 entries, so this claims one too many: 2 instead of 1
             // with an empty tail. The count for this disk and the total change together, so they
             // do not contradict each other.
             Patch16(zip.bytes, zip.end + 8, count + 2);
             Patch16(zip.bytes, zip.end + 10, count + 2);
             return zip.bytes;
         },
         ZipProblem::BadCentralDirectory},
        {"end record counting fewer entries",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a"), StoredEntry("b.wav", "b")});
             // Here the archive holds count + 2 entries, so one central record is left over after
             // the declared number has been read.
             Patch16(zip.bytes, zip.end + 8, count + 1);
             Patch16(zip.bytes, zip.end + 10, count + 1);
             return zip.bytes;
         },
         ZipProblem::BadCentralDirectory},
        {"an entry hidden inside another one's data",
         [=] {
             const RawEntry inner = StoredEntry("b.wav", "bbb");
             // The 30-byte header, 5-byte name and 3 bytes of data make up the whole local record;
             // the cut drops the tail and the directory.
             const std::string innerLocal = build({inner}).bytes.substr(0, 30 + 5 + 3);
             RawZip zip = build({StoredEntry("a.wav", innerLocal), inner});
             // The data of "a.wav" starts at 30 + 5 = 35, so the second central record now points
             // at the embedded copy. That copy matches it in every field, leaving the overlap as
             // the sole fault.
             Patch32(zip.bytes, zip.central[1] + 42, 30 + 5);
             return zip.bytes;
         },
         ZipProblem::Overlap},
        {"an entry's data running into the central directory",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa")});
             // Both sizes go from 4 to 10, so the entry claims six bytes that belong to whatever
             // follows its data.
             PatchBoth32(zip, 0, kCompressedField, 10);
             PatchBoth32(zip, 0, kSizeField, 10);
             return zip.bytes;
         },
         ZipProblem::Overlap},
        {"a small archive declaring many GiB",
         [=] {
             RawZip zip = build({DeflatedEntry("a.wav", std::string(100, 'a')),
                                 DeflatedEntry("b.wav", std::string(100, 'b'))});
             // Each size is 3.75 GiB, and the sum of 7.5 GiB does not fit in 32 bits. The value
             // stays below 0xFFFFFFFF, which would mean ZIP64 instead.
             PatchBoth32(zip, 0, kSizeField, 0xF0000000);
             PatchBoth32(zip, 1, kSizeField, 0xF0000000);
             return zip.bytes;
         },
         ZipProblem::TooLarge},
        {"sizes just above 2 GiB in all",
         [=] {
             RawZip zip = build({DeflatedEntry("a.wav", std::string(100, 'a')),
                                 DeflatedEntry("b.wav", std::string(100, 'b'))});
             // Each entry alone is about 1 GiB; only the sum, 0x80000001, passes 2 GiB, by one
             // byte.
             PatchBoth32(zip, 0, kSizeField, 0x40000000);
             PatchBoth32(zip, 1, kSizeField, 0x40000001);
             return zip.bytes;
         },
         ZipProblem::TooLarge},
        {"too many entries declared",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a")});
             // The directory keeps its few records, so the declared number must be refused before
             // the records are counted, or the answer would be BadCentralDirectory.
             Patch16(zip.bytes, zip.end + 8, 10001);
             Patch16(zip.bytes, zip.end + 10, 10001);
             return zip.bytes;
         },
         ZipProblem::TooManyEntries},
        {"split over disks",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a")});
             // The end record now calls itself part of disk 1, while its entry counts stay true.
             Patch16(zip.bytes, zip.end + 4, 1);
             return zip.bytes;
         },
         ZipProblem::MultiDisk},
        {"entry on another disk",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a")});
             // Offset 34 is the disk where the entry starts; the end record still describes a
             // single-disk archive.
             Patch16(zip.bytes, zip.central[0] + 34, 1);
             return zip.bytes;
         },
         ZipProblem::MultiDisk},
        {"ZIP64 marker in the end record",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a")});
             // All ones in the directory offset means the real value is in a ZIP64 record. The
             // marker has to be recognised before the number is used as an offset.
             Patch32(zip.bytes, zip.end + 16, 0xFFFFFFFF);
             return zip.bytes;
         },
         ZipProblem::Zip64},
        {"ZIP64 marker in a size",
         [=] {
             RawZip zip = build({DeflatedEntry("a.wav", "a")});
             // The marker must be tested before the size limit, or this would count as TooLarge.
             PatchBoth32(zip, 0, kSizeField, 0xFFFFFFFF);
             return zip.bytes;
         },
         ZipProblem::Zip64},
        {"ZIP64 extra field",
         [=] {
             RawEntry entry = StoredEntry("a.wav", "a");
             // Field 0x0001 with 8 bytes of data, in little-endian order. The explicit length 4 is
             // needed because the literal contains zero bytes.
             entry.extra = std::string("\x01\x00\x08\x00", 4) + std::string(8, '\0');
             return Zip({entry});
         },
         ZipProblem::Zip64},
        {"ZIP64 end locator",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a")});
             std::string locator;
             Put32(locator, 0x07064B50);
             locator += std::string(16, '\0');
             // The 20-byte locator goes directly before the end record, where the format places
             // it. The directory does not move, so the end record's offset and size stay right.
             std::string bytes = zip.bytes.substr(0, zip.end) + locator + zip.bytes.substr(zip.end);
             return bytes;
         },
         ZipProblem::Zip64},
        {"ZIP64 in the local header only",
         [=] {
             // As Python's zipfile writes an entry told to be ZIP64: the
             // local header's sizes in a ZIP64 field, the central record as
             // usual.
             RawEntry entry = StoredEntry("a.wav", "a");
             Put16(entry.extra, 0x0001);
             Put16(entry.extra, 16);
             // Each 8-byte size is written as a low half of 1 and a high half of 0, for the one
             // byte of content. With its 4-byte head the field takes 20 bytes.
             for (int half = 0; half < 2; ++half) {
                 Put32(entry.extra, 1);
                 Put32(entry.extra, 0);
             }
             RawZip zip = build({entry});
             // Cuts the field out of the central record, where it follows the 46 fixed bytes and
             // the name; the extra length at offset 30 must then become 0.
             zip.bytes.erase(zip.central[0] + 46 + entry.name.size(), entry.extra.size());
             Patch16(zip.bytes, zip.central[0] + 30, 0);
             // The erase moved the end record back by 20 bytes, so zip.end is out of date. The
             // directory's size shrinks as well, but its offset holds because the cut was after
             // its start.
             const std::size_t end = zip.end - entry.extra.size();
             Patch32(zip.bytes, end + 12, static_cast<std::uint32_t>(end - zip.central[0]));
             Patch32(zip.bytes, zip.local[0] + kCompressedField, 0xFFFFFFFF);
             Patch32(zip.bytes, zip.local[0] + kSizeField, 0xFFFFFFFF);
             return zip.bytes;
         },
         ZipProblem::Zip64},
        {"extra field running past its record",
         [=] {
             RawEntry entry = StoredEntry("a.wav", "a");
             // The field declares 0x20 = 32 bytes of data, but only one follows.
             entry.extra = std::string("\x75\x70\x20\x00\x01", 5);
             return Zip({entry});
         },
         ZipProblem::BadExtraField},
        {"local flags differing",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a")});
             // An ASCII name reads the same with or without the UTF-8 flag, so only comparing the
             // flags finds this.
             Patch16(zip.bytes, zip.local[0] + 6, kUtf8);
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"local name differing",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "a")});
             // Changes the first letter of the local name, keeping its length, so the lengths
             // still agree.
             zip.bytes[zip.local[0] + 30] = 'b';
             return zip.bytes;
         },
         ZipProblem::HeaderMismatch},
        {"data descriptor disagreeing",
         [=] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(300, 'a'));
             entry.descriptor = true;
             RawZip zip = build({entry});
             // The descriptor follows the 30-byte header, the 5-byte name and the compressed data.
             // Its size is at offset 12, after signature, CRC and compressed size; 299 contradicts
             // the real 300.
             const std::size_t descriptor = zip.local[0] + 30 + 5 + entry.data.size();
             Patch32(zip.bytes, descriptor + 12, 299);
             return zip.bytes;
         },
         ZipProblem::BadDataDescriptor},
        {"a descriptor's data running past the archive",
         [=] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(300, 'a'));
             entry.descriptor = true;
             RawZip zip = build({entry});
             // Claims 1 MiB of compressed data in the central record, so the place where the
             // descriptor should be lies beyond the archive.
             Patch32(zip.bytes, zip.central[0] + 20, 0x100000);
             return zip.bytes;
         },
         ZipProblem::Truncated},
        {"an entry inflating past its declared size",
         [=] {
             RawZip zip = build({DeflatedEntry("a.wav", std::string(100000, 'a'))});
             // The data inflates to 100000 bytes, one more than declared, so the fault shows only
             // while extracting.
             PatchBoth32(zip, 0, kSizeField, 99999);
             return zip.bytes;
         },
         ZipProblem::PastDeclaredSize},
        {"an entry inflating short of its declared size",
         [=] {
             RawZip zip = build({DeflatedEntry("a.wav", std::string(1000, 'a'))});
             // One byte more than the stream yields, so the shortfall is known only when the
             // stream ends.
             PatchBoth32(zip, 0, kSizeField, 1001);
             return zip.bytes;
         },
         ZipProblem::SizeMismatch},
        {"CRC mismatch, stored",
         [=] {
             RawZip zip = build({StoredEntry("a.wav", "aaaa")});
             PatchBoth32(zip, 0, kCrcField, 0x12345678);
             return zip.bytes;
         },
         ZipProblem::CrcMismatch},
        {"CRC mismatch, deflated",
         [=] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(1000, 'a'));
             // Flipping one bit guarantees a wrong CRC whatever the right one is.
             entry.crc ^= 1;
             return Zip({entry});
         },
         ZipProblem::CrcMismatch},
        {"compressed data ending early",
         [=] {
             RawEntry entry = DeflatedEntry("a.wav", RandomishText(3000));
             // Poorly compressible text leaves a long stream, so half of it stops well before the
             // end of the deflate data.
             entry.data.resize(entry.data.size() / 2);
             return Zip({entry});
         },
         ZipProblem::DataEndsEarly},
        {"garbage after the deflate stream",
         [=] {
             RawEntry entry = DeflatedEntry("a.wav", std::string(1000, 'a'));
             // The stream itself is complete and gives all 1000 bytes; what is wrong is that
             // compressed bytes remain after its end.
             entry.data += "garbage";
             return Zip({entry});
         },
         ZipProblem::TrailingData},
        {"invalid deflate block",
         [=] {
             RawEntry entry = DeflatedEntry("a.wav", "x");
             entry.data = std::string("\x07\x00\x00\x00", 4);  // last block, reserved type
             return Zip({entry});
         },
         ZipProblem::CorruptData},
    };
}
