/*
 * Writes packs through ZipWriter into memory and checks them by reading them back, by comparing
 * raw bytes, or by the problem each call returns. The normal path is AddFolder, or BeginFile,
 * WriteFileData and EndFile, for each entry, then Finish, which completes the pack with its
 * directory and end record. The later tests leave that path: refused names, calls out of order, a
 * failing sink and sizes past the format's limits. They show that a refused name leaves the writer
 * usable, while misuse, a failed write or an oversized file sticks.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/Cp852CodePage.h"
#include "tests/support/ZipTesting.h"
#include "xml/Utf8.h"
#include "zip/ZipRecords.h"
#include "zip/ZipWriter.h"

namespace {

struct PackFile {
    std::u16string name;
    std::string content;  // empty for a folder
    bool folder = false;
};

// The standard fixes the output of mt19937 for a given seed, so the same arguments give the same
// bytes on each run and platform.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    return bytes;
}

// Writes the files in chunks of odd sizes, as a caller reading a file would.
std::string WritePack(const std::vector<PackFile>& files) {
    MemorySink sink;
    Cp852CodePage oem;
    ZipWriter writer(sink, oem);
    // The date holds 45 years after 1980, month 4, day 13; the time holds 13, 33 and 1, since
    // seconds are kept in units of two.
    DosTime when{0x5A8D, 0x6C21};  // 2025-04-13 13:33:02
    for (const PackFile& file : files) {
        if (file.folder) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
            // function that returns a string.
            EXPECT_EQ(writer.AddFolder(file.name, when), ZipProblem::None);
            continue;
        }
        EXPECT_EQ(writer.BeginFile(file.name, when), ZipProblem::None);
        // 200000 bytes go out as 25 full chunks and one of 2025, which substr cuts short at the
        // end. An empty file skips the loop, so EndFile directly follows BeginFile.
        for (std::size_t at = 0; at < file.content.size(); at += 7919) {
            const std::string_view chunk = std::string_view(file.content).substr(at, 7919);
            EXPECT_EQ(writer.WriteFileData(chunk.data(), chunk.size()), ZipProblem::None);
        }
        EXPECT_EQ(writer.EndFile(), ZipProblem::None);
    }
    EXPECT_EQ(writer.Finish(), ZipProblem::None);
    EXPECT_EQ(writer.Written(), sink.bytes.size());
    return sink.bytes;
}

TEST(ZipWriter, RoundTripKeepsNamesContentsFoldersAndTimes) {
    const std::vector<PackFile> files = {
        {u"Zestaw Głośny", "", true},
        {u"Zestaw Głośny/Zażółć gęślą jaźń.wav", RandomBytes(200000, 1)},
        {u"Zestaw Głośny/pusty.mp3", ""},
        {u"Zestaw Głośny/ŻÓŁW ĄĘ.mp3", "RIFF"},
        {u"Привет/звук 1.wav", RandomBytes(65536, 2)},
        {u"音楽/音.wav", RandomBytes(65537, 3)},
        {u"spacje  w  nazwie .x/plik z spacjami.wav", "abc"},
    };
    const std::string pack = WritePack(files);
    Cp852CodePage oem;
    const Extracted read = ReadWholeZip(pack, oem);
    ASSERT_EQ(read.problem, ZipProblem::None);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(read.entries.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(ToUtf8(read.entries[i].name), ToUtf8(files[i].name));
        EXPECT_EQ(read.entries[i].folder, files[i].folder);
        EXPECT_EQ(read.entries[i].content, files[i].content) << i;
    }
    MemorySource source(pack);
    const ZipListing listing = ReadZipListing(source, oem);
    for (const ZipEntry& entry : listing.entries) {
        EXPECT_EQ(entry.modified.date, 0x5A8D);
        EXPECT_EQ(entry.modified.time, 0x6C21);
        EXPECT_EQ(entry.method, 0);
    }
}

TEST(ZipWriter, EmptyPackIsAnEndRecordAlone) {
    const std::string pack = WritePack({});
    // The end record is 22 bytes: the signature, then counts, directory size, offset and comment
    // length, all zero here.
    EXPECT_EQ(pack, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    Cp852CodePage oem;
    EXPECT_EQ(ReadWholeZip(pack, oem).problem, ZipProblem::None);
}

// The exact bytes of a one-file pack: an OEM name with its Unicode Path
// field, the local header patched with CRC-32 and sizes, the central record
// and the end record.
TEST(ZipWriter, OemNameLayoutByteForByte) {
    const std::string pack = WritePack({{u"Łódź.wav", "abc"}});
    // The d is written as \x64 because a plain d after \xA2 would be read as another hex digit of
    // that escape.
    const std::string name = "\x9D\xA2\x64\xAB.wav";  // Łódź in code page 852
    const std::string utf8 = "\xC5\x81\xC3\xB3\x64\xC5\xBA.wav";
    std::string extra;
    Put16(extra, 0x7075);
    // The size leaves out the field's own 4-byte header: 1 version byte, 4 of CRC and 11 of UTF-8
    // make 16, so the whole field takes 20 bytes.
    Put16(extra, static_cast<std::uint16_t>(5 + utf8.size()));
    extra += '\x01';
    // The CRC covers the OEM name, not the UTF-8 one, so a reader can tell whether the field still
    // belongs to the name in the header.
    Put32(extra, Crc32(name));
    extra += utf8;
    std::string expected;
    Put32(expected, 0x04034B50);
    Put16(expected, 20);          // version needed
    Put16(expected, 0);           // flags: no UTF-8, no descriptor
    Put16(expected, 0);           // stored
    Put16(expected, 0x6C21);      // time
    Put16(expected, 0x5A8D);      // date
    Put32(expected, 0x352441C2);  // CRC-32 of "abc"
    Put32(expected, 3);
    Put32(expected, 3);
    Put16(expected, static_cast<std::uint16_t>(name.size()));
    Put16(expected, static_cast<std::uint16_t>(extra.size()));
    expected += name + extra + "abc";
    // The directory starts after header, name, extra field and data: 30 + 8 + 20 + 3 = 61.
    const std::size_t directory = expected.size();
    Put32(expected, 0x02014B50);
    Put16(expected, 0x0B14);  // made by version 2.0 on Windows NTFS
    Put16(expected, 20);
    Put16(expected, 0);
    Put16(expected, 0);
    Put16(expected, 0x6C21);
    Put16(expected, 0x5A8D);
    Put32(expected, 0x352441C2);
    Put32(expected, 3);
    Put32(expected, 3);
    Put16(expected, static_cast<std::uint16_t>(name.size()));
    Put16(expected, static_cast<std::uint16_t>(extra.size()));
    Put16(expected, 0);  // comment
    Put16(expected, 0);  // disk
    Put16(expected, 0);  // internal attributes
    Put32(expected, 0);  // external attributes
    Put32(expected, 0);  // local header offset
    expected += name + extra;
    const std::size_t directorySize = expected.size() - directory;
    Put32(expected, 0x06054B50);
    // Two 16-bit disk numbers written at once; the two counts after them are the entries on this
    // disk and in all.
    Put32(expected, 0);
    Put16(expected, 1);
    Put16(expected, 1);
    Put32(expected, static_cast<std::uint32_t>(directorySize));
    Put32(expected, static_cast<std::uint32_t>(directory));
    Put16(expected, 0);
    EXPECT_EQ(pack, expected);
}

TEST(ZipWriter, NameOutsideOemIsUtf8WithFlagAndFolderHasAttribute) {
    const std::string pack = WritePack({{u"Звук", "", true}, {u"Звук/ą.wav", "x"}});
    const std::string folder = "\xD0\x97\xD0\xB2\xD1\x83\xD0\xBA/";
    // The folder: flag bit 11, its UTF-8 name, no extra field.
    EXPECT_EQ(Get16(pack.data() + 6), 0x0800);
    EXPECT_EQ(Get16(pack.data() + 26), folder.size());
    EXPECT_EQ(Get16(pack.data() + 28), 0);
    EXPECT_EQ(pack.substr(30, folder.size()), folder);
    // The directory offset is at byte 16 of the 22-byte end record, hence 6 bytes from the end as
    // long as the pack has no comment.
    const std::size_t directory = Get32(pack.data() + pack.size() - 6);
    EXPECT_EQ(Get32(pack.data() + directory + 38), 0x10u);  // the DOS folder attribute
    EXPECT_EQ(Get32(pack.data() + directory + 20), 0u);
}

// A code page whose conversion to OEM is not undone by the conversion back
// (as a best fit would do): such a name goes in UTF-8.
class LossyCodePage : public OemCodePage {
public:
    // Returns true even for ą, which becomes a, so only converting back and comparing reveals the
    // loss.
    bool ToOem(std::u16string_view text, std::string& bytes) const override {
        bytes.clear();
        for (char16_t c : text) {
            bytes += c == u'ą' ? 'a' : static_cast<char>(c);
        }
        return true;
    }
    bool FromOem(std::string_view bytes, std::u16string& text) const override {
        text.assign(bytes.begin(), bytes.end());
        return true;
    }
};

TEST(ZipWriter, NameThatDoesNotReadBackFromOemIsUtf8) {
    MemorySink sink;
    LossyCodePage lossy;
    ZipWriter writer(sink, lossy);
    ASSERT_EQ(writer.AddFolder(u"ą", {}), ZipProblem::None);
    EXPECT_EQ(Get16(sink.bytes.data() + 6), 0x0800);
    // Without Finish the sink holds just the local header and its name, so everything from byte 30
    // on is the name with its folder slash.
    EXPECT_EQ(sink.bytes.substr(30), "\xC4\x85/");
}

TEST(ZipWriter, RefusedNamesLeaveThePackUsable) {
    MemorySink sink;
    Cp852CodePage oem;
    ZipWriter writer(sink, oem);
    EXPECT_EQ(writer.BeginFile(u"../x.wav", {}), ZipProblem::NameParent);
    EXPECT_EQ(writer.BeginFile(u"a\\b.wav", {}), ZipProblem::NameBackslash);
    EXPECT_EQ(writer.AddFolder(u"CON", {}), ZipProblem::NameDevice);
    // Succeeds without an EndFile before it, so the refused BeginFile calls above opened no file.
    EXPECT_EQ(writer.BeginFile(u"Dźwięk.wav", {}), ZipProblem::None);
    EXPECT_EQ(writer.EndFile(), ZipProblem::None);
    EXPECT_EQ(writer.BeginFile(u"DŹWIĘK.WAV", {}), ZipProblem::NameDuplicate);
    EXPECT_EQ(writer.AddFolder(u"dźwięk.wav", {}), ZipProblem::NameDuplicate);
    EXPECT_EQ(writer.BeginFile(u"Dźwięk.wav/x", {}), ZipProblem::NameFileAsFolder);
    EXPECT_EQ(writer.Finish(), ZipProblem::None);
    Cp852CodePage reader;
    const Extracted read = ReadWholeZip(sink.bytes, reader);
    ASSERT_EQ(read.problem, ZipProblem::None);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(ToUtf8(read.entries[0].name), "Dźwięk.wav");
}

TEST(ZipWriter, CallsOutOfOrderAreRefused) {
    MemorySink sink;
    Cp852CodePage oem;
    {
        ZipWriter writer(sink, oem);
        EXPECT_EQ(writer.WriteFileData("x", 1), ZipProblem::PackWriterMisused);
        // An untouched writer finishes with None, as the last block shows; here the earlier misuse
        // sticks and Finish repeats it.
        EXPECT_EQ(writer.Finish(), ZipProblem::PackWriterMisused);
    }
    {
        ZipWriter writer(sink, oem);
        EXPECT_EQ(writer.BeginFile(u"a", {}), ZipProblem::None);
        EXPECT_EQ(writer.Finish(), ZipProblem::PackWriterMisused);
    }
    {
        ZipWriter writer(sink, oem);
        EXPECT_EQ(writer.Finish(), ZipProblem::None);
        EXPECT_EQ(writer.AddFolder(u"a", {}), ZipProblem::PackWriterMisused);
    }
}

// A sink that fails at each write in turn: the problem is reported there,
// and every later call gives it again.
TEST(ZipWriter, SinkFailureAtEveryWriteIsReportedAndSticks) {
    // A run without failures counts the sink's writes, so the loop below reaches each one however
    // the writer splits its output.
    int writesInAll = 0;
    {
        MemorySink sink;
        Cp852CodePage oem;
        ZipWriter writer(sink, oem);
        writer.AddFolder(u"d", {});
        writer.BeginFile(u"d/a.wav", {});
        writer.WriteFileData("abc", 3);
        writer.WriteFileData("def", 3);
        writer.EndFile();
        ASSERT_EQ(writer.Finish(), ZipProblem::None);
        writesInAll = sink.writes;
    }
    for (int fail = 0; fail < writesInAll; ++fail) {
        MemorySink sink;
        sink.failWrite = fail;
        Cp852CodePage oem;
        ZipWriter writer(sink, oem);
        ZipProblem first = writer.AddFolder(u"d", {});
        // Keeps the first problem seen; from then on each later call must give PackWriteFailed.
        // With fail at 0 AddFolder already fails, and all five steps take the second branch.
        const auto step = [&first](ZipProblem problem) {
            if (first == ZipProblem::None) {
                first = problem;
            } else {
                EXPECT_EQ(problem, ZipProblem::PackWriteFailed);
            }
        };
        step(writer.BeginFile(u"d/a.wav", {}));
        step(writer.WriteFileData("abc", 3));
        step(writer.WriteFileData("def", 3));
        step(writer.EndFile());
        step(writer.Finish());
        EXPECT_EQ(first, ZipProblem::PackWriteFailed) << fail;
    }
}

TEST(ZipWriter, RefusesWhatWouldNeedZip64) {
    MemorySink sink;
    Cp852CodePage oem;
    ZipWriter writer(sink, oem);
    ASSERT_EQ(writer.BeginFile(u"a.wav", {}), ZipProblem::None);
    ASSERT_EQ(writer.WriteFileData("abc", 3), ZipProblem::None);
    // The size is checked before any byte of the data is read.
    const char byte = 0;
    // Only one byte stands behind the pointer, so reading before the check would overrun it. With
    // 3 bytes already written the sum needs more than 32 bits: 3 + 0xFFFFFFFF would wrap to 2 and
    // look small.
    EXPECT_EQ(writer.WriteFileData(&byte, std::size_t{0xFFFFFFFF}), ZipProblem::PackTooLarge);
    EXPECT_EQ(writer.EndFile(), ZipProblem::PackTooLarge);
    EXPECT_EQ(sink.bytes.size(), writer.Written());
}

TEST(ZipWriter, RefusesMoreEntriesThanTheEndRecordCounts) {
    MemorySink sink;
    Cp852CodePage oem;
    ZipWriter writer(sink, oem);
    // Adds 65534 folders, the most accepted. The end record counts entries in 16 bits, and there
    // 0xFFFF is the mark for Zip64. The number in each name keeps them from being refused as
    // duplicates.
    for (int i = 0; i < 0xFFFE; ++i) {
        const std::string digits = std::to_string(i);
        ASSERT_EQ(writer.AddFolder(u"d" + std::u16string(digits.begin(), digits.end()), {}),
                  ZipProblem::None);
    }
    EXPECT_EQ(writer.AddFolder(u"last", {}), ZipProblem::PackTooManyEntries);
}

}  // namespace
