#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "store/LoadSet.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"
#include "text/Paths.h"
#include "xml/Utf8Decode.h"

namespace {

std::u16string ReplaceQuestion(const std::u16string& name) {
    return u"Zestaw „" + name + u"” już istnieje w folderze programu. Zastąpić go?";
}

std::u16string ReplaceFailed(const std::u16string& name) {
    return u"Nie udało się zastąpić zestawu „" + name + u"”. Poprzedni zestaw pozostał bez zmian.";
}

constexpr char16_t kKeptAside[] =
    u"Poprzedniego zestawu nie udało się przenieść do Kosza; pozostał w folderze programu jako:";

// Where what the system side sends to the Recycle Bin can be looked at:
// natively a "Kosz" folder beside it; under Wine the freedesktop trash of
// XDG_DATA_HOME, when the run points it at a test folder (the machine's own
// trash is neither read nor counted on).
std::optional<std::u16string> RecycleBinFolder(const std::u16string& programFolder) {
#ifdef _WIN32
    static_cast<void>(programFolder);
    const char* data = std::getenv("XDG_DATA_HOME");
    std::u16string folder;
    if (data == nullptr || data[0] != '/' || !FromUtf8Strict(data, folder)) {
        return std::nullopt;
    }
    return u"Z:" + WithBackslashes(folder) + u"\\Trash\\files";
#else
    return programFolder + u"Kosz";
#endif
}

std::vector<std::u16string> SplitLines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t end = text.find(u'\n'); end != std::u16string::npos;
         start = end + 1, end = text.find(u'\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// A set generated beside the program with two sounds and a placeholder, then
// reopened into the window as loading does: its rows point into its folder.
class ReplaceSetTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        // A text of this run only, to find this set among others in a bin.
        m_window.fields[kAuthorField] = u"Autor " + m_temp.Path();
        m_window.fields[kDescriptionField] = u"Opis";
        m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
        m_window.rows[1] = Sound(u"b.mp3", TinyMp3("b"));
        m_window.rows[2] = u"%beep%";
        ASSERT_TRUE(Generate(u"Mój zestaw"));
        m_oldFolder = SnapshotPart(SnapshotFolder(m_apps), kName);
        ASSERT_EQ(m_oldFolder.size(), 2u);
        m_oldDescriptor = ReadBytes(m_apps + kName + u".xml");
        m_before = SnapshotFolder(m_apps);
        Reopen();
    }

    void Reopen() {
        const LoadResult result = LoadSet(m_apps + kName + u".xml", m_system);
        ASSERT_TRUE(result.loaded);
        ASSERT_EQ(LoadSummary(result.set), u"");
        m_window.fields[kSetNameField] = result.set.name;
        m_window.fields[kAuthorField] = result.set.author;
        m_window.fields[kDescriptionField] = result.set.description;
        m_window.rows = result.set.rows;
    }

    // The reopened set with its second sound changed: the first is still
    // the one in the set's own folder.
    void ChangeOneRow() {
        ASSERT_EQ(m_window.rows[0], m_apps + kName + u"\\a.wav");
        m_window.rows[1] = Sound(u"c.wav", TinyWav("c"));
    }

    void ExpectTheNewSetInPlace() {
        EXPECT_EQ(SnapshotPart(SnapshotFolder(m_apps), kName),
                  (FolderSnapshot{{u"a.wav", TinyWav("a")}, {u"c.wav", TinyWav("c")}}));
        const LoadResult result = LoadSet(m_apps + kName + u".xml", m_system);
        ASSERT_TRUE(result.loaded);
        EXPECT_EQ(result.set.author, m_window.fields[kAuthorField]);
        std::vector<std::u16string> rows(kEventCount);
        rows[0] = m_apps + kName + u"\\a.wav";
        rows[1] = m_apps + kName + u"\\c.wav";
        rows[2] = u"%beep%";
        EXPECT_EQ(result.set.rows, rows);
    }

    // Whether the old set is whole in a folder named for it: its folder and
    // descriptor under their own names and nothing else, so that moving them
    // back beside the program gives the set back exactly.
    bool HoldsTheOldSet(const std::u16string& aside) {
        std::vector<std::u16string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(NativePath(aside), error)) {
            names.push_back(FileNameOf(BackslashPath(entry.path())));
        }
        std::sort(names.begin(), names.end());
        return names == std::vector<std::u16string>{kName, kName + u".xml"} &&
               SnapshotFolder(aside + u"\\" + kName) == m_oldFolder &&
               ReadBytes(aside + u"\\" + kName + u".xml") == m_oldDescriptor;
    }

    // Whether a folder (the program's, or the Recycle Bin's) holds one item
    // "<name> (poprzedni zestaw…" that holds the old set whole.
    void ExpectTheOldSetIn(const std::u16string& folder) {
        bool found = false;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(NativePath(folder), error)) {
            const std::u16string path = BackslashPath(entry.path());
            found = found || (FileNameOf(path).starts_with(kName + u" (poprzedni zestaw") &&
                              entry.is_directory(error) && HoldsTheOldSet(path));
        }
        EXPECT_TRUE(found) << ToUtf8(folder);
    }

    const std::u16string kName = u"Mój_zestaw";
    FolderSnapshot m_oldFolder;
    std::string m_oldDescriptor;
    FolderSnapshot m_before;  // the program folder with the old set
};

TEST_F(ReplaceSetTest, YesPutsTheNewSetInPlaceKeepsItsUnchangedSoundsAndBinsTheOld) {
    ChangeOneRow();
    m_window.answer = true;

    EXPECT_TRUE(Generate(kName));

    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].text, ReplaceQuestion(kName));
    EXPECT_EQ(m_window.questions[0].caption, u"Tonvaro");
    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    EXPECT_EQ(OnlyMessage().icon, MessageIcon::Information);
    ExpectTheNewSetInPlace();
    // Nothing else beside the program: no aside names, no staging.
    EXPECT_EQ(SnapshotWithout(SnapshotFolder(m_apps), {kName, kName + u".xml", u"Kosz"}),
              SnapshotWithout(m_before, {kName, kName + u".xml"}));
    if (const auto bin = RecycleBinFolder(m_apps)) {
        ExpectTheOldSetIn(*bin);
    }
}

TEST_F(ReplaceSetTest, NoWritesNothingAndShowsTheSanitizedName) {
    ChangeOneRow();
    m_window.answer = false;
    FailingSystem counting(m_system);

    EXPECT_FALSE(Generate(u"Mój zestaw", counting));

    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].text, ReplaceQuestion(kName));
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_EQ(m_window.fields[kSetNameField], kName);
    EXPECT_EQ(counting.copies, 0);
    EXPECT_EQ(SnapshotFolder(m_apps), m_before);
}

TEST_F(ReplaceSetTest, EveryStepThatFailsRestoresTheOldSetExactly) {
    ChangeOneRow();
    m_window.answer = true;
    const std::u16string copyFailed = kCopyFailedText;
    const std::u16string descriptorFailed = kDescriptorFailedText + m_apps + kName + u".xml";
    const struct {
        const char* step;
        std::function<void(FailingSystem&)> fail;
        std::u16string cause;  // empty: the cause is not the text of a copy or descriptor
    } cases[] = {
        {"copy from the old set", [](FailingSystem& s) { s.failCopyAt = 1; },
         copyFailed + m_window.rows[0]},
        {"copy of the new sound", [](FailingSystem& s) { s.failCopyAt = 2; },
         copyFailed + m_window.rows[1]},
        {"folder", [](FailingSystem& s) { s.failMakeFolder = true; }, kFolderFailedText},
        {"descriptor create", [](FailingSystem& s) { s.failCreate = true; }, descriptorFailed},
        {"descriptor write", [](FailingSystem& s) { s.failWrites = true; }, descriptorFailed},
        {"descriptor close", [](FailingSystem& s) { s.failClose = true; }, descriptorFailed},
        {"old folder aside", [](FailingSystem& s) { s.failRenameAt = 1; }, u""},
        {"old descriptor aside", [](FailingSystem& s) { s.failRenameAt = 2; }, u""},
        {"new folder into place", [](FailingSystem& s) { s.failRenameAt = 3; }, u""},
        {"new descriptor into place", [](FailingSystem& s) { s.failRenameAt = 4; }, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        FailingSystem failing(m_system);
        c.fail(failing);

        EXPECT_FALSE(Generate(kName, failing));

        EXPECT_EQ(m_window.questions.size(), 1u);
        const auto& message = OnlyMessage();
        if (c.cause.empty()) {
            EXPECT_TRUE(message.text.starts_with(ReplaceFailed(kName) + u"\n\n"))
                << ToUtf8(message.text);
        } else {
            EXPECT_EQ(message.text, ReplaceFailed(kName) + u"\n\n" + c.cause);
        }
        EXPECT_EQ(message.caption, u"Błąd");
        EXPECT_EQ(message.icon, MessageIcon::Error);
        EXPECT_EQ(SnapshotFolder(m_apps), m_before);
    }

    // The same run without a failure takes exactly the steps above.
    FailingSystem counting(m_system);
    EXPECT_TRUE(Generate(kName, counting));
    EXPECT_EQ(counting.copies, 2);
    EXPECT_EQ(counting.renames, 4);
    ExpectTheNewSetInPlace();
}

TEST_F(ReplaceSetTest, OldSetTheRecycleBinRefusesStaysUnderTheNamesTheMessageGives) {
    ChangeOneRow();
    m_window.answer = true;
    FailingSystem failing(m_system);
    failing.failRecycle = true;

    EXPECT_TRUE(Generate(kName, failing));

    const auto& message = OnlyMessage();
    EXPECT_EQ(message.icon, MessageIcon::Information);
    const std::u16string aside = m_apps + kName + u" (poprzedni zestaw)";
    EXPECT_EQ(SplitLines(message.text),
              (std::vector<std::u16string>{kGeneratedText, u"", kKeptAside, aside}));
    EXPECT_TRUE(HoldsTheOldSet(aside));
    ExpectTheNewSetInPlace();
    // Beside the program: the new set, the old one in the folder named, and
    // what was there before; no journal, no staging.
    EXPECT_EQ(SnapshotWithout(SnapshotFolder(m_apps), {kName, kName + u".xml", FileNameOf(aside)}),
              SnapshotWithout(m_before, {kName, kName + u".xml"}));
}

TEST_F(ReplaceSetTest, GeneratingRightAfterLoadingGivesTheSameSetByteForByte) {
    // A set with what naming has to get right: the same file name from two
    // folders, a name like a numbered one, one sound in three rows (once
    // under another case), placeholders, and texts that need escaping.
    m_window.fields[kAuthorField] = u"R&B \"Studio\" <x>\ttab";
    m_window.fields[kDescriptionField] = u"Zażółć\r\ngęślą jaźń \U0001F3B5";
    m_window.rows.assign(kEventCount, u"");
    m_window.rows[0] = u"%error%";
    m_window.rows[1] = Sound(u"one\\start.wav", TinyWav("first"));
    m_window.rows[2] = Sound(u"two\\START.WAV", TinyWav("second"));
    m_window.rows[3] = Sound(u"four\\start_2.wav", TinyWav("really start_2"));
    m_window.rows[4] = Sound(u"ding.mp3", TinyMp3("ding", 3, true));
    m_window.rows[5] = m_window.rows[4];
    m_window.rows[6] = m_sounds + u"DING.MP3";
    m_window.rows[7] = u"%beep%";
    m_window.rows[31] = Sound(u"koniec.mp3", TinyMp3("koniec"));
    ASSERT_TRUE(Generate(u"Zestaw"));
    const FolderSnapshot set = SnapshotPart(SnapshotFolder(m_apps), u"Zestaw");
    ASSERT_EQ(set.size(), 5u);
    const std::string descriptor = ReadBytes(m_apps + u"Zestaw.xml");

    const LoadResult result = LoadSet(m_apps + u"Zestaw.xml", m_system);
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(LoadSummary(result.set), u"");
    RecordingWindow reopened;
    reopened.fields[kSetNameField] = result.set.name;
    reopened.fields[kAuthorField] = result.set.author;
    reopened.fields[kDescriptionField] = result.set.description;
    reopened.rows = result.set.rows;
    reopened.answer = true;

    EXPECT_TRUE(GenerateSet(reopened, m_system));

    EXPECT_EQ(reopened.questions.size(), 1u);
    EXPECT_EQ(SnapshotPart(SnapshotFolder(m_apps), u"Zestaw"), set);
    EXPECT_EQ(ReadBytes(m_apps + u"Zestaw.xml"), descriptor);
}

// What stands under the set's names is examined again after the question:
// changed while it was open, it is left as it is, and nothing of the run
// stays beside the program.
TEST_F(ReplaceSetTest, ASetChangedWhileTheQuestionIsOpenIsLeftAsItIs) {
    const struct {
        const char* what;
        std::function<void(const std::u16string& apps)> change;
        std::u16string cause;
    } cases[] = {
        {"the descriptor replaced by a file of the user's",
         [](const std::u16string& apps) { WriteBytesTo(apps + u"Zestaw.xml", "moje notatki"); },
         u"W folderze programu jest już plik lub folder „Zestaw”, który nie jest zestawem "
         u"dźwięków. Podaj inną nazwę."},
        {"the set removed",
         [](const std::u16string& apps) {
             std::filesystem::remove_all(NativePath(apps + u"Zestaw"));
             std::filesystem::remove(NativePath(apps + u"Zestaw.xml"));
         },
         u"W folderze programu jest już plik lub folder „Zestaw”, który nie jest zestawem "
         u"dźwięków. Podaj inną nazwę."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(NativePath(m_apps + u"Zestaw"));
        std::filesystem::remove(NativePath(m_apps + u"Zestaw.xml"));
        m_window.rows.assign(kEventCount, u"");
        m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
        m_window.answer = true;
        m_window.whileAsking = nullptr;
        ASSERT_TRUE(Generate(u"Zestaw")) << ToUtf8(OnlyMessage().text);
        m_window.rows[0] = Sound(u"b.wav", TinyWav("b"));
        m_window.whileAsking = [&] { c.change(m_apps); };

        EXPECT_FALSE(Generate(u"Zestaw"));

        EXPECT_EQ(m_window.questions.size(), 1u);
        EXPECT_EQ(OnlyMessage().text,
                  u"Nie udało się zastąpić zestawu „Zestaw”. Poprzedni "
                  u"zestaw pozostał bez zmian.\n\n" +
                      c.cause);
        // Only what the change left: no staging, no journal, no aside folder.
        const FolderSnapshot after = SnapshotWithout(SnapshotFolder(m_apps), {u"Kosz"});
        for (const auto& [path, bytes] : after) {
            EXPECT_EQ(path.find(u"tonvaro"), std::u16string::npos) << ToUtf8(path);
            EXPECT_EQ(path.find(u"poprzedni"), std::u16string::npos) << ToUtf8(path);
        }
        if (std::string(c.what) == "the set removed") {
            EXPECT_FALSE(Exists(m_apps + u"Zestaw"));
            EXPECT_FALSE(Exists(m_apps + u"Zestaw.xml"));
        } else {
            EXPECT_EQ(ReadBytes(m_apps + u"Zestaw.xml"), "moje notatki");
            EXPECT_EQ(ReadBytes(m_apps + u"Zestaw\\a.wav"), TinyWav("a"));
        }
    }
}

}  // namespace
