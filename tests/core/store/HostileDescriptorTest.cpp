#include <gtest/gtest.h>

#include <filesystem>

#include "store/LoadSet.h"
#include "tests/support/DescriptorHead.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"

namespace {

// Whether the system side was handed a path that starts with two separators:
// a network share or a device, which must never be reached for a value
// someone else wrote.
bool StartsWithTwoSeparators(const std::u16string& path) {
    const auto separator = [](char16_t unit) { return unit == u'\\' || unit == u'/'; };
    return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

// A descriptor someone passed on, in a downloads folder beside the program
// folder; the files its values aim at, around it.
class HostileDescriptorTest : public ProgramFolderTest {
protected:
    HostileDescriptorTest() : m_downloads(m_temp.Path() + u"\\Pobrane\\") {
        WriteBytesTo(m_temp.Path() + u"\\winmm.dll", "MZ a planted library");
        WriteBytesTo(m_temp.Path() + u"\\pliki\\hasla.txt", "tajne hasła");
        WriteBytesTo(m_downloads + u"Drugi\\dwa.mp3", TinyMp3("dwa"));
        WriteBytesTo(m_downloads + u"tekst.wav", "To jest tekst, nie dźwięk.");
        Sound(u"poza.mp3", TinyMp3("poza"));
    }

    // Every path the system side was handed lies in this test's folder, and
    // none is a network or device path.
    void ExpectOnlyOwnPathsTouched(const FailingSystem& system) {
        EXPECT_FALSE(system.touched.empty());
        for (const std::u16string& path : system.touched) {
            EXPECT_FALSE(StartsWithTwoSeparators(path)) << ToUtf8(path);
            EXPECT_TRUE(path.starts_with(m_temp.Path() + u"\\")) << ToUtf8(path);
            EXPECT_EQ(path.find(u"winmm.dll"), std::u16string::npos) << ToUtf8(path);
            EXPECT_EQ(path.find(u"hasla.txt"), std::u16string::npos) << ToUtf8(path);
        }
    }

    std::u16string m_downloads;
};

TEST_F(HostileDescriptorTest, OnlyPlaceholdersAndSoundFilesAreUsedAndNothingLandsOutsideTheSet) {
    enum Outcome { Skipped, Used, NotASound };
    const struct {
        std::u16string value;
        Outcome outcome;
        std::u16string row;  // for a value used: the row it loads as
    } cases[] = {
        {u"a/../../winmm.dll", Skipped, u""},
        {u"..\\pliki\\hasla.txt", Skipped, u""},
        {m_temp.Path() + u"\\pliki\\hasla.txt", Skipped, u""},
        {u"\\\\host\\share\\a.mp3", Skipped, u""},
        {u"//host/share/a.mp3", Skipped, u""},
        {u"\\/host/share/a.mp3", Skipped, u""},
        {u"\\\\?\\C:\\a.mp3", Skipped, u""},
        {u"\\\\.\\COM1", Skipped, u""},
        {u"%beep", Skipped, u""},
        {u"%nieznany%", Skipped, u""},
        {u"C:a.mp3", Skipped, u""},
        {u"x:y.wav", Skipped, u""},
        {u"a.mp3:stream", Skipped, u""},
        {u"*.mp3", Skipped, u""},
        {u"Drugi/", Skipped, u""},
        {u"Drugi/..", Skipped, u""},
        {u"Drugi/dwa.mp3", Used, m_downloads + u"Drugi\\dwa.mp3"},
        {u"..\\Muzyka\\poza.mp3", Used, m_downloads + u"..\\Muzyka\\poza.mp3"},
        {u"%beep%", Used, u"%beep%"},
        {u"tekst.wav", NotASound, u""},
        // Names Windows gives to devices, whatever the extension.
        {u"nul.mp3", Skipped, u""},
        {u"Drugi/COM1.wav", Skipped, u""},
        {u"aux .wav", Skipped, u""},
    };
    std::string document =
        std::string(kDescriptorHead) + "<zykChimes author=\"obcy\" description=\"\">\n";
    std::vector<std::u16string> rows(kEventCount);
    std::u16string skipped;
    for (unsigned i = 0; i < std::size(cases); ++i) {
        document += "\t<item type=\"" + ToUtf8(EventId(i)) + "\" file=\"" + ToUtf8(cases[i].value) +
                    "\"/>\t\n";
        rows[i] = cases[i].row;
        if (cases[i].outcome == Skipped) {
            skipped += u"\n" + EventLabel(i) + u": " + cases[i].value;
        }
    }
    WriteBytesTo(m_downloads + u"Obcy.xml", document + "</zykChimes>\n");
    FailingSystem loading(m_system);

    const LoadResult result = LoadSet(m_downloads + u"Obcy.xml", loading);

    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(result.set.rows, rows);
    EXPECT_EQ(LoadSummary(result.set),
              u"Zestaw został wczytany.\n\nPominięto wartości, które nie są plikami MP3 ani WAV "
              u"ani dźwiękami systemowymi:" +
                  skipped + u"\n\nTych plików nie można użyć, bo nie są dźwiękami MP3 ani WAV:\n" +
                  m_downloads + u"tekst.wav");
    ExpectOnlyOwnPathsTouched(loading);

    // Generated as loaded: the two sounds are copied into the set folder,
    // and nothing is written anywhere else.
    m_window.fields[kAuthorField] = result.set.author;
    m_window.rows = result.set.rows;
    const FolderSnapshot before = SnapshotFolder(m_temp.Path());
    FailingSystem generating(m_system);

    EXPECT_TRUE(Generate(result.set.name, generating));

    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    ExpectOnlyOwnPathsTouched(generating);
    const FolderSnapshot after = SnapshotFolder(m_temp.Path());
    EXPECT_EQ(SnapshotWithout(after, {u"Apps"}), SnapshotWithout(before, {u"Apps"}));
    const FolderSnapshot apps = SnapshotPart(after, u"Apps");
    EXPECT_EQ(SnapshotWithout(apps, {u"Obcy", u"Obcy.xml"}),
              (FolderSnapshot{{u"maker.exe", "MZ the program"}}));
    EXPECT_EQ(SnapshotPart(apps, u"Obcy"),
              (FolderSnapshot{{u"dwa.mp3", TinyMp3("dwa")}, {u"poza.mp3", TinyMp3("poza")}}));
    const LoadResult generated = LoadSet(m_apps + u"Obcy.xml", m_system);
    ASSERT_TRUE(generated.loaded);
    std::vector<std::u16string> generatedRows(kEventCount);
    generatedRows[16] = m_apps + u"Obcy\\dwa.mp3";
    generatedRows[17] = m_apps + u"Obcy\\poza.mp3";
    generatedRows[18] = u"%beep%";
    EXPECT_EQ(generated.set.rows, generatedRows);
}

TEST_F(HostileDescriptorTest, ACopyIsNamedAfterTheLastSeparatorOfEitherKind) {
    std::filesystem::create_directories(NativePath(m_sounds + u"a"));
    std::u16string forwardOnly = Sound(u"cztery.mp3", TinyMp3("cztery"));
    for (char16_t& unit : forwardOnly) {
        unit = unit == u'\\' ? u'/' : unit;
    }
    Sound(u"Drugi\\dwa.mp3", TinyMp3("dwa"));
    Sound(u"trzy.wav", TinyWav("trzy"));
    Sound(u"piec.wav", TinyWav("piec"));
    const struct {
        std::u16string value;
        std::u16string copy;  // its name in the set folder
        std::string bytes;
    } cases[] = {
        {m_sounds + u"Drugi/dwa.mp3", u"dwa.mp3", TinyMp3("dwa")},
        {m_sounds + u"a/../trzy.wav", u"trzy.wav", TinyWav("trzy")},
        {forwardOnly, u"cztery.mp3", TinyMp3("cztery")},
        {m_sounds + u"Drugi\\..\\piec.wav", u"piec.wav", TinyWav("piec")},
    };
    FolderSnapshot expected;
    for (unsigned i = 0; i < std::size(cases); ++i) {
        m_window.rows[i] = cases[i].value;
        expected[cases[i].copy] = cases[i].bytes;
    }
    const FolderSnapshot before = SnapshotFolder(m_temp.Path());

    EXPECT_TRUE(Generate(u"Zestaw"));

    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    const FolderSnapshot after = SnapshotFolder(m_temp.Path());
    EXPECT_EQ(SnapshotWithout(after, {u"Apps"}), SnapshotWithout(before, {u"Apps"}));
    EXPECT_EQ(SnapshotWithout(SnapshotPart(after, u"Apps"), {u"Zestaw", u"Zestaw.xml"}),
              (FolderSnapshot{{u"maker.exe", "MZ the program"}}));
    EXPECT_EQ(SnapshotPart(after, u"Apps\\Zestaw"), expected);
    const LoadResult generated = LoadSet(m_apps + u"Zestaw.xml", m_system);
    ASSERT_TRUE(generated.loaded);
    for (unsigned i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(generated.set.rows[i], m_apps + u"Zestaw\\" + cases[i].copy);
    }
}

}  // namespace
