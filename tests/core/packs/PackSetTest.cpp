#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "packs/InstallSet.h"
#include "packs/PackSet.h"
#include "store/LoadSet.h"
#include "text/Paths.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/Win32OemCodePage.h"
#endif
#include "tests/support/Cp852CodePage.h"
#include "tests/support/LinuxTools.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/Links.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/ZipTesting.h"

namespace {

constexpr char16_t kName[] = u"Mój_zestaw";
constexpr char16_t kSaveFirst[] =
    u"Najpierw zapisz zestaw przyciskiem „Generuj”, a potem go spakuj.";
constexpr char16_t kPackFailed[] = u"Nie udało się spakować zestawu do pliku:\n";
constexpr char kOldPack[] = "an older pack the user keeps";

// Bigger than the 1 MB chunk the sounds are read through.
constexpr std::size_t kBigPayload = 2500000;

// A set generated beside the program, with a Polish name and a space in a
// sound's name, a sound bigger than one chunk, the same sound for two events
// and a placeholder; the pack goes into a folder of its own.
class PackSetTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        m_window.fields[kAuthorField] = u"Autor";
        m_window.fields[kDescriptionField] = u"Opis";
        m_window.rows[0] = Sound(u"Żółw dzwonek.wav", TinyWav("a"));
        m_window.rows[1] = Sound(u"b.mp3", TinyMp3("b"));
        m_window.rows[2] = u"%beep%";
        m_window.rows[3] = Sound(u"duży.wav", TinyWav(std::string(kBigPayload, 'x')));
        m_window.rows[4] = m_window.rows[0];
        ASSERT_TRUE(Generate(u"Mój zestaw"));
        m_window.messages.clear();
        m_descriptor = m_apps + kName + u".xml";
        m_folder = m_apps + kName + u"\\";
        m_packs = m_temp.Path() + u"\\Paczki z zestawami\\";
        std::filesystem::create_directories(NativePath(m_packs));
        m_target = m_packs + u"Mój zestaw.zip";
    }

    // The command's core as the window runs it, the target already picked.
    bool Pack(SystemOperations& system, bool unsavedWork = false) {
        m_window.messages.clear();
        const auto paths = FindSetToPack(m_window, system, unsavedWork);
        return paths && PackSet(m_window, system, m_oem, *paths, m_target);
    }
    bool Pack() { return Pack(m_system); }

    Extracted ReadPack() { return ReadWholeZip(ReadBytes(m_target), m_oem); }

    std::map<std::u16string, std::string> PackedFiles() {
        std::map<std::u16string, std::string> files;
        const Extracted pack = ReadPack();
        EXPECT_EQ(pack.problem, ZipProblem::None);
        for (const ExtractedEntry& entry : pack.entries) {
            EXPECT_FALSE(entry.folder) << ToUtf8(entry.name);
            files[entry.name] = entry.content;
        }
        return files;
    }

    // Every set file beside the program, as the pack must hold it.
    std::map<std::u16string, std::string> SetAsPacked(
        std::initializer_list<const char16_t*> files) {
        std::map<std::u16string, std::string> expected;
        expected[std::u16string(kName) + u".xml"] = ReadBytes(m_descriptor);
        for (const char16_t* file : files) {
            expected[std::u16string(kName) + u"/" + file] = ReadBytes(m_folder + file);
        }
        return expected;
    }

    Cp852CodePage m_oem;
    std::u16string m_descriptor;
    std::u16string m_folder;
    std::u16string m_packs;
    std::u16string m_target;
};

TEST_F(PackSetTest, PacksTheSetItsSoundsOnlyInChunksWithTheirDates) {
    // Something in the set folder that the descriptor does not name, and a
    // sound dated apart from the others.
    WriteBytesTo(m_folder + u"obcy.mp3", TinyMp3("not named"));
    const auto old = std::filesystem::last_write_time(NativePath(m_folder + u"b.mp3"));
    std::filesystem::last_write_time(NativePath(m_folder + u"b.mp3"),
                                     old - std::chrono::hours(24 * 400));
    FailingSystem system(m_system);

    ASSERT_TRUE(Pack(system));

    const auto& message = OnlyMessage();
    EXPECT_EQ(message.text, u"Zestaw „Mój_zestaw” spakowano do pliku:\n" + m_target);
    EXPECT_EQ(message.caption, u"Tonvaro");
    EXPECT_EQ(message.icon, MessageIcon::Information);
    EXPECT_EQ(PackedFiles(), SetAsPacked({u"Żółw dzwonek.wav", u"b.mp3", u"duży.wav"}));
    EXPECT_EQ(ReadBytes(m_folder + u"duży.wav").size(),
              TinyWav(std::string(kBigPayload, 'x')).size());

    // Each entry carries its own file's modification time, as the system
    // gives it for that file.
    MemorySource source(ReadBytes(m_target));
    const ZipListing listing = ReadZipListing(source, m_oem);
    ASSERT_EQ(listing.problem, ZipProblem::None);
    std::set<std::uint16_t> dates;
    for (const ZipEntry& entry : listing.entries) {
        const std::u16string file = entry.name == std::u16string(kName) + u".xml"
                                        ? m_descriptor
                                        : m_apps + WithBackslashes(entry.name);
        const auto input = m_system.OpenInputFile(file);
        ASSERT_TRUE(input.has_value());
        DosTime expected;
        ASSERT_TRUE(m_system.InputFileModified(*input, expected));
        m_system.CloseInputFile(*input);
        EXPECT_EQ(entry.modified.date, expected.date) << ToUtf8(entry.name);
        EXPECT_EQ(entry.modified.time, expected.time) << ToUtf8(entry.name);
        EXPECT_GE(entry.modified.date >> 9, 2020 - 1980) << ToUtf8(entry.name);
        dates.insert(entry.modified.date);
    }
    EXPECT_EQ(dates.size(), 2u);

    // Sounds are streamed through one handle each, never read whole; the
    // shared sound is packed once.
    for (const std::u16string& read : system.wholeReads) {
        EXPECT_FALSE(read.starts_with(m_folder)) << ToUtf8(read);
    }
    std::multiset<std::u16string> opened(system.opened.begin(), system.opened.end());
    for (const char16_t* file : {u"Żółw dzwonek.wav", u"b.mp3", u"duży.wav"}) {
        EXPECT_EQ(opened.count(m_folder + file), 1u) << ToUtf8(file);
    }
    EXPECT_EQ(opened.count(m_folder + u"obcy.mp3"), 0u);
    // The target folder holds the pack and nothing else: no temporary file.
    EXPECT_EQ(SnapshotFolder(m_packs).size(), 1u);
    // The window's fields are left as they were.
    EXPECT_EQ(m_window.fields[kSetNameField], kName);
}

TEST_F(PackSetTest, ReplacesAnExistingFileAndStepsOverATakenTemporaryName) {
    WriteBytesTo(m_target, kOldPack);
    // Someone else's file under the temporary name stays as it is.
    WriteBytesTo(PackTemporaryName(m_target, 1), "not ours");

    ASSERT_TRUE(Pack());

    EXPECT_EQ(PackedFiles(), SetAsPacked({u"Żółw dzwonek.wav", u"b.mp3", u"duży.wav"}));
    EXPECT_EQ(ReadBytes(PackTemporaryName(m_target, 1)), "not ours");
    EXPECT_FALSE(Exists(PackTemporaryName(m_target, 2)));
    EXPECT_EQ(SnapshotFolder(m_packs).size(), 2u);
}

// A descriptor that names a sound other than by a path into the set's own
// folder (another tool's set, a hand edit) is refused with the values named:
// its pack would carry this machine's paths and lack those sounds. Saved
// again with "Generuj", which copies every sound into the folder, the set
// packs, and the pack installs as the set.
TEST_F(PackSetTest, RefusesASetNamingSoundsOutsideItsFolderUntilSavedAgain) {
    const std::string original = ReadBytes(m_descriptor);
    const std::string inside = ToUtf8(std::u16string(kName) + u"\\b.mp3");
    const struct {
        const char* what;
        std::u16string value;
    } cases[] = {
        {"a relative path out of the folder", u"..\\Muzyka\\b.mp3"},
        {"another folder beside the program", u"Inny\\b.mp3"},
        {"an absolute path into the set's folder", m_folder + u"b.mp3"},
        {"a path rooted at the drive", u"\\Muzyka\\b.mp3"},
        {"an absolute path elsewhere", m_sounds + u"b.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string descriptor = original;
        const size_t at = descriptor.find(inside);
        ASSERT_NE(at, std::string::npos);
        descriptor.replace(at, inside.size(), ToUtf8(c.value));
        WriteBytesTo(m_descriptor, descriptor);

        EXPECT_FALSE(Pack());

        EXPECT_EQ(OnlyMessage().text,
                  u"Tego zestawu nie można spakować: jego opis wskazuje dźwięki spoza folderu "
                  u"zestawu, których paczka nie zawierałaby. Zapisz zestaw przyciskiem „Generuj”, "
                  u"który skopiuje wszystkie dźwięki do jego folderu, i spakuj go ponownie. "
                  u"Dźwięki spoza folderu:\n" +
                      c.value);
        EXPECT_FALSE(Exists(m_target));
        EXPECT_TRUE(SnapshotFolder(m_packs).empty());
    }

    // The last one, whose sounds all exist, opened in the window and saved
    // again under its name.
    const LoadResult loaded = LoadSet(m_descriptor, m_system);
    ASSERT_TRUE(loaded.loaded);
    m_window.rows = loaded.set.rows;
    m_window.answer = true;
    ASSERT_TRUE(Generate(kName));
    ASSERT_TRUE(Pack());

    TempFolder friendFolder;
    const std::u16string friendApps = friendFolder.Path() + u"\\Apps\\";
    WriteBytesTo(friendApps + u"maker.exe", "MZ the program");
    TestSystem friendSystem(friendApps + u"maker.exe");
    RecordingWindow friendWindow;
    const InstalledSet installed = InstallSet(friendWindow, friendSystem, m_oem, m_target);
    ASSERT_TRUE(installed.installed)
        << ToUtf8(friendWindow.messages.empty() ? u"" : friendWindow.messages[0].text);
    EXPECT_EQ(ReadBytes(friendApps + kName + u".xml"), ReadBytes(m_descriptor));
    EXPECT_EQ(SnapshotFolder(friendApps + kName), SnapshotFolder(m_folder));
}

// What happens without a saved set: the user is told to save it first and
// nothing is looked for further.
TEST_F(PackSetTest, WithoutASavedSetTellsToSaveFirst) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool unsavedWork;
    };
    const Case cases[] = {
        {"unsaved work", [] {}, true},
        {"no set of the name", [this] { m_window.fields[kSetNameField] = u"Inny"; }, false},
        {"an empty name", [this] { m_window.fields[kSetNameField] = u""; }, false},
        {"a descriptor the reader refuses",
         [this] { WriteBytesTo(m_descriptor, "<zykChimes><item"); }, false},
        {"a descriptor without its folder but a file there",
         [this] {
             std::filesystem::remove_all(NativePath(m_folder));
             WriteBytesTo(m_apps + kName, "a file");
         },
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string descriptor = ReadBytes(m_descriptor);
        test.arrange();
        m_window.messages.clear();
        EXPECT_FALSE(FindSetToPack(m_window, m_system, test.unsavedWork).has_value());
        const auto& message = OnlyMessage();
        EXPECT_EQ(message.text, kSaveFirst);
        EXPECT_EQ(message.caption, u"Błąd");
        EXPECT_EQ(message.icon, MessageIcon::Error);
        // Put back for the next case.
        m_window.fields[kSetNameField] = kName;
        if (Exists(m_apps + kName) && !std::filesystem::is_directory(NativePath(m_apps + kName))) {
            std::filesystem::remove(NativePath(m_apps + kName));
            std::filesystem::create_directories(NativePath(m_folder));
        }
        WriteBytesTo(m_descriptor, descriptor);
    }
}

// A named sound that cannot go into the pack stops it with the message a
// load gives for it, before anything is written; an existing target stays.
TEST_F(PackSetTest, AMissingOrNotSoundNamedSoundStopsIt) {
    struct Case {
        const char* what;
        std::function<void(const std::u16string& sound)> spoil;
        std::u16string heading;
    };
    const Case cases[] = {
        {"missing", [](const std::u16string& sound) { std::filesystem::remove(NativePath(sound)); },
         u"Tych plików dźwiękowych nie ma na dysku:\n"},
        {"not a sound by content",
         [](const std::u16string& sound) { WriteBytesTo(sound, "just text, named .mp3"); },
         u"Tych plików nie można użyć, bo nie są dźwiękami MP3 ani WAV:\n"},
    };
    const std::u16string sound = m_folder + u"b.mp3";
    const std::string bytes = ReadBytes(sound);
    for (const Case& test : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(test.what) + (existing ? ", over a pack" : ""));
            if (existing) {
                WriteBytesTo(m_target, kOldPack);
            }
            const FolderSnapshot before = SnapshotFolder(m_packs);
            test.spoil(sound);

            EXPECT_FALSE(Pack());

            const auto& message = OnlyMessage();
            EXPECT_EQ(message.text, test.heading + sound);
            EXPECT_EQ(message.caption, u"Błąd");
            EXPECT_EQ(message.icon, MessageIcon::Error);
            EXPECT_EQ(SnapshotFolder(m_packs), before);
            WriteBytesTo(sound, bytes);
        }
    }
}

// Failures while the pack is written, moved or put in place: the user hears
// which file failed; the target is as it was and no temporary file is left.
TEST_F(PackSetTest, AFailedWriteLeavesNoPartialPack) {
    struct Case {
        const char* what;
        std::function<void(FailingSystem&)> fail;
    };
    const Case cases[] = {
        {"the first write", [](FailingSystem& s) { s.failWriteAt = 1; }},
        // Three writes for each entry before: its header, its data, its header
        // again; the big sound's data comes in chunks of 1 MB.
        {"a write inside the big sound", [](FailingSystem& s) { s.failWriteAt = 12; }},
        {"every write", [](FailingSystem& s) { s.failWrites = true; }},
        {"the temporary file cannot be created", [](FailingSystem& s) { s.failCreate = true; }},
        {"closing the temporary file", [](FailingSystem& s) { s.failClose = true; }},
        {"the flush", [](FailingSystem& s) { s.failFlush = true; }},
        {"the move over the target", [](FailingSystem& s) { s.failMoveOver = true; }},
    };
    for (const Case& test : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(test.what) + (existing ? ", over a pack" : ""));
            if (existing) {
                WriteBytesTo(m_target, kOldPack);
            }
            const FolderSnapshot before = SnapshotFolder(m_packs);
            FailingSystem system(m_system);
            test.fail(system);

            EXPECT_FALSE(Pack(system));

            const auto& message = OnlyMessage();
            EXPECT_EQ(message.text, kPackFailed + m_target);
            EXPECT_EQ(message.caption, u"Błąd");
            EXPECT_EQ(message.icon, MessageIcon::Error);
            EXPECT_EQ(SnapshotFolder(m_packs), before);
        }
    }
}

// A target that is no plain file, or a part of the set itself, is never
// replaced.
TEST_F(PackSetTest, RefusesATargetThatIsNoPlainFileOrPartOfTheSet) {
    std::filesystem::create_directories(NativePath(m_packs + u"folder.zip"));
    WriteBytesTo(m_packs + u"elsewhere.zip", kOldPack);
    // Under Wine the link made from Linux was not seen and the run then
    // hung at its end: links are tried natively only.
#ifdef _WIN32
    const bool linked = false;
#else
    const bool linked = MakeLink(m_packs + u"link.zip", m_packs + u"elsewhere.zip");
#endif
    const std::vector<std::u16string> targets = {
        m_packs + u"folder.zip",
        m_descriptor,
        m_folder + u"b.mp3",
    };
    std::vector<std::u16string> all = targets;
    if (linked) {
        all.push_back(m_packs + u"link.zip");
    }
    const FolderSnapshot packs = SnapshotFolder(m_packs);
    const FolderSnapshot apps = SnapshotFolder(m_apps);
    for (const std::u16string& target : all) {
        SCOPED_TRACE(ToUtf8(target));
        m_target = target;
        EXPECT_FALSE(Pack());
        EXPECT_EQ(OnlyMessage().text, kPackFailed + target);
        EXPECT_EQ(SnapshotFolder(m_packs), packs);
        EXPECT_EQ(SnapshotFolder(m_apps), apps);
    }
    if (!linked) {
        GTEST_SKIP() << "no link could be made here";
    }
}

#ifndef _WIN32

// The pack as other tools see it: Info-ZIP's unzip and Python's zipfile
// list it, test it and extract the set under its Polish names with spaces.
// Linux only; a missing tool skips its part.

// What a command prints, and its exit code.
std::string Output(const std::string& command, int& code) {
    std::string text;
    FILE* pipe = popen(("LC_ALL=C.UTF-8 " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        code = -1;
        return text;
    }
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        text.append(buffer, got);
    }
    code = pclose(pipe);
    return text;
}

TEST_F(PackSetTest, ZipToolsListTestAndExtractThePack) {
    ASSERT_TRUE(Pack());
    const std::string zip = NativePath(m_target).string();
    const std::vector<std::string> names = {
        ToUtf8(std::u16string(kName) + u".xml"),
        ToUtf8(std::u16string(kName) + u"/Żółw dzwonek.wav"),
        ToUtf8(std::u16string(kName) + u"/b.mp3"),
        ToUtf8(std::u16string(kName) + u"/duży.wav"),
    };
    // Each tool unpacks into a folder of its own, which must then hold the
    // set as it is beside the program.
    const auto expectUnpacked = [&](const std::u16string& folder) {
        FolderSnapshot expected;
        for (const auto& [name, bytes] :
             SetAsPacked({u"Żółw dzwonek.wav", u"b.mp3", u"duży.wav"})) {
            expected[WithBackslashes(name)] = bytes;
        }
        expected[std::u16string(kName) + u"\\"] = "";
        EXPECT_EQ(SnapshotFolder(folder), expected);
    };
    bool ran = false;
    if (HaveTool("unzip")) {
        ran = true;
        int code = 0;
        const std::string listing = Output("unzip -l '" + zip + "'", code);
        EXPECT_EQ(code, 0) << listing;
        for (const std::string& name : names) {
            EXPECT_NE(listing.find("   " + name + "\n"), std::string::npos) << name << "\n"
                                                                            << listing;
        }
        const std::string test = Output("unzip -t '" + zip + "'", code);
        EXPECT_EQ(code, 0) << test;
        EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
        const std::u16string folder = m_temp.Path() + u"\\unzip\\";
        const std::string unpacked =
            Output("unzip -qq '" + zip + "' -d '" + NativePath(folder).string() + "'", code);
        EXPECT_EQ(code, 0) << unpacked;
        expectUnpacked(folder);
    }
    if (HaveTool("python3") &&
        std::system("python3 -c 'import zipfile; zipfile.ZipFile.__init__.__kwdefaults__"
                    "[\"metadata_encoding\"]' >/dev/null 2>&1") == 0) {
        ran = true;
        // Python reads the UTF-8 flag, not the Unicode Path field: names
        // without the flag are read in code page 852, as Windows writes them.
        const std::u16string folder = m_temp.Path() + u"\\python\\";
        const std::string script =
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], metadata_encoding='cp852') as pack:\n"
            "    assert pack.testzip() is None\n"
            "    print('\\n'.join(pack.namelist()))\n"
            "    pack.extractall(sys.argv[2])\n";
        int code = 0;
        const std::string listing = Output(
            "python3 -c \"" + script + "\" '" + zip + "' '" + NativePath(folder).string() + "'",
            code);
        EXPECT_EQ(code, 0) << listing;
        std::string expectedListing;
        for (const std::string& name : names) {
            expectedListing += name + "\n";
        }
        EXPECT_EQ(listing, expectedListing);
        expectUnpacked(folder);
    }
    if (!ran) {
        GTEST_SKIP() << "neither unzip nor Python's zipfile with metadata_encoding is here";
    }
}

#endif

#ifdef _WIN32

// The system's OEM code page as Windows converts: a name goes into it only
// when every character has a place of its own there, never by a best-fit
// look-alike or the default character. Checked for the code pages a Wine
// locale gives here: 852 (Polish) and 437 (English).
TEST(Win32OemCodePage, TakesOnlyCharactersWithAPlaceOfTheirOwn) {
    const UINT page = GetOEMCP();
    if (page != 852 && page != 437) {
        GTEST_SKIP() << "OEM code page " << page;
    }
    struct Case {
        std::u16string text;
        bool in852;
        std::string bytes852;
        bool in437;
        std::string bytes437;
    };
    const Case cases[] = {
        {u"Zestaw/a b.wav", true, "Zestaw/a b.wav", true, "Zestaw/a b.wav"},
        {u"ł.wav", true, "\x88.wav", false, ""},  // 437 would give a best-fit "l"
        {u"Mój", true, "M\xA2j", true, "M\xA2j"},
        {u"€", false, "", false, ""},
        {u"Привет", false, "", false, ""},
        {u"?", true, "?", true, "?"},  // the default character itself, given as it is
    };
    const Win32OemCodePage oem;
    for (const Case& test : cases) {
        SCOPED_TRACE(ToUtf8(test.text));
        const bool expected = page == 852 ? test.in852 : test.in437;
        std::string bytes;
        ASSERT_EQ(oem.ToOem(test.text, bytes), expected);
        if (expected) {
            EXPECT_EQ(bytes, page == 852 ? test.bytes852 : test.bytes437);
            std::u16string back;
            ASSERT_TRUE(oem.FromOem(bytes, back));
            EXPECT_EQ(back, test.text);
        }
    }
}

#endif

}  // namespace
