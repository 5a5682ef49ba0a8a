#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "packs/InstallSet.h"
#include "packs/PackSet.h"
#include "store/PublishSet.h"
#include "text/Paths.h"
#include "tests/support/Cp852CodePage.h"
#include "tests/support/LinuxTools.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/HostileZips.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/ZipTesting.h"
#include "xml/Utf8Decode.h"
#include "zip/ZipRecords.h"

namespace {

constexpr char16_t kInstallFailed[] = u"Nie udało się zainstalować zestawu z pliku:\n";
constexpr char16_t kSkippedHeading[] = u"Pominięto pliki z paczki, które nie należą do zestawu:";

// A descriptor as a friend's pack may hold it: the set's sounds in a folder
// of its name, one event on a placeholder.
std::string Descriptor(const std::string& folder, const std::string& first = "a.wav",
                       const std::string& second = "b.mp3") {
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<zykChimes author=\"Ala\" description=\"Dla przyjaciół\">\n"
           "<item type=\"message.error\" file=\"" +
           folder + "\\" + first + "\"/>\n<item type=\"message.warning\" file=\"" + folder + "\\" +
           second + "\"/>\n<item type=\"message.info\" file=\"%beep%\"/>\n</zykChimes>\n";
}

// An entry whose name is UTF-8, as the language encoding flag says.
RawEntry Utf8Named(RawEntry entry) {
    entry.flags |= 0x800;
    return entry;
}

const std::string kWav = TinyWav("first sound");
const std::string kMp3 = TinyMp3("second sound");

// A program folder with nothing in it but the program, and a pack made for
// each case in a folder of its own.
class InstallSetTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        m_packs = m_temp.Path() + u"\\Pobrane\\";
        std::filesystem::create_directories(NativePath(m_packs));
        m_before = SnapshotFolder(m_apps);
    }

    std::u16string Pack(const std::vector<RawEntry>& entries,
                        const std::u16string& name = u"paczka.zip") {
        const std::u16string path = m_packs + name;
        WriteBytesTo(path, BuildZip(entries).bytes);
        return path;
    }

    InstalledSet Install(const std::u16string& pack) {
        m_window.messages.clear();
        m_window.questions.clear();
        return InstallSet(m_window, m_system, m_oem, pack);
    }

    // What the program folder gained.
    FolderSnapshot Added() { return SnapshotWithout(SnapshotFolder(m_apps), {u"maker.exe"}); }

    Cp852CodePage m_oem;
    std::u16string m_packs;
    FolderSnapshot m_before;
};

// A pack made from a set by "Spakuj zestaw..." installs, in another program
// folder, as the very same set: every file byte for byte.
TEST_F(InstallSetTest, APackOfASetInstallsAsTheSameSetByteForByte) {
    m_window.fields[kAuthorField] = u"Autor";
    m_window.fields[kDescriptionField] = u"Opis „cytat” & <znaki>";
    m_window.rows[0] = Sound(u"Żółw dzwonek.wav", kWav);
    m_window.rows[1] = Sound(u"b.mp3", kMp3);
    m_window.rows[2] = u"%beep%";
    m_window.rows[3] = m_window.rows[0];
    ASSERT_TRUE(Generate(u"Mój zestaw"));
    const FolderSnapshot made = SnapshotWithout(SnapshotFolder(m_apps), {u"maker.exe"});
    const auto paths = FindSetToPack(m_window, m_system, false);
    ASSERT_TRUE(paths);
    const std::u16string pack = m_packs + u"Mój zestaw.zip";
    ASSERT_TRUE(PackSet(m_window, m_system, m_oem, *paths, pack));

    const std::u16string friendApps = m_temp.Path() + u"\\U przyjaciela\\";
    WriteBytesTo(friendApps + u"maker.exe", "MZ the program");
    m_system.SetProgramPath(friendApps + u"maker.exe");
    const InstalledSet installed = Install(pack);
    ASSERT_TRUE(installed.installed) << ToUtf8(OnlyMessage().text);
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_EQ(installed.name, u"Mój_zestaw");
    EXPECT_EQ(installed.descriptor, friendApps + u"Mój_zestaw.xml");
    EXPECT_EQ(installed.notes, u"");
    EXPECT_EQ(SnapshotWithout(SnapshotFolder(friendApps), {u"maker.exe"}), made);
}

// A pack wrapped in one top folder, deflated, with files that are not part
// of the set: the set is installed, the rest is named and written nowhere.
TEST_F(InstallSetTest, OnlyTheDescriptorAndItsSoundsAreWrittenTheRestIsNamed) {
    const std::u16string pack = Pack({
        StoredEntry("Dzwonki/", ""),
        DeflatedEntry("Dzwonki/Dzwonki.xml", Descriptor("Dzwonki")),
        DeflatedEntry("Dzwonki/Dzwonki/a.wav", kWav),
        StoredEntry("Dzwonki/Dzwonki/b.mp3", kMp3),
        StoredEntry("Dzwonki/Dzwonki/winmm.dll", "MZ not ours"),
        StoredEntry("Dzwonki/czytaj.txt", "hello"),
        StoredEntry("Dzwonki/inne.xml", "<config/>"),
    });
    const InstalledSet installed = Install(pack);
    ASSERT_TRUE(installed.installed) << ToUtf8(OnlyMessage().text);
    EXPECT_EQ(installed.name, u"Dzwonki");
    EXPECT_EQ(installed.notes, std::u16string(kSkippedHeading) +
                                   u"\nDzwonki/Dzwonki/winmm.dll\nDzwonki/czytaj.txt\n"
                                   u"Dzwonki/inne.xml");
    const FolderSnapshot added = Added();
    EXPECT_EQ(added.size(), 4u);  // the descriptor, the folder and two sounds
    EXPECT_EQ(added.at(u"Dzwonki\\a.wav"), kWav);
    EXPECT_EQ(added.at(u"Dzwonki\\b.mp3"), kMp3);
    const std::string descriptor = added.at(u"Dzwonki.xml");
    EXPECT_NE(descriptor.find("file=\"Dzwonki\\a.wav\""), std::string::npos) << descriptor;
    EXPECT_NE(descriptor.find("author=\"Ala\""), std::string::npos) << descriptor;
}

// The set takes the descriptor's name, sanitized as "Generuj" does; the
// sounds are found relative to the descriptor, whatever their folder is
// called, and the installed set names them in its own folder.
TEST_F(InstallSetTest, TheSetIsNamedAfterItsDescriptorAndItsSoundsMoveIntoItsFolder) {
    const std::u16string pack = Pack({
        StoredEntry("Moje dzwonki.xml", Descriptor("dźwięki", "a.wav", "b.mp3")),
        Utf8Named(StoredEntry("dźwięki/a.wav", kWav)),
        Utf8Named(StoredEntry("dźwięki/b.mp3", kMp3)),
    });
    const InstalledSet installed = Install(pack);
    ASSERT_TRUE(installed.installed) << ToUtf8(OnlyMessage().text);
    EXPECT_EQ(installed.name, u"Moje_dzwonki");
    const FolderSnapshot added = Added();
    EXPECT_EQ(added.at(u"Moje_dzwonki\\a.wav"), kWav);
    EXPECT_NE(added.at(u"Moje_dzwonki.xml").find("file=\"Moje_dzwonki\\b.mp3\""),
              std::string::npos);
}

struct RefusedPack {
    const char* what;
    std::vector<RawEntry> entries;
    const char16_t* reason;  // what the message holds after the pack's path
};

// A descriptor with a sound stored under a CRC that does not match it.
std::vector<RawEntry> WithBadCrc() {
    RawEntry bad = StoredEntry("S/b.mp3", kMp3);
    bad.crc ^= 1;
    return {StoredEntry("S.xml", Descriptor("S")), StoredEntry("S/a.wav", kWav), bad};
}

// The set's files and, at the pack's top, XML files that are no set up to
// count in all.
std::vector<RawEntry> ManyXmlFiles(int count) {
    std::vector<RawEntry> entries = {StoredEntry("S.xml", Descriptor("S")),
                                     StoredEntry("S/a.wav", kWav), StoredEntry("S/b.mp3", kMp3)};
    for (int i = 1; i < count; ++i) {
        entries.push_back(StoredEntry("inny" + std::to_string(i) + ".xml", "<inny/>"));
    }
    return entries;
}

class RefusedPackTest : public InstallSetTest, public testing::WithParamInterface<RefusedPack> {};

// Whatever is wrong with a pack, the program folder stays exactly as it
// was and the user hears why, after the pack's path.
TEST_P(RefusedPackTest, LeavesTheProgramFolderAsItWas) {
    const std::u16string pack = Pack(GetParam().entries);
    EXPECT_FALSE(Install(pack).installed);
    EXPECT_EQ(SnapshotFolder(m_apps), m_before);
    const auto& message = OnlyMessage();
    EXPECT_EQ(message.caption, u"Błąd");
    EXPECT_EQ(message.icon, MessageIcon::Error);
    EXPECT_NE(message.text.find(GetParam().reason), std::u16string::npos) << ToUtf8(message.text);
    EXPECT_TRUE(m_window.questions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Packs, RefusedPackTest,
    testing::Values(
        RefusedPack{"no_descriptor",
                    {StoredEntry("a.wav", kWav), StoredEntry("czytaj.txt", "x")},
                    u"W paczce nie ma pliku opisu zestawu dźwięków"},
        RefusedPack{"descriptor_too_deep",
                    {StoredEntry("x/y/S.xml", Descriptor("S")), StoredEntry("x/y/S/a.wav", kWav),
                     StoredEntry("x/y/S/b.mp3", kMp3)},
                    u"W paczce nie ma pliku opisu zestawu dźwięków"},
        RefusedPack{"two_descriptors",
                    {StoredEntry("S.xml", Descriptor("S")), StoredEntry("T.xml", Descriptor("S")),
                     StoredEntry("S/a.wav", kWav), StoredEntry("S/b.mp3", kMp3)},
                    u"W paczce jest więcej niż jeden plik opisu zestawu:\nS.xml\nT.xml"},
        RefusedPack{"descriptor_refused_by_the_reader",
                    {StoredEntry("S.xml", "<zykChimes><item></zykChimes>")},
                    u"paczka.zip\\S.xml\n"},
        RefusedPack{"sound_not_in_the_pack",
                    {StoredEntry("S.xml", Descriptor("S")), StoredEntry("S/a.wav", kWav)},
                    u"Tych plików dźwiękowych nie ma w paczce:\n"},
        RefusedPack{"sound_outside_the_pack",
                    {StoredEntry("S.xml", Descriptor("..\\S")), StoredEntry("S/a.wav", kWav),
                     StoredEntry("S/b.mp3", kMp3)},
                    u"Tych plików dźwiękowych nie ma w paczce:\n"},
        RefusedPack{"sound_on_the_friends_disk",
                    {StoredEntry("S.xml", Descriptor("C:\\Windows\\Media")),
                     StoredEntry("S/a.wav", kWav), StoredEntry("S/b.mp3", kMp3)},
                    u"Tych plików dźwiękowych nie ma w paczce:\nC:\\Windows\\Media\\a.wav"},
        RefusedPack{"entry_leading_out",
                    {StoredEntry("S.xml", Descriptor("S")), StoredEntry("S/a.wav", kWav),
                     StoredEntry("S/b.mp3", kMp3), StoredEntry("../winmm.dll", "MZ")},
                    u"../winmm.dll"},
        RefusedPack{"no_sound_by_content",
                    {StoredEntry("S.xml", Descriptor("S")), StoredEntry("S/a.wav", "just text"),
                     StoredEntry("S/b.mp3", kMp3)},
                    u"paczka.zip\n\nPaczka jest uszkodzona: plik „S/a.wav” nie jest dźwiękiem "
                    u"MP3 ani WAV."},
        RefusedPack{"content_not_matching_its_crc", WithBadCrc(),
                    u"paczka.zip\n\nPaczka jest uszkodzona: plik „S/b.mp3” nie zgadza się ze "
                    u"swoją sumą kontrolną."},
        RefusedPack{"device_name",
                    {StoredEntry("CON.xml", Descriptor("S")), StoredEntry("S/a.wav", kWav),
                     StoredEntry("S/b.mp3", kMp3)},
                    u"\nCON.xml"},
        RefusedPack{"no_name",
                    {StoredEntry(".xml", Descriptor("S")), StoredEntry("S/a.wav", kWav),
                     StoredEntry("S/b.mp3", kMp3)},
                    u"Z nazwy pliku opisu zestawu nie powstaje nazwa zestawu:\n.xml"},
        RefusedPack{"empty_pack", {}, u"paczka.zip\n\nW paczce nie ma pliku opisu"},
        RefusedPack{"descriptor_in_a_folder_beside_other_files",
                    {StoredEntry("x/S.xml", Descriptor("S")), StoredEntry("x/S/a.wav", kWav),
                     StoredEntry("x/S/b.mp3", kMp3), StoredEntry("czytaj.txt", "x")},
                    u"W paczce nie ma pliku opisu zestawu dźwięków"},
        RefusedPack{"more_candidates_than_a_set_needs", ManyXmlFiles(9),
                    u"paczka.zip\n\nPaczka zawiera zbyt wiele plików .xml, by mogła być "
                    u"jednym zestawem dźwięków."},
        // A descriptor that a load would accept but for its size: never
        // inflated into memory.
        RefusedPack{"descriptor_over_the_size_limit",
                    {DeflatedEntry("S.xml", Descriptor("S") + std::string(1024 * 1024, ' ')),
                     StoredEntry("S/a.wav", kWav), StoredEntry("S/b.mp3", kMp3)},
                    u"paczka.zip\\S.xml\nplik jest większy niż 1 MB"}),
    [](const testing::TestParamInfo<RefusedPack>& info) { return info.param.what; });

TEST_F(InstallSetTest, AFileThatIsNoZipIsRefusedWithItsPath) {
    const std::u16string pack = m_packs + u"paczka.zip";
    WriteBytesTo(pack, "PK but not really");
    EXPECT_FALSE(Install(pack).installed);
    EXPECT_EQ(OnlyMessage().text.rfind(kInstallFailed + pack + u"\n\n", 0), 0u)
        << ToUtf8(OnlyMessage().text);
    EXPECT_EQ(SnapshotFolder(m_apps), m_before);
}

// Problems found only while an entry is inflated.
bool IsExtractionProblem(ZipProblem problem) {
    switch (problem) {
        case ZipProblem::PastDeclaredSize:
        case ZipProblem::DataEndsEarly:
        case ZipProblem::TrailingData:
        case ZipProblem::CorruptData:
        case ZipProblem::SizeMismatch:
        case ZipProblem::CrcMismatch:
            return true;
        default:
            return false;
    }
}

// Every hostile archive of the reader's table, as a pack whose descriptor
// names its "a.wav" (each case's entry to extract): refused, with the listing's problem named where
// the listing finds it, and the program folder the same, names and bytes.
TEST_F(InstallSetTest, HostileArchivesAreRefusedAndWriteNothing) {
    const std::string descriptor =
        "<zykChimes><item type=\"message.error\" file=\"a.wav\"/></zykChimes>";
    for (const HostileCase& hostile : HostileZips({StoredEntry("S.xml", descriptor)})) {
        SCOPED_TRACE(hostile.what);
        const std::u16string pack = m_packs + u"paczka.zip";
        WriteBytesTo(pack, hostile.make());
        EXPECT_FALSE(Install(pack).installed);
        EXPECT_EQ(SnapshotFolder(m_apps), m_before);
        EXPECT_EQ(SnapshotFolder(m_packs).size(), 1u);
        EXPECT_TRUE(m_window.questions.empty());
        const std::u16string text = OnlyMessage().text;
        const std::u16string problem = ZipProblemText(hostile.problem);
        if (hostile.problem == ZipProblem::None) {
            // Well formed, but its sounds are a few letters.
            EXPECT_EQ(text, kInstallFailed + pack +
                                u"\n\nPaczka jest uszkodzona: plik „a.wav” nie jest dźwiękiem "
                                u"MP3 ani WAV.");
        } else if (IsExtractionProblem(hostile.problem)) {
            // The pack is named damaged, with the entry, not a failed copy.
            EXPECT_EQ(
                text.rfind(kInstallFailed + pack + u"\n\nPaczka jest uszkodzona: plik „a.wav” ", 0),
                0u)
                << ToUtf8(text);
        } else {
            EXPECT_NE(text.find(problem), std::u16string::npos) << ToUtf8(text);
        }
    }
}

// Installing over a set of the same name asks first; "Nie" changes nothing,
// "Tak" replaces the set.
TEST_F(InstallSetTest, ASetOfTheSameNameIsReplacedOnlyAfterTheQuestion) {
    m_window.rows[0] = Sound(u"stary.wav", TinyWav("old"));
    ASSERT_TRUE(Generate(u"S"));
    const FolderSnapshot old = SnapshotFolder(m_apps);
    const std::u16string pack = Pack({StoredEntry("S.xml", Descriptor("S")),
                                      StoredEntry("S/a.wav", kWav), StoredEntry("S/b.mp3", kMp3)});

    m_window.answer = false;
    EXPECT_FALSE(Install(pack).installed);
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].text,
              u"Zestaw „S” już istnieje w folderze programu. Zastąpić go?");
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_EQ(SnapshotFolder(m_apps), old);

    m_window.answer = true;
    ASSERT_TRUE(Install(pack).installed);
    const FolderSnapshot added = Added();
    EXPECT_EQ(added.count(u"S\\stary.wav"), 0u);
    EXPECT_EQ(added.at(u"S\\a.wav"), kWav);
}

// A pack that Info-ZIP's zip made (see scripts/sound-fixtures.sh), damaged
// as a case says.
struct DamagedPack {
    const char* what;
    const char* fixture;  // in the pack fixtures' folder
    const char* entry;    // the entry whose fields are changed; null: none
    std::size_t field;    // a local header's field, changed in both headers
    std::int64_t change;  // added to the field (a CRC-32: flips its low bit)
    const char16_t* sentence;
};

void PrintTo(const DamagedPack& damage, std::ostream* out) {
    *out << damage.what;
}

std::string FixturePack(const char* name) {
    return ReadWholeFile(PackFixtureFolder() / name);
}

// The fixture with the case's change in both headers of its entry, which
// agree again, so that only inflating the entry shows the damage.
std::string Damaged(const DamagedPack& damage) {
    std::vector<std::string> names;
    RawZip zip = LocateRecords(FixturePack(damage.fixture), &names);
    for (std::size_t i = 0; damage.entry != nullptr && i < names.size(); ++i) {
        if (names[i] == damage.entry) {
            const std::size_t at = zip.local[i] + damage.field;
            const std::uint32_t old = Get32(zip.bytes.data() + at);
            const std::uint32_t value = damage.field == kCrcField
                                            ? old ^ 1
                                            : static_cast<std::uint32_t>(old + damage.change);
            PatchBoth32(zip, i, damage.field, value);
        }
    }
    return zip.bytes;
}

class DamagedPackTest : public InstallSetTest,
                        public testing::WithParamInterface<std::tuple<DamagedPack, bool>> {};

// A damaged pack is refused before anything is asked, whether its set is
// beside the program or not: the message names the pack and the entry, the
// program folder keeps its names and bytes, and no staging is left.
TEST_P(DamagedPackTest, IsRefusedNamingTheEntryBeforeAnyQuestion) {
    const auto& [damage, setExists] = GetParam();
    ASSERT_FALSE(FixturePack(damage.fixture).empty())
        << "no pack fixtures in " << PackFixtureFolder()
        << "; TONVARO_SOUND_FIXTURES names the folder that scripts/sound-fixtures.sh makes";
    if (setExists) {
        m_window.rows[0] = Sound(u"stary.wav", TinyWav("old"));
        ASSERT_TRUE(Generate(u"S"));
    }
    const FolderSnapshot before = SnapshotFolder(m_apps);
    const std::u16string pack = m_packs + u"uszkodzona.zip";
    WriteBytesTo(pack, Damaged(damage));
    m_window.answer = true;

    EXPECT_FALSE(Install(pack).installed);

    EXPECT_TRUE(m_window.questions.empty());
    EXPECT_EQ(OnlyMessage().text, kInstallFailed + pack + u"\n\n" + damage.sentence);
    EXPECT_EQ(OnlyMessage().caption, u"Błąd");
    EXPECT_EQ(SnapshotFolder(m_apps), before);
    const SetPaths paths = SetPathsFor(FolderOf(m_system.ProgramPath()), u"S");
    EXPECT_EQ(m_system.KindOf(paths.stagingFolder), PathKind::None);
    EXPECT_EQ(m_system.KindOf(paths.stagingDescriptor), PathKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Packs, DamagedPackTest,
    testing::Combine(
        testing::Values(
            DamagedPack{"crc_differs", "dobra.zip", "S/dzwonek.wav", kCrcField, 0,
                        u"Paczka jest uszkodzona: plik „S/dzwonek.wav” nie zgadza się ze swoją "
                        u"sumą kontrolną."},
            DamagedPack{"size_says_less", "dobra.zip", "S/ton.mp3", kSizeField, -1,
                        u"Paczka jest uszkodzona: plik „S/ton.mp3” ma inny rozmiar, niż podaje "
                        u"paczka."},
            DamagedPack{"size_says_more", "dobra.zip", "S/dzwonek.wav", kSizeField, 1,
                        u"Paczka jest uszkodzona: plik „S/dzwonek.wav” ma inny rozmiar, niż "
                        u"podaje paczka."},
            DamagedPack{"text_named_as_a_sound", "nie-dzwiek.zip", nullptr, 0, 0,
                        u"Paczka jest uszkodzona: plik „S/dzwonek.wav” nie jest dźwiękiem MP3 "
                        u"ani WAV."}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<DamagedPack, bool>>& info) {
        return std::string(std::get<0>(info.param).what) +
               (std::get<1>(info.param) ? "_over_a_set" : "_as_a_new_set");
    });

// The same pack undamaged installs over its set, and the question comes
// only once the whole set lies in the staging, checked.
TEST_F(InstallSetTest, TheQuestionComesWhenTheWholeSetIsStaged) {
    const std::string bytes = FixturePack("dobra.zip");
    ASSERT_FALSE(bytes.empty()) << "no pack fixtures in " << PackFixtureFolder();
    m_window.rows[0] = Sound(u"stary.wav", TinyWav("old"));
    ASSERT_TRUE(Generate(u"S"));
    const std::u16string pack = m_packs + u"dobra.zip";
    WriteBytesTo(pack, bytes);
    const SetPaths paths = SetPathsFor(FolderOf(m_system.ProgramPath()), u"S");
    FolderSnapshot staged;
    m_window.whileAsking = [&] { staged = SnapshotFolder(paths.stagingFolder); };
    m_window.answer = true;

    ASSERT_TRUE(Install(pack).installed) << ToUtf8(OnlyMessage().text);

    ASSERT_EQ(m_window.questions.size(), 1u);
    const FolderSnapshot added = Added();
    EXPECT_EQ(staged.size(), 2u);
    EXPECT_EQ(staged[u"dzwonek.wav"], added.at(u"S\\dzwonek.wav"));
    EXPECT_EQ(staged[u"ton.mp3"], added.at(u"S\\ton.mp3"));
    EXPECT_EQ(m_system.KindOf(paths.stagingFolder), PathKind::None);
}

// When a file was last written, in whole seconds since 1970, UTC.
std::int64_t WrittenAt(const std::u16string& path) {
    const auto written = std::filesystem::last_write_time(NativePath(path));
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(written).time_since_epoch())
        .count();
}

void SetWrittenAt(const std::u16string& path, std::int64_t seconds) {
    const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
    std::filesystem::last_write_time(NativePath(path), std::chrono::file_clock::from_sys(time));
}

// Each file entry's name and DOS date and time (date in the high half).
std::map<std::u16string, std::uint32_t> PackedDates(const std::u16string& pack,
                                                    const OemCodePage& oem) {
    MemorySource source(ReadBytes(pack));
    const ZipListing listing = ReadZipListing(source, oem);
    EXPECT_EQ(listing.problem, ZipProblem::None);
    std::map<std::u16string, std::uint32_t> dates;
    for (const ZipEntry& entry : listing.entries) {
        if (!entry.folder) {
            dates[entry.name] =
                static_cast<std::uint32_t>(entry.modified.date) << 16 | entry.modified.time;
        }
    }
    return dates;
}

// A set packed, installed elsewhere and packed again: its sounds carry the
// same dates in both packs, the dates they had beside the first program
// (set years back, so that the install's own time cannot pass for them).
TEST_F(InstallSetTest, PackInstallPackKeepsTheSoundsDates) {
    m_window.rows[0] = Sound(u"dzwonek.wav", kWav);
    m_window.rows[1] = Sound(u"ton.mp3", kMp3);
    ASSERT_TRUE(Generate(u"S"));
    SetWrittenAt(m_apps + u"S\\dzwonek.wav", 1552885566);  // 2019-03-18
    SetWrittenAt(m_apps + u"S\\ton.mp3", 1262304000);      // 2010-01-01
    const auto paths = FindSetToPack(m_window, m_system, false);
    ASSERT_TRUE(paths);
    const std::u16string first = m_packs + u"pierwsza.zip";
    ASSERT_TRUE(PackSet(m_window, m_system, m_oem, *paths, first));

    const std::u16string friendApps = m_temp.Path() + u"\\U przyjaciela\\";
    WriteBytesTo(friendApps + u"maker.exe", "MZ the program");
    m_system.SetProgramPath(friendApps + u"maker.exe");
    ASSERT_TRUE(Install(first).installed) << ToUtf8(OnlyMessage().text);
    const auto again = FindSetToPack(m_window, m_system, false);
    ASSERT_TRUE(again);
    const std::u16string second = m_packs + u"druga.zip";
    ASSERT_TRUE(PackSet(m_window, m_system, m_oem, *again, second));

    const auto before = PackedDates(first, m_oem);
    const auto after = PackedDates(second, m_oem);
    for (const char16_t* sound : {u"S/dzwonek.wav", u"S/ton.mp3"}) {
        SCOPED_TRACE(ToUtf8(sound));
        ASSERT_EQ(before.count(sound), 1u);
        ASSERT_EQ(after.count(sound), 1u);
        EXPECT_EQ(after.at(sound), before.at(sound));
        EXPECT_LT(before.at(sound) >> 25, 2020u - 1980u);  // the years-old date
    }
}

// Packs made by zip with the extended timestamp and with DOS times alone
// (made in this time zone): each installed sound was last written when its
// file was, as the pack says.
TEST_F(InstallSetTest, InstalledSoundsTakeTheirTimesFromThePack) {
    for (const char* fixture : {"dobra.zip", "dobra-dos.zip"}) {
        SCOPED_TRACE(fixture);
        const std::string bytes = FixturePack(fixture);
        ASSERT_FALSE(bytes.empty()) << "no pack fixtures in " << PackFixtureFolder();
        std::filesystem::remove_all(NativePath(m_apps + u"S"));
        std::filesystem::remove(NativePath(m_apps + u"S.xml"));
        const std::u16string pack = m_packs + u"dobra.zip";
        WriteBytesTo(pack, bytes);

        ASSERT_TRUE(Install(pack).installed) << ToUtf8(OnlyMessage().text);

        // The times scripts/sound-fixtures.sh gave the files it packed.
        EXPECT_EQ(WrittenAt(m_apps + u"S\\dzwonek.wav"), 1623764730);
        EXPECT_EQ(WrittenAt(m_apps + u"S\\ton.mp3"), 1500000000);
    }
}

#ifndef _WIN32
// The ZIP tools of this machine (Linux only; a missing tool skips its cases).

// Packs the folder "set" under folder into folder/made.zip with a command
// run inside it, under a UTF-8 locale; its exit code.
int MakePack(const std::filesystem::path& folder, const std::string& command) {
    const std::string line =
        "cd '" + (folder / "set").string() + "' && LC_ALL=C.UTF-8 " + command + " >/dev/null 2>&1";
    return std::system(line.c_str());
}

constexpr char kPythonPack[] = R"(import os, sys, zipfile
names, method = sys.argv[1:3]
if names == 'cp852':
    zipfile.ZipInfo._encodeFilenameFlags = lambda self: (self.filename.encode('cp852'), 0)
compression = zipfile.ZIP_DEFLATED if method == 'deflate' else zipfile.ZIP_STORED
with zipfile.ZipFile('../made.zip', 'w', compression) as pack:
    for root, folders, files in os.walk('.'):
        for name in sorted(folders) + sorted(files):
            path = os.path.join(root, name)
            pack.write(path, os.path.relpath(path, '.'))
)";

// Packs made by zip, 7z and Python, deflated and stored, with UTF-8 names
// flagged (unflagged from zip) and code page 852 names unflagged, inside one
// top folder, install as the set they hold: its name, its sounds' names and
// bytes.
TEST_F(InstallSetTest, PacksOfOtherToolsInstallWithTheirNamesAndBytes) {
    const std::filesystem::path folder = NativePath(m_temp.Path() + u"\\narzędzia");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "pack.py") << kPythonPack;
    struct Maker {
        const char* program;
        const char* command;
        bool polish;  // names beyond ASCII
    } const makers[] = {
        {"zip", "zip -qr -6 ../made.zip .", false},
        {"zip", "zip -qr -0 ../made.zip .", false},
        {"zip", "zip -qr -6 ../made.zip .", true},
        {"7z", "7z a -tzip -mm=Deflate ../made.zip .", true},
        {"7z", "7z a -tzip -mx0 ../made.zip .", true},
        {"python3", "python3 ../pack.py utf8 deflate", true},
        {"python3", "python3 ../pack.py utf8 store", true},
        {"python3", "python3 ../pack.py cp852 deflate", true},
    };
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.command);
        if (!HaveTool(maker.program)) {
            std::cout << "[ SKIPPED  ] " << maker.program << " is missing here\n";
            continue;
        }
        const std::string name = maker.polish ? "Głośny" : "Glosny";
        const std::string sound = maker.polish ? "Zażółć gęślą.wav" : "Zazolc gesla.wav";
        std::filesystem::remove_all(folder / "set");
        std::filesystem::remove(folder / "made.zip");
        const std::filesystem::path top = folder / "set" / "Zestaw";
        std::filesystem::create_directories(top / name);
        std::ofstream(top / (name + ".xml"), std::ios::binary) << Descriptor(name, sound, "b.mp3");
        std::ofstream(top / name / sound, std::ios::binary) << kWav;
        std::ofstream(top / name / "b.mp3", std::ios::binary) << kMp3;
        std::ofstream(top / "czytaj.txt") << "Dla Ciebie";
        ASSERT_EQ(MakePack(folder, maker.command), 0);

        std::filesystem::remove_all(NativePath(m_apps));
        WriteBytesTo(m_apps + u"maker.exe", "MZ the program");
        const InstalledSet installed = Install(BackslashPath(folder / "made.zip"));
        ASSERT_TRUE(installed.installed) << ToUtf8(OnlyMessage().text);
        std::u16string name16;
        ASSERT_TRUE(FromUtf8Strict(name, name16));
        EXPECT_EQ(installed.name, name16);
        std::u16string sound16;
        ASSERT_TRUE(FromUtf8Strict(sound, sound16));
        const FolderSnapshot added = Added();
        EXPECT_EQ(added.size(), 4u);
        EXPECT_EQ(added.count(name16 + u".xml"), 1u);
        EXPECT_EQ(added.count(name16 + u"\\" + sound16) ? added.at(name16 + u"\\" + sound16) : "",
                  kWav);
        EXPECT_EQ(added.count(name16 + u"\\b.mp3") ? added.at(name16 + u"\\b.mp3") : "", kMp3);
        EXPECT_NE(installed.notes.find(u"Zestaw/czytaj.txt"), std::u16string::npos);
    }
}
#endif

// A pack with thousands of stray files names twenty lines at most.
TEST(SkippedPackFilesTest, NamesAtMostTwentyLines) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 25; ++i) {
        names.push_back(u"plik" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    }
    const std::u16string text = SkippedPackFiles(names);
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 20);
    EXPECT_NE(text.find(u"\npliks\nPozostałe pominięte pliki: 6"), std::u16string::npos)
        << ToUtf8(text);
    EXPECT_EQ(SkippedPackFiles({u"a", u"b"}), std::u16string(kSkippedHeading) + u"\na\nb");
    EXPECT_EQ(SkippedPackFiles({}), u"");
}

// A set among as many other XML files as a pack may hold still installs.
TEST_F(InstallSetTest, ASetAmongAsManyXmlFilesAsAllowedInstalls) {
    EXPECT_TRUE(Install(Pack(ManyXmlFiles(8))).installed);
}

// A name taken by something of the user's that is no set: the install has
// no name to change, so the message says what the user can do, and nothing
// under that name changes.
TEST_F(InstallSetTest, ANameTakenByNoSetSaysToMoveItAndInstallAgain) {
    for (const char16_t* taken : {u"S\\notatki.txt", u"S.xml"}) {
        SCOPED_TRACE(ToUtf8(taken));
        std::filesystem::remove_all(NativePath(m_apps + u"S"));
        std::filesystem::remove(NativePath(m_apps + u"S.xml"));
        WriteBytesTo(m_apps + taken, "moje");
        const FolderSnapshot before = SnapshotFolder(m_apps);
        m_window.messages.clear();

        EXPECT_FALSE(Install(Pack({StoredEntry("S.xml", Descriptor("S")),
                                   StoredEntry("S/a.wav", kWav), StoredEntry("S/b.mp3", kMp3)}))
                         .installed);

        EXPECT_EQ(OnlyMessage().text,
                  u"W folderze programu jest już plik lub folder „S”, który nie jest zestawem "
                  u"dźwięków. Przenieś go lub zmień jego nazwę i zainstaluj paczkę jeszcze raz.");
        EXPECT_EQ(OnlyMessage().caption, u"Błąd");
        EXPECT_TRUE(m_window.questions.empty());
        EXPECT_EQ(SnapshotFolder(m_apps), before);
    }
}

}  // namespace
