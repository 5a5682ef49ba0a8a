/*
 * Drives the main window through making, replacing, loading and previewing sets, and checks that a
 * run which fails or is refused changes nothing. Tests write source sounds beside the program's
 * folder, fill rows, plan the answers to message boxes and press the commands. They then compare
 * snapshots of the program's folder, the fields and rows, and the texts shown. The fixture's
 * m_files, m_responder and m_sound record what happened and keep it between steps, so a test
 * clears them just before the action it judges.
 */
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "catalogue/Catalogue.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/WinePath.h"
#include "tests/ui/MainDialogFixture.h"
#include "xml/Utf8.h"

namespace {

// Ends the message of a failed new set, after the reason. ReplaceFailed is its counterpart for a
// replace and stands before the reason.
constexpr char16_t kNotSaved[] = u"\n\nZestaw nie został zapisany.";
constexpr char16_t kGenerated[] = u"Poprawnie wygenerowano zestaw!";
// How m_sound records the stopping of a wave: PlaySoundW with a null sound ends the one playing.
const std::string kWaveStop = "PlaySoundW(nullptr)";

// Compared with whole box texts, and also used to recognise the question while it is open, so it
// must match the program's wording to the character.
std::u16string ReplaceQuestion(const std::u16string& name) {
    return u"Zestaw „" + name + u"” już istnieje w folderze programu. Zastąpić go?";
}

std::u16string ReplaceFailed(const std::u16string& name) {
    return u"Nie udało się zastąpić zestawu „" + name +
           u"”. Poprzedni zestaw pozostał bez zmian.\n\n";
}

// The real window with the program in its own folder, sounds beside it and a
// system side that fails on demand.
class SafeSets : public MainDialogFixture {
protected:
    // Writes outside m_apps, so sources do not show in snapshots of that folder. The name may hold
    // a subfolder, as "inne\a.wav" does, and the bytes need not be a sound.
    std::u16string Sound(const std::u16string& name, const std::string& bytes) {
        const std::u16string path = m_temp.Path() + u"\\Muzyka\\" + name;
        WriteBytesTo(path, bytes);
        return path;
    }

    // Presses "Generuj" with the name; the question before replacing a set,
    // when one is expected, gets answer.
    void Generate(const std::u16string& name, int answer = 0) {
        SetText(Item(IDC_SETNAME), name);
        // Afterwards the list holds this run's boxes alone: for a replace that was asked about,
        // the question at 0 and the outcome at 1.
        m_responder.messageBoxes.clear();
        // No button has the id 0, so 0 can mean that no question is expected and nothing is
        // planned.
        if (answer != 0) {
            m_responder.PlanMessageBoxAnswer(answer);
        }
        Command(IDC_GENERATE);
    }

    // The fields and rows as the user sees them.
    std::vector<std::u16string> Shown() const {
        // Gives 35 strings, three fields and 32 rows, so one comparison of two results catches a
        // change in any of them.
        std::vector<std::u16string> shown = {WindowText(Item(IDC_SETNAME)),
                                             WindowText(Item(IDC_AUTHOR)),
                                             WindowText(Item(IDC_DESCRIPTION))};
        for (int row = 0; row < 32; ++row) {
            shown.push_back(Cell(row, 1));
        }
        return shown;
    }

    // Closing asks only with work not saved in a set; the question is
    // answered "Nie", so the window stays.
    bool AsksBeforeClosing() {
        // This drops the boxes recorded so far, so a test must check its messages before it asks
        // here.
        m_responder.messageBoxes.clear();
        m_responder.PlanMessageBoxAnswer(IDNO);
        SendMessageW(Main(), WM_CLOSE, 0, 0);
        return m_responder.messageBoxes.size() == 1;
    }

    // Drops the descriptor 3 pixels inside the author field, away from the rows, where a drop
    // would concern a row. It plans no answer: a test with unsaved rows must plan one for the
    // question first.
    void LoadByDrop(const std::u16string& descriptor) {
        const RECT author = ClientRect(Item(IDC_AUTHOR));
        DropAt({author.left + 3, author.top + 3}, {descriptor});
    }

    std::vector<std::u16string> MessageTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& box : m_responder.messageBoxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
};

// A step that fails, and what the user is told about it.
struct FailingStep {
    const char* step;
    // Switches on one failure in the system side. The loops call it right after Reset, so exactly
    // one step fails in each pass.
    std::function<void(FailingSystem&)> fail;
    // The message as it must be, or (for renames) how it must start.
    std::u16string message;
    bool whole;
};

// Eight steps fail one after another in the same window, and after each the folder, the fields and
// the unsaved state must be as before. The last run, with nothing failing, shows that the failures
// left nothing behind that would block the same name.
TEST_F(SafeSets, EveryFailingStepOfANewSetLeavesTheFolderAndTheWindowAsTheyWere) {
    const std::u16string a = Sound(u"a.wav", TinyWav("a"));
    const std::u16string b = Sound(u"b.mp3", TinyMp3("b"));
    // A neighbour that is not part of the set. Without it the snapshot would be empty, and a run
    // that removed or changed other files would go unnoticed.
    WriteBytesTo(m_apps + u"inny.xml", "another set's descriptor");
    SetText(Item(IDC_AUTHOR), u"Autor");
    SetCell(0, a);
    SetCell(1, b);
    // A placeholder has no file to copy, so this set needs two copies, which failCopyAt 1 and 2
    // cover, and ends with two files in its folder.
    SetCell(2, u"%beep%");
    const std::u16string copyFailed = u"Nie udało się skopiować plików:\n";
    // The user is told the final name of the descriptor, whether creating, writing, closing or
    // renaming it failed.
    const std::u16string descriptorFailed =
        u"Nie udało się zapisać pliku opisu zestawu:\n" + m_apps + u"nowy.xml";
    const std::u16string folderFailed =
        u"Program nie mógł utworzyć katalogu docelowego (prawdopodobnie nie ma uprawnień). "
        u"Spróbuj przenieść aplikację do innego katalogu i uruchom ją ponownie.";
    // The set gets its names by two renames, first the folder, then the descriptor. When the
    // second fails, the folder is already in place and has to be taken away again, which the
    // snapshot checks.
    const FailingStep steps[] = {
        {"first copy", [](FailingSystem& s) { s.failCopyAt = 1; }, copyFailed + a, true},
        {"second copy", [](FailingSystem& s) { s.failCopyAt = 2; }, copyFailed + b, true},
        {"folder", [](FailingSystem& s) { s.failMakeFolder = true; }, folderFailed, true},
        {"descriptor create", [](FailingSystem& s) { s.failCreate = true; }, descriptorFailed,
         true},
        {"descriptor write", [](FailingSystem& s) { s.failWrites = true; }, descriptorFailed, true},
        {"descriptor close", [](FailingSystem& s) { s.failClose = true; }, descriptorFailed, true},
        {"folder rename", [](FailingSystem& s) { s.failRenameAt = 1; }, folderFailed, true},
        {"descriptor rename", [](FailingSystem& s) { s.failRenameAt = 2; }, descriptorFailed, true},
    };
    // Taken once, before the loop, so that something left by one step also fails the steps after
    // it.
    const FolderSnapshot before = SnapshotFolder(m_apps);
    for (const FailingStep& step : steps) {
        SCOPED_TRACE(step.step);
        // Generate types the same name. Set before Shown, it does not count as a change made by
        // the run.
        SetText(Item(IDC_SETNAME), u"nowy");
        const std::vector<std::u16string> shown = Shown();
        m_files.Reset();
        step.fail(m_files);

        Generate(u"nowy");

        ExpectOneMessageBox(step.message + kNotSaved, u"Błąd", true);
        EXPECT_EQ(SnapshotFolder(m_apps), before);
        EXPECT_EQ(Shown(), shown);
        EXPECT_TRUE(AsksBeforeClosing());
    }
    m_files.Reset();
    Generate(u"nowy");
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{kGenerated});
    EXPECT_EQ(SnapshotPart(SnapshotFolder(m_apps), u"nowy"),
              (FolderSnapshot{{u"a.wav", TinyWav("a")}, {u"b.mp3", TinyMp3("b")}}));
    EXPECT_FALSE(AsksBeforeClosing());
}

// The same for a set that already exists, with ten failing steps. A replace makes four renames:
// old folder and old descriptor aside, new folder and new descriptor in place. A failure at the
// fourth means that the three before it must be undone.
TEST_F(SafeSets, EveryFailingStepOfAReplaceLeavesTheOldSetExactlyAsItWas) {
    SetCell(0, Sound(u"a.wav", TinyWav("a")));
    SetCell(1, Sound(u"b.mp3", TinyMp3("b")));
    Generate(u"zestaw");
    ASSERT_EQ(MessageTexts(), std::vector<std::u16string>{kGenerated});
    // The changed set: one sound more, one placeholder.
    SetCell(2, Sound(u"c.wav", TinyWav("c")));
    // Needs no copy, so the changed set has three sounds to copy and failCopyAt = 3 hits the last
    // of them.
    SetCell(3, u"%info%");
    const std::u16string head = ReplaceFailed(u"zestaw");
    const FailingStep steps[] = {
        {"first copy", [](FailingSystem& s) { s.failCopyAt = 1; }, head, false},
        {"third copy", [](FailingSystem& s) { s.failCopyAt = 3; }, head, false},
        {"staging folder", [](FailingSystem& s) { s.failMakeFolder = true; }, head, false},
        {"descriptor create", [](FailingSystem& s) { s.failCreate = true; }, head, false},
        {"descriptor write", [](FailingSystem& s) { s.failWrites = true; }, head, false},
        {"descriptor close", [](FailingSystem& s) { s.failClose = true; }, head, false},
        {"old folder aside", [](FailingSystem& s) { s.failRenameAt = 1; }, head, false},
        {"old descriptor aside", [](FailingSystem& s) { s.failRenameAt = 2; }, head, false},
        {"new folder in place", [](FailingSystem& s) { s.failRenameAt = 3; }, head, false},
        {"new descriptor in place", [](FailingSystem& s) { s.failRenameAt = 4; }, head, false},
    };
    const FolderSnapshot before = SnapshotFolder(m_apps);
    for (const FailingStep& step : steps) {
        SCOPED_TRACE(step.step);
        const std::vector<std::u16string> shown = Shown();
        m_files.Reset();
        step.fail(m_files);

        Generate(u"zestaw", IDYES);

        // Must stop here on another count, as the lines below index both boxes.
        ASSERT_EQ(m_responder.messageBoxes.size(), 2u);
        EXPECT_EQ(m_responder.messageBoxes[0].text, ReplaceQuestion(u"zestaw"));
        const auto& failure = m_responder.messageBoxes[1];
        // Only the beginning is fixed for a replace; the reason after it is not compared. The text
        // is printed as UTF-8 when it differs.
        EXPECT_TRUE(failure.text.starts_with(step.message)) << ToUtf8(failure.text);
        EXPECT_EQ(failure.caption, u"Błąd");
        EXPECT_TRUE(failure.errorIcon);
        EXPECT_EQ(SnapshotFolder(m_apps), before);
        EXPECT_EQ(Shown(), shown);
        EXPECT_TRUE(AsksBeforeClosing());
    }
}

// By the time recycling fails the new set is in place, so the run counts as a success: an
// information box, with a note where the old set stayed. That place is a folder holding the old
// folder and descriptor under their own names.
TEST_F(SafeSets, AnOldSetTheRecycleBinRefusesStaysUnderItsAsideNamesAndIsNamed) {
    SetCell(0, Sound(u"a.wav", TinyWav("a")));
    Generate(u"zestaw");
    // A sound of another name tells the two sets apart below: a.wav may be only in the old one,
    // b.wav only in the new one.
    SetCell(0, Sound(u"b.wav", TinyWav("b")));
    m_files.failRecycle = true;

    Generate(u"zestaw", IDYES);

    ASSERT_EQ(m_responder.messageBoxes.size(), 2u);
    const std::u16string aside = m_apps + u"zestaw (poprzedni zestaw)";
    EXPECT_EQ(m_responder.messageBoxes[1].text,
              std::u16string(kGenerated) +
                  u"\n\nPoprzedniego zestawu nie udało się przenieść do Kosza; pozostał w "
                  u"folderze programu jako:\n" +
                  aside);
    EXPECT_TRUE(m_responder.messageBoxes[1].informationIcon);
    EXPECT_EQ(ReadBytes(aside + u"\\zestaw\\a.wav"), TinyWav("a"));
    EXPECT_TRUE(Exists(aside + u"\\zestaw.xml"));
    EXPECT_EQ(ReadBytes(m_apps + u"zestaw\\b.wav"), TinyWav("b"));
    EXPECT_FALSE(Exists(m_apps + u"zestaw\\a.wav"));
}

// Where Wine's Recycle Bin put a file or folder of the given Windows path:
// the freedesktop trash of XDG_DATA_HOME, found by the original path its
// ".trashinfo" records. Empty when it is not there.
std::u16string InRecycleBin(const std::u16string& original) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr) {
        return {};
    }
    // The bin has two folders used here, "info" with the records and "files" with the items. The
    // original path must contain "tonvaro-test-", or substr below throws.
    const std::u16string trash =
        BackslashPath(std::filesystem::path(WindowsPathFromLinux(data))) + u"\\Trash\\";
    // The original's name after its temporary folder: unique to this test.
    const std::u16string tail = original.substr(original.find(u"tonvaro-test-"));
    // The trash keeps the path as a URI does: '/' between names, spaces and
    // bytes beyond ASCII as %XX.
    std::string wanted;
    // For example "zestaw (poprzedni zestaw)" becomes "zestaw%20(poprzedni%20zestaw)", and "ż",
    // the bytes C5 BC in UTF-8, becomes "%C5%BC".
    for (const char c : ToUtf8(tail)) {
        // Where char is signed, a byte beyond ASCII would be negative: it would miss the
        // comparison with 0x7F and give a wrong index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            wanted += '/';
        } else if (byte <= 0x20 || byte >= 0x7F || c == '%') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            wanted += {'%', kHex[byte >> 4], kHex[byte & 15]};
        } else {
            wanted += c;
        }
    }
    // With an error code a missing "info" folder gives an empty loop and so an empty result, not
    // an exception.
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(NativePath(trash + u"info"), error)) {
        std::ifstream info(entry.path());
        std::string line;
        while (std::getline(info, line)) {
            // Only the end is compared, as the record holds the path in its Linux form, whose
            // beginning differs from the Windows path.
            if (line.starts_with("Path=") && line.ends_with(wanted)) {
                // The record "x.trashinfo" belongs to the item "x" in "files". That name can
                // differ from the original one when the bin already held an item called the same.
                const std::u16string name = entry.path().stem().u16string();
                return trash + u"files\\" + name;
            }
        }
    }
    return {};
}

TEST_F(SafeSets, AReopenedSetIsReplacedWithItsUnchangedSoundsAndTheOldOneIsInTheRecycleBin) {
    const std::u16string a = Sound(u"a.wav", TinyWav("a"));
    const std::u16string b = Sound(u"b.mp3", TinyMp3("b"));
    SetCell(0, a);
    SetCell(1, b);
    Generate(u"zestaw");
    ASSERT_EQ(MessageTexts(), std::vector<std::u16string>{kGenerated});
    // Kept now, because the replace writes a new descriptor under this name; the old bytes are
    // looked for in the Recycle Bin at the end.
    const std::string oldDescriptor = ReadBytes(m_apps + u"zestaw.xml");
    // A week later: the sources are gone, the set is opened and one row changes.
    std::filesystem::remove(NativePath(a));
    std::filesystem::remove(NativePath(b));
    LoadByDrop(m_apps + u"zestaw.xml");
    // The rows now point into the set's own folder, the one about to be replaced. With the sources
    // deleted, a.wav and b.mp3 can come from nowhere else.
    ASSERT_EQ(Cell(0, 1), m_apps + u"zestaw\\a.wav");
    SetCell(2, Sound(u"c.wav", TinyWav("c")));

    Generate(u"zestaw", IDYES);

    EXPECT_EQ(MessageTexts(),
              (std::vector<std::u16string>{ReplaceQuestion(u"zestaw"), kGenerated}));
    const FolderSnapshot after = SnapshotFolder(m_apps);
    EXPECT_EQ(SnapshotPart(after, u"zestaw"),
              (FolderSnapshot{
                  {u"a.wav", TinyWav("a")}, {u"b.mp3", TinyMp3("b")}, {u"c.wav", TinyWav("c")}}));
    // Only the set, under its own names: nothing aside, nothing in staging.
    EXPECT_EQ(SnapshotWithout(after, {u"zestaw", u"zestaw.xml"}), FolderSnapshot{});
    EXPECT_NE(ReadBytes(m_apps + u"zestaw.xml").find("file=\"zestaw\\c.wav\""), std::string::npos);
    EXPECT_FALSE(AsksBeforeClosing());

    // Everything above has been checked by now, and a failure there still counts; only the look
    // into the bin is skipped.
    if (std::getenv("XDG_DATA_HOME") == nullptr) {
        GTEST_SKIP() << "XDG_DATA_HOME is not set: the Recycle Bin is not looked into";
    }
    // One item, holding the old set under its own names: restored and
    // moved out, it is the set exactly as it was.
    const std::u16string oldSet = InRecycleBin(m_apps + u"zestaw (poprzedni zestaw)");
    ASSERT_FALSE(oldSet.empty());
    // An entry ending in a backslash is a folder, with no bytes of its own.
    EXPECT_EQ(SnapshotFolder(oldSet), (FolderSnapshot{{u"zestaw\\", ""},
                                                      {u"zestaw\\a.wav", TinyWav("a")},
                                                      {u"zestaw\\b.mp3", TinyMp3("b")},
                                                      {u"zestaw.xml", oldDescriptor}}));
}

TEST_F(SafeSets, GeneratingRightAfterLoadingGivesTheSameSetByteForByte) {
    // Two sources with one name, a placeholder, texts that need escaping.
    SetText(Item(IDC_AUTHOR), u"R&B \"Studio\"");
    // By the rules of XML a raw tab in an attribute is read back as a space, so this text survives
    // loading only if the tab is written escaped.
    SetText(Item(IDC_DESCRIPTION), u"<opis>\tż");
    SetCell(0, Sound(u"a.wav", TinyWav("first")));
    SetCell(5, Sound(u"inne\\a.wav", TinyWav("second")));
    SetCell(7, u"%warning%");
    SetCell(31, Sound(u"ż.mp3", TinyMp3("last")));
    Generate(u"Mój zestaw");
    ASSERT_EQ(MessageTexts(), std::vector<std::u16string>{kGenerated});
    const FolderSnapshot generated = SnapshotFolder(m_apps);
    // The two sources called a.wav must have become two files; with ż.mp3 that makes three, and
    // the placeholder adds none. The space in the typed name has become "_".
    ASSERT_EQ(SnapshotPart(generated, u"Mój_zestaw").size(), 3u);

    LoadByDrop(m_apps + u"Mój_zestaw.xml");
    Generate(u"Mój_zestaw", IDYES);

    EXPECT_EQ(MessageTexts(),
              (std::vector<std::u16string>{ReplaceQuestion(u"Mój_zestaw"), kGenerated}));
    // Covers the descriptor's bytes and the file names too, so the sound renamed in the first run
    // must keep that name in the second.
    EXPECT_EQ(SnapshotFolder(m_apps), generated);
}

TEST_F(SafeSets, HostileDescriptorValuesAreNeverTouchedAndNothingLandsOutsideTheSet) {
    // This file and the one below really exist, so their rows are not left empty merely because
    // nothing was found there.
    WriteBytesTo(m_apps + u"winmm.dll", "a library");
    WriteBytesTo(m_temp.Path() + u"\\pliki\\hasla.txt", "secrets");
    Sound(u"dobry.wav", TinyWav("good"));
    // The index in this table is also the row and the event number used below, so the types must
    // stay in the order of the window's rows. Nine values are to be skipped; the last, a sound in
    // a neighbouring folder, is to be loaded.
    const struct {
        const char* type;
        std::string file;
        bool skipped;
    } values[] = {
        {"message.error", "a/../../Apps/winmm.dll", true},
        {"message.warning", "..\\pliki\\hasla.txt", true},
        {"message.info", "\\\\host\\share\\a.mp3", true},
        {"message.chat.new", "//host/share/a.mp3", true},
        {"message.chat", "\\\\?\\C:\\a.mp3", true},
        {"message.chat.inactive", "\\\\.\\COM1", true},
        {"message.conference.new", "%beep", true},
        {"message.conference", "%nieznany%", true},
        {"message.conference.inactive", "C:a.mp3", true},
        {"av.audio.in", "../Muzyka/dobry.wav", false},
    };
    std::string descriptor =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<zykChimes author=\"\" description=\"\">\n";
    for (const auto& value : values) {
        descriptor +=
            "\t<item type=\"" + std::string(value.type) + "\" file=\"" + value.file + "\"/>\t\n";
    }
    WriteBytesTo(m_apps + u"wrogi.xml", descriptor + "</zykChimes>\n");
    const FolderSnapshot before = SnapshotFolder(m_apps);

    LoadByDrop(m_apps + u"wrogi.xml");

    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    const std::u16string summary = m_responder.messageBoxes[0].text;
    for (unsigned i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i].file);
        // The expected line is label, colon, value. It must be a whole line, between two line
        // breaks or at the end of the text, so a value that is merely part of a longer one does
        // not count.
        const std::u16string line =
            EventLabel(i) + u": " + std::u16string(values[i].file.begin(), values[i].file.end());
        EXPECT_EQ(summary.find(u"\n" + line + u"\n") != std::u16string::npos ||
                      summary.ends_with(u"\n" + line),
                  values[i].skipped);
        EXPECT_EQ(Cell(static_cast<int>(i), 1).empty(), values[i].skipped);
    }
    // Even asking whether such a path exists can reach out to another machine, so these paths must
    // not occur among the touched ones at all, with either kind of slash.
    for (const std::u16string& path : m_files.touched) {
        EXPECT_FALSE(path.starts_with(u"\\\\") || path.starts_with(u"//")) << ToUtf8(path);
    }

    Generate(u"wrogi", IDYES);

    EXPECT_EQ(MessageTexts(), (std::vector<std::u16string>{ReplaceQuestion(u"wrogi"), kGenerated}));
    const FolderSnapshot after = SnapshotFolder(m_apps);
    // Before the run there was only the descriptor, afterwards there is the folder too. With these
    // taken out, everything else, winmm.dll included, must be the same.
    EXPECT_EQ(SnapshotWithout(after, {u"wrogi", u"wrogi.xml"}),
              SnapshotWithout(before, {u"wrogi.xml"}));
    EXPECT_EQ(SnapshotPart(after, u"wrogi"), (FolderSnapshot{{u"dobry.wav", TinyWav("good")}}));
}

// The file has the ending of a sound but holds plain text, so a check by name alone would let it
// through. The refused pick must leave the placeholder that was in the row.
TEST_F(SafeSets, APickedFileThatIsNoSoundIsRefusedAndTheRowKeepsItsValue) {
    const std::u16string text = Sound(u"notatka.wav", "To nie jest dźwięk.");
    SetCell(3, u"%info%");
    SelectRow(3);
    m_responder.PlanFileAnswer({text, nullptr});

    Command(IDC_ASSIGN);

    ExpectOneMessageBox(u"Wybrany plik nie jest dźwiękiem MP3 ani WAV:\n" + text, u"Błąd", true);
    EXPECT_EQ(Cell(3, 1), u"%info%");
}

TEST_F(SafeSets, ASetPickedAfterTheWindowWasDestroyedIsNeverRead) {
    SetCell(0, Sound(u"a.wav", TinyWav("a")));
    Generate(u"zestaw");
    const std::u16string descriptor = m_apps + u"zestaw.xml";
    Reopen();
    m_files.touched.clear();
    m_responder.messageBoxes.clear();
    // The second part runs while the file dialog is open: the window is destroyed, and the dialog
    // then still returns a path. The handler has to notice that its window is gone before it uses
    // the path.
    m_responder.PlanFileAnswer({descriptor, [this] { DestroyWindow(Main()); }});

    Choose(5, L'w');

    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    // touched was cleared after Reopen, so neither generating the set nor opening the new window
    // counts here.
    EXPECT_EQ(std::count(m_files.touched.begin(), m_files.touched.end(), descriptor), 0);
}

// Row 4 plays while one thing changes. Four of the changes concern that row or the whole window
// and must stop the preview; clearing another row must not, which shows that not just any change
// stops it.
TEST_F(SafeSets, APreviewStopsWhenItsRowChangesOrASetIsLoaded) {
    const std::u16string wave = Sound(u"cisza.wav", TinyWav(std::string(16000, '\x80')));
    const std::u16string other = Sound(u"inny.wav", TinyWav("other"));
    SetCell(0, other);
    Generate(u"zestaw");
    const struct {
        const char* change;
        std::function<void()> make;
        bool stops;
    } changes[] = {
        {"another row cleared",
         [&] {
             SelectRow(5);
             Command(IDC_CLEAR);
         },
         false},
        {"its row cleared",
         [&] {
             SelectRow(4);
             Command(IDC_CLEAR);
         },
         true},
        {"a placeholder assigned to it",
         [&] {
             SelectRow(4);
             // Chooses the source for the assignment; it is put back to 0 afterwards, since the
             // choice would otherwise stay for the cases that follow.
             SetSource(2);
             Command(IDC_ASSIGN);
             SetSource(0);
         },
         true},
        {"a file dropped on it", [&] { DropOnRow(4, {other}); }, true},
        {"a set loaded",
         [&] {
             // The loop has changed rows since the set was generated, so loading first asks about
             // the unsaved work.
             m_responder.PlanMessageBoxAnswer(IDYES);  // over the changed rows
             LoadByDrop(m_apps + u"zestaw.xml");
         },
         true},
    };
    // Compares only the beginning of the recorded call; what follows "memory of " is left open.
    const auto waveStarted = [this] {
        return std::any_of(m_sound.calls.begin(), m_sound.calls.end(), [](const std::string& call) {
            return call.starts_with("PlaySoundW(memory of ");
        });
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        // Filled anew in each pass, as the change before may have emptied or replaced these rows.
        SetCell(4, wave);
        SetCell(5, other);
        Choose(4, L'o');
        // The preview plays; else no change could be seen to stop it, nor to
        // leave it playing.
        ASSERT_TRUE(waveStarted()) << testing::PrintToString(m_sound.calls);
        m_sound.calls.clear();
        // Cleared together with the calls, so that a true value below can come only from this
        // change.
        m_sound.waveIntactAtStop = false;

        change.make();

        const bool stopped =
            std::find(m_sound.calls.begin(), m_sound.calls.end(), kWaveStop) != m_sound.calls.end();
        EXPECT_EQ(stopped, change.stops);
        if (change.stops) {
            // The wave's memory was kept until the system let go of it.
            EXPECT_TRUE(m_sound.waveIntactAtStop);
        }
        // Ends the preview that the first case leaves playing, so that the next pass starts in
        // silence.
        Choose(4, L'z');
        m_responder.messageBoxes.clear();
    }
}

TEST_F(SafeSets, AnMciNoticeAboutAnotherDeviceLeavesThePreviewPlaying) {
    SetCell(6, Sound(u"dzwonek.mp3", TinyMp3("ring", 30)));
    // Set before the preview starts, so that its device is number 7. A notice carries the device's
    // number in lParam, which is how the window can tell its own from a late one.
    m_sound.device = 7;
    Choose(6, L'o');
    m_sound.calls.clear();

    // A late notice of a device closed before: the preview goes on.
    SendMessageW(Main(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 5);
    EXPECT_TRUE(m_sound.calls.empty());
    RightClick(6);
    ASSERT_FALSE(m_responder.menus.empty());
    EXPECT_TRUE(m_responder.menus.back().items[1].enabled);  // "Zatrzymaj"

    // The notice of its own device ends it.
    SendMessageW(Main(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 7);
    // Exactly one call: the device is closed once, by its alias.
    EXPECT_EQ(m_sound.calls, std::vector<std::string>{"mciSendStringW(close TonvaroPreview)"});
}

TEST_F(SafeSets, APreviewReadsOnlyWhatItNeeds) {
    const std::u16string mp3 = Sound(u"dzwonek.mp3", TinyMp3("ring", 30));
    const std::u16string small = Sound(u"mala.wav", TinyWav("small"));
    // Just over 32 MB: a header, then a data chunk the file holds whole.
    const std::u16string large = Sound(u"duza.wav", TinyWav(std::string(32 * 1024 * 1024, '\x80')));
    const struct {
        const char* what;
        std::u16string path;
        bool askedWhole;  // whether the file was asked for whole (a large one is refused unread)
        std::u16string failure;
    } cases[] = {
        {"an MP3, played by its path", mp3, false, u""},
        {"a small WAV, played from memory", small, true, u""},
        {"a WAV too large to hold", large, true,
         u"Nie można odtworzyć pliku:\n" + large + u"\nPlik jest zbyt duży, aby go odsłuchać."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetCell(6, c.path);
        // Cleared after SetCell, so that whatever filling the row may read is not taken for a read
        // of the preview.
        m_files.wholeReads.clear();
        m_sound.calls.clear();
        m_responder.messageBoxes.clear();

        Choose(6, L'o');

        EXPECT_EQ(!m_files.wholeReads.empty(), c.askedWhole);
        if (c.failure.empty()) {
            EXPECT_TRUE(m_responder.messageBoxes.empty());
            EXPECT_FALSE(m_sound.calls.empty());
        } else {
            ExpectOneMessageBox(c.failure, u"Błąd", true);
            // The refusal must come before the sound system is called at all.
            EXPECT_TRUE(m_sound.calls.empty());
        }
        Choose(6, L'z');
    }
}

TEST_F(SafeSets, OnlyASetIsEverReplaced) {
    // Whatever stands under the name that a set would not leave there is
    // named; nothing is written, moved or recycled, whatever the answer.
    const struct {
        const char* what;
        // Paths are relative to m_apps, and writing a file creates its folders. So
        // "Moje.xml\ważne.txt" makes a folder where the descriptor would go.
        std::vector<std::pair<std::u16string, std::string>> files;
    } cases[] = {
        {"a folder of the user's", {{u"Moje\\ważne.txt", "mine"}}},
        {"an unrelated descriptor", {{u"Moje.xml", "<?xml version=\"1.0\"?>\n<config/>\n"}}},
        {"a folder and a descriptor the reader refuses",
         {{u"Moje\\a.wav", TinyWav("a")}, {u"Moje.xml", "a set, once"}}},
        {"a file where the folder goes", {{u"Moje", "mine"}}},
        {"a folder where the descriptor goes", {{u"Moje.xml\\ważne.txt", "mine"}}},
    };
    SetCell(0, Sound(u"a.wav", TinyWav("new")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all takes a file, a folder or nothing at all, so it clears whichever shape the
        // case before left under these names.
        std::filesystem::remove_all(NativePath(m_apps + u"Moje"));
        std::filesystem::remove_all(NativePath(m_apps + u"Moje.xml"));
        for (const auto& [path, bytes] : c.files) {
            WriteBytesTo(m_apps + path, bytes);
        }
        const FolderSnapshot before = SnapshotFolder(m_apps);
        m_files.recycled.clear();

        // "Yes" is planned although no question may come: if one did, it would be accepted, and
        // the damage would show in the snapshot.
        Generate(u"Moje", IDYES);

        EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{
                                      u"W folderze programu jest już plik lub folder „Moje”, "
                                      u"który nie jest zestawem dźwięków. Podaj inną nazwę."});
        EXPECT_EQ(SnapshotFolder(m_apps), before);
        EXPECT_TRUE(m_files.recycled.empty());
        m_responder.messageBoxes.clear();
    }
}

TEST_F(SafeSets, RowsShowTheSavedSetEvenWhenAReplaceRenamedASound) {
    SetCell(0, Sound(u"stary\\a.wav", TinyWav("old")));
    Generate(u"zestaw");
    ASSERT_EQ(Cell(0, 1), m_apps + u"zestaw\\a.wav");
    // A new sound of the same name takes the first row; the old one moves
    // down and must be renamed in the new set.
    SetCell(5, Cell(0, 1));
    // Must follow the line above, which still reads the old path from this row. Both rows now name
    // an a.wav, one of them inside the set being replaced.
    SetCell(0, Sound(u"nowy\\a.wav", TinyWav("new")));

    Generate(u"zestaw", IDYES);

    ASSERT_EQ(MessageTexts(),
              (std::vector<std::u16string>{ReplaceQuestion(u"zestaw"), kGenerated}));
    // Names are given in row order: row 0 takes a.wav, and row 5, coming later, gets a_2.wav. The
    // rows must show these new paths, as the old ones now lead to other sounds.
    EXPECT_EQ(Cell(0, 1), m_apps + u"zestaw\\a.wav");
    EXPECT_EQ(Cell(5, 1), m_apps + u"zestaw\\a_2.wav");
    // The contents are checked as well, since the right names over swapped sounds would pass the
    // two checks above.
    EXPECT_EQ(ReadBytes(Cell(0, 1)), TinyWav("new"));
    EXPECT_EQ(ReadBytes(Cell(5, 1)), TinyWav("old"));
    // Saved again as it is, the set stays exactly the same.
    const FolderSnapshot saved = SnapshotFolder(m_apps);
    // This time the sources already have different names, so nothing needs renaming and the files
    // must come out equal.
    Generate(u"zestaw", IDYES);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::u16string>{ReplaceQuestion(u"zestaw"), kGenerated}));
    EXPECT_EQ(SnapshotFolder(m_apps), saved);
    EXPECT_FALSE(AsksBeforeClosing());
}

// The sound is good when it is put in the row and when the question appears, and is overwritten
// before the answer. What counts is the file as it is when it goes into the set, so a check made
// before the question is not enough.
TEST_F(SafeSets, ASoundSwappedWhileTheQuestionIsOpenNeverGoesIntoTheSet) {
    SetCell(0, Sound(u"a.wav", TinyWav("a")));
    Generate(u"zestaw");
    const std::u16string swapped = Sound(u"c.wav", TinyWav("c"));
    SetCell(2, swapped);
    const FolderSnapshot before = SnapshotFolder(m_apps);
    const std::vector<std::u16string> shown = Shown();
    m_responder.whileBoxOpen = [&](const PopupResponder::MessageBoxSeen& box) {
        // The callback stays set after this run, and closing opens a box as well; the text limits
        // the overwriting to this one question.
        if (box.text == ReplaceQuestion(u"zestaw")) {
            WriteBytesTo(swapped, "not a sound any more");
        }
    };

    Generate(u"zestaw", IDYES);

    EXPECT_EQ(MessageTexts(),
              (std::vector<std::u16string>{
                  ReplaceQuestion(u"zestaw"),
                  u"Nie udało się zastąpić zestawu „zestaw”. Poprzedni zestaw pozostał bez "
                  u"zmian.\n\nTe pliki nie są dźwiękami MP3 ani WAV:\n" +
                      swapped}));
    EXPECT_EQ(SnapshotFolder(m_apps), before);
    EXPECT_EQ(Shown(), shown);
    EXPECT_TRUE(AsksBeforeClosing());
}

TEST_F(SafeSets, AReadOnlySourceGivesAPlainCopyAndAFailedRunLeavesNothing) {
    const std::u16string fromCd = Sound(u"cd.wav", TinyWav("from a CD"));
    // A plain file copy on Windows takes the read-only attribute along, and a file with it cannot
    // be deleted until it is cleared.
    ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<const wchar_t*>(fromCd.c_str()),
                                   FILE_ATTRIBUTE_READONLY));
    SetCell(0, fromCd);
    SetCell(1, Sound(u"b.wav", TinyWav("b")));
    // The read-only sound is copied first, so when the second copy fails there is already a copy
    // of it to clean up. The empty folder below proves that this worked.
    m_files.failCopyAt = 2;

    Generate(u"zestaw");

    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_TRUE(SnapshotFolder(m_apps).empty());
    m_files.Reset();
    Generate(u"zestaw");
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{kGenerated});
    const DWORD copy =
        GetFileAttributesW(reinterpret_cast<const wchar_t*>((m_apps + u"zestaw\\cd.wav").c_str()));
    // The failure value has all bits set, so without this stop a missing file would be reported as
    // a read-only one.
    ASSERT_NE(copy, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(copy & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace
