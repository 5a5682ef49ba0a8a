#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packs/InstallSet.h"
#include "packs/PackSet.h"
#include "store/LoadSet.h"
#include "store/SanitizeSetName.h"
#include "tests/support/Cp852CodePage.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/ZipMutations.h"
#include "tests/support/ZipTesting.h"
#include "text/DecimalText.h"
#include "text/Paths.h"
#include "xml/Utf8.h"
#include "xml/Utf8Decode.h"
#include "zip/ZipNames.h"
#include "zip/ZipRecords.h"

// Randomly damaged packs of a set, installed for real into a fresh program
// folder each. Whatever the damage, nothing crashes (the sanitizers and
// valgrind watch every case); a refused pack leaves the program folder
// exactly as it was; an installed pack gives exactly what Python's zipfile
// extracts from the same archive: the set is named after the descriptor
// Python finds, the installed descriptor holds that descriptor's fields and
// events, each installed sound has the bytes Python extracts for the entry
// its event names, and nothing else is written. One python3 process
// extracts every installed pack (names decoded as ZipDifferentialTest
// explains: without the UTF-8 flag the Unicode Path field, UTF-8 or code
// page 852, the version limit lifted); the comparison is ours, since it maps
// the installed names back to entries as the install does.

namespace {

const char kPythonExtractChecked[] = R"(import binascii, os, sys, zipfile, zlib
folder = sys.argv[1]
zipfile.MAX_EXTRACT_VERSION = 0xFFFF
def unicode_path(info):
    extra = info.extra
    while len(extra) >= 4:
        kind = int.from_bytes(extra[0:2], 'little')
        size = int.from_bytes(extra[2:4], 'little')
        data = extra[4:4 + size]
        if kind == 0x7075 and len(data) >= 5 and data[0] == 1:
            raw = info.orig_filename.encode('cp852')
            if int.from_bytes(data[1:5], 'little') == zlib.crc32(raw):
                return data[5:].decode('utf-8')
        extra = extra[4 + size:]
    return None
def name_of(info):
    text = info.orig_filename
    if info.flag_bits & 0x800:
        return text
    path = unicode_path(info)
    if path:
        return path
    raw = text.encode('cp852')
    if any(byte >= 0x80 for byte in raw):
        try:
            return raw.decode('utf-8')
        except UnicodeDecodeError:
            pass
    return text
def hexed(data):
    return binascii.hexlify(data).decode()
for name in sorted(os.listdir(folder)):
    if not name.endswith('.zip'):
        continue
    lines = []
    try:
        with zipfile.ZipFile(os.path.join(folder, name), metadata_encoding='cp852') as pack:
            for info in pack.infolist():
                text = name_of(info)
                folder_entry = text.endswith('/')
                try:
                    content = '' if folder_entry else hexed(pack.read(info))
                except Exception:
                    content = '-'
                lines.append('%s %d %s' % (hexed(text.rstrip('/').encode('utf-8')),
                                           folder_entry, content))
    except Exception as error:
        lines = ['python: %r' % error]
    with open(os.path.join(folder, name[:-4] + '.python'), 'w') as out:
        out.write(''.join(line + '\n' for line in lines))
)";

// The bytes that Python's lower-case hexadecimal digits stand for.
std::string FromHex(const std::string& hex) {
    const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    }
    return bytes;
}

// An entry as Python's zipfile extracts it; no content when Python could
// not extract it.
struct PythonEntry {
    std::u16string name;
    bool folder = false;
    bool extracted = false;
    std::string content;
};

struct PythonPack {
    std::string error;  // why Python could not open the pack at all
    std::vector<PythonEntry> entries;
};

PythonPack ReadPythonPack(const std::filesystem::path& path) {
    PythonPack pack;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        pack.error = "no output from python";
        return pack;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("python: ")) {
            pack.error = line;
            return pack;
        }
        std::istringstream fields(line);
        std::string name;
        int folder = 0;
        std::string content;
        fields >> name >> folder >> content;
        PythonEntry entry;
        if (!FromUtf8Strict(FromHex(name), entry.name)) {
            pack.error = "a name that is no UTF-8: " + line;
            return pack;
        }
        entry.folder = folder != 0;
        entry.extracted = content != "-";
        entry.content = entry.extracted ? FromHex(content) : "";
        pack.entries.push_back(std::move(entry));
    }
    return pack;
}

// The path an install gives an entry of the pack, as its descriptor's
// values resolve.
std::u16string PathInPack(const std::u16string& packPath, const std::u16string& name) {
    return packPath + u'\\' + WithBackslashes(name);
}

// A descriptor as a friend's pack may hold it: each event with its value.
std::string Descriptor(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<zykChimes author=\"Żaneta\" description=\"Dźwięki dla przyjaciół &amp; rodziny\">\n";
    for (const auto& [event, value] : items) {
        text += "<item type=\"" + event + "\" file=\"" + value + "\"/>\n";
    }
    return text + "</zykChimes>\n";
}

RawEntry Utf8Named(RawEntry entry) {
    entry.flags |= 0x800;
    return entry;
}

// A name in code page 852 without the UTF-8 flag, with an Info-ZIP Unicode
// Path field that gives the same name in UTF-8, as Info-ZIP's zip writes it.
RawEntry WithUnicodePath(RawEntry entry, const std::string& utf8) {
    Put16(entry.extra, 0x7075);
    Put16(entry.extra, static_cast<std::uint16_t>(5 + utf8.size()));
    entry.extra += '\x01';
    Put32(entry.extra, Crc32(entry.name));
    entry.extra += utf8;
    return entry;
}

struct Sounds {
    std::string wav;
    std::string mp3;
    std::string otherMp3;
};

// Inside one top folder, UTF-8 names flagged, deflated with data
// descriptors, and a file that is not part of the set.
std::vector<RawEntry> WrappedEntries(const Sounds& sounds) {
    RawEntry descriptor =
        DeflatedEntry("Dzwonki/Żółw.xml", Descriptor({{"message.error", "Żółw\\a.wav"},
                                                      {"message.warning", "Żółw\\b.mp3"},
                                                      {"message.info", "%beep%"},
                                                      {"presence.online", "Żółw\\a.wav"}}));
    descriptor.descriptor = true;
    RawEntry wav = DeflatedEntry("Dzwonki/Żółw/a.wav", sounds.wav);
    wav.descriptor = true;
    return {StoredEntry("Dzwonki/", ""), Utf8Named(descriptor), Utf8Named(wav),
            Utf8Named(StoredEntry("Dzwonki/Żółw/b.mp3", sounds.mp3)),
            DeflatedEntry("Dzwonki/czytaj.txt", "Dla Ciebie, posłuchaj!")};
}

// Names in code page 852 without the UTF-8 flag, as Windows' compressed
// folders write them; one with a character the code page lacks, as Info-ZIP
// writes it: "_" in its place and the whole name in a Unicode Path field.
// Stored and deflated, a sound also named by an event the catalogue does not
// know, a file no event names, and a comment.
std::vector<RawEntry> OemEntries(const Sounds& sounds) {
    // "Pszczoła.xml", "Pszczoła/łąka _.wav", "Pszczoła/ul.mp3", "Pszczoła/okładka.jpg".
    return {StoredEntry("Pszczo\x88"
                        "a.xml",
                        Descriptor({{"message.error", "Pszczoła\\łąka €.wav"},
                                    {"presence.offline", "pszczoła\\UL.mp3"},
                                    {"status.away", "Pszczoła\\ul.mp3"}})),
            WithUnicodePath(DeflatedEntry("Pszczo\x88"
                                          "a/\x88\xA5ka _.wav",
                                          sounds.wav),
                            "Pszczoła/łąka €.wav"),
            DeflatedEntry("Pszczo\x88"
                          "a/ul.mp3",
                          sounds.otherMp3),
            StoredEntry("Pszczo\x88"
                        "a/ok\x88"
                        "adka.jpg",
                        "not a picture")};
}

constexpr int kDefaultCases = 2000;

class InstallFuzzTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        m_packs = m_temp.Path() + u"\\Pobrane\\";
        std::filesystem::create_directories(NativePath(m_packs));
    }

    // An empty program folder again: the program and nothing else.
    void FreshProgramFolder() {
        std::filesystem::remove_all(NativePath(m_apps));
        WriteBytesTo(m_apps + u"maker.exe", "MZ the program");
    }

    // A pack made by "Spakuj zestaw..." from a set of ours with a Polish
    // name, two sounds (one of them on two events) and a placeholder.
    std::string OurPack(const Sounds& sounds) {
        m_window.fields[kAuthorField] = u"Łucja";
        m_window.fields[kDescriptionField] = u"Opis „cytat” & <znaki>";
        m_window.rows[0] = Sound(u"Łąka.wav", sounds.wav);
        m_window.rows[1] = Sound(u"ptak.mp3", sounds.mp3);
        m_window.rows[2] = u"%beep%";
        m_window.rows[5] = m_window.rows[0];
        EXPECT_TRUE(Generate(u"Głośny dzwonek"));
        const auto paths = FindSetToPack(m_window, m_system, false);
        const std::u16string pack = m_packs + u"nasz.zip";
        EXPECT_TRUE(paths && PackSet(m_window, m_system, m_oem, *paths, pack));
        std::string bytes = ReadBytes(pack);
        std::filesystem::remove(NativePath(pack));
        FreshProgramFolder();
        return bytes;
    }

    // Checks an installed case against what Python extracts from its pack.
    void CheckAgainstPython(const std::u16string& packPath, const std::u16string& setName,
                            const FolderSnapshot& added, const PythonPack& python) {
        ASSERT_EQ(python.error, "") << "ours installed a pack Python does not read";
        std::map<std::u16string, const PythonEntry*> files;
        for (const PythonEntry& entry : python.entries) {
            if (!entry.folder) {
                files[FoldNameCase(PathInPack(packPath, entry.name))] = &entry;
            }
        }
        const auto check = [&](const std::u16string& path) {
            return files.count(FoldNameCase(path)) ? SoundFileState::Sound
                                                   : SoundFileState::Missing;
        };
        // The descriptor Python gives: the one ".xml" at the top or in a top
        // folder that the set reader accepts.
        std::vector<LoadedSet> descriptors;
        for (const PythonEntry& entry : python.entries) {
            const bool candidate = !entry.folder && IsDescriptorFileName(entry.name) &&
                                   entry.name.find(u'/') == entry.name.rfind(u'/');
            if (!candidate || !entry.extracted) {
                continue;
            }
            LoadResult loaded =
                LoadSetFromBytes(PathInPack(packPath, entry.name), entry.content, check);
            if (loaded.loaded) {
                descriptors.push_back(std::move(loaded.set));
            }
        }
        ASSERT_EQ(descriptors.size(), 1u) << "descriptors Python gives";
        const LoadedSet& expected = descriptors[0];
        EXPECT_EQ(setName, SanitizeSetName(expected.name, m_system));

        // The installed descriptor, read back as the program reads it.
        const std::u16string descriptor = setName + u".xml";
        ASSERT_EQ(added.count(descriptor), 1u);
        const LoadResult installed =
            LoadSetFromBytes(m_apps + descriptor, added.at(descriptor),
                             [](const std::u16string&) { return SoundFileState::Sound; });
        ASSERT_TRUE(installed.loaded) << ToUtf8(installed.failure);
        EXPECT_EQ(installed.set.author, expected.author);
        EXPECT_EQ(installed.set.description, expected.description);
        ASSERT_EQ(installed.set.rows.size(), expected.rows.size());
        std::set<std::u16string> written = {descriptor, setName + u"\\"};
        for (std::size_t row = 0; row < expected.rows.size(); ++row) {
            SCOPED_TRACE(ToUtf8(expected.rows[row]));
            const std::u16string& value = installed.set.rows[row];
            const auto entry = files.find(FoldNameCase(expected.rows[row]));
            if (expected.rows[row].empty() || entry == files.end()) {
                EXPECT_EQ(value, expected.rows[row]);
                continue;
            }
            // The sound is the set's own copy, in its folder.
            const std::u16string folder = m_apps + setName + u"\\";
            ASSERT_TRUE(value.starts_with(folder)) << ToUtf8(value);
            const std::u16string relative = value.substr(m_apps.size());
            ASSERT_TRUE(entry->second->extracted) << "Python cannot extract it";
            ASSERT_EQ(added.count(relative), 1u) << ToUtf8(relative);
            EXPECT_EQ(added.at(relative), entry->second->content);
            written.insert(relative);
        }
        std::set<std::u16string> present;
        for (const auto& [path, bytes] : added) {
            present.insert(path);
        }
        EXPECT_EQ(present, written);
    }

    Cp852CodePage m_oem;
    std::u16string m_packs;
};

TEST_F(InstallFuzzTest, ADamagedPackInstallsWhatPythonExtractsOrNothing) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is missing here";
    }
    const std::filesystem::path fixtures = SoundContentFixtureFolder();
    const Sounds sounds{ReadWholeFile(fixtures / "mono-ulaw-8k.wav"),
                        ReadWholeFile(fixtures / "mpeg25-8k.mp3"),
                        ReadWholeFile(fixtures / "mpeg2-16k.mp3")};
    ASSERT_FALSE(sounds.wav.empty() || sounds.mp3.empty() || sounds.otherMp3.empty())
        << "no fixtures in " << fixtures;
    const std::vector<RawEntry> wrapped = WrappedEntries(sounds);
    const std::vector<RawEntry> oem = OemEntries(sounds);
    constexpr char kComment[] = "Zestaw od Ali";
    const std::vector<std::string> seeds = {OurPack(sounds), BuildZip(wrapped).bytes,
                                            BuildZip(oem, kComment).bytes};
    const FolderSnapshot empty = SnapshotFolder(m_apps);

    struct Installed {
        std::u16string pack;
        std::u16string name;
        FolderSnapshot added;
    };
    std::vector<Installed> installs;
    std::mt19937 random(4242);
    // A tenth of the property tests' cases: each installs a set for real.
    const int cases = PropertyCases(kDefaultCases * 10) / 10;
    for (int i = 0; i < cases; ++i) {
        const std::size_t seed = static_cast<std::size_t>(i) % seeds.size();
        const std::string bytes = i < static_cast<int>(seeds.size()) ? seeds[seed]
                                  : i % 8 == 7 ? ResignedPack(seed == 1 ? wrapped : oem, random,
                                                              seed == 1 ? "" : kComment)
                                               : MutatePack(seeds[seed], random);
        const std::u16string pack = m_packs + u"paczka" + DecimalText(i) + u".zip";
        WriteBytesTo(pack, bytes);
        m_window.messages.clear();
        m_window.questions.clear();
        const InstalledSet installed = InstallSet(m_window, m_system, m_oem, pack);
        EXPECT_TRUE(m_window.questions.empty()) << i;
        EXPECT_EQ(ReadBytes(pack), bytes) << i;
        if (i < static_cast<int>(seeds.size())) {
            ASSERT_TRUE(installed.installed) << "seed " << i << ": " << ToUtf8(OnlyMessage().text);
        }
        if (!installed.installed) {
            // Refused: told once, and the program folder as it was.
            EXPECT_EQ(m_window.messages.size(), 1u) << i;
            ASSERT_EQ(SnapshotFolder(m_apps), empty) << i;
            std::filesystem::remove(NativePath(pack));
            continue;
        }
        EXPECT_TRUE(m_window.messages.empty()) << i;
        installs.push_back(
            {pack, installed.name, SnapshotWithout(SnapshotFolder(m_apps), {u"maker.exe"})});
        FreshProgramFolder();
    }

    std::ofstream(m_temp.Native() / "extract.py") << kPythonExtractChecked;
    const std::string command = "python3 '" + (m_temp.Native() / "extract.py").string() + "' '" +
                                NativePath(m_packs).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const Installed& install : installs) {
        SCOPED_TRACE(ToUtf8(install.pack));
        std::filesystem::path python = NativePath(install.pack);
        python.replace_extension(".python");
        CheckAgainstPython(install.pack, install.name, install.added, ReadPythonPack(python));
    }
    // The damage must leave some packs installable, or the test says little.
    if (cases >= 1000) {
        EXPECT_GT(installs.size(), static_cast<std::size_t>(cases / 100));
    }
    std::cout << "[ INFO     ] " << installs.size() << " of " << cases
              << " damaged packs installed, each as Python extracts it\n";
}

}  // namespace
