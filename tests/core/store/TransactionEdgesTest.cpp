/*
 * Saves sets into a temporary program folder under awkward conditions (links, foreign files,
 * crashes, sources that change midway, overlong names) and checks the messages and what is left on
 * disk. A typical test fills the window's rows, runs Generate through a system that can fail,
 * crash or record, and compares snapshots of the folder taken before and after. Where a run leaves
 * something behind, RecoverSets is then called as the next start of the program would. Row
 * contents persist in the window between saves, so a second Generate reuses them unless the test
 * changes a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "store/LoadSet.h"
#include "store/PublishSet.h"
#include "store/RecoverSets.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/Links.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"
#include "text/Paths.h"
#include "xml/Utf8.h"

namespace {

constexpr char16_t kLinkText[] =
    u"To miejsce jest dowiązaniem do innego folderu lub pliku; Tonvaro niczego przez nie nie "
    u"zapisuje, nie przenosi ani nie usuwa:\n";
// Ends in a line break: the expected message continues with the source paths, one to a line.
constexpr char16_t kNotSoundsText[] = u"Te pliki nie są dźwiękami MP3 ani WAV:\n";

// What stands beside the program; natively the stand-in Recycle Bin is a
// folder there too, and is left out.
FolderSnapshot Beside(const std::u16string& apps) {
    return SnapshotWithout(SnapshotFolder(apps), {u"Kosz"});
}

// A window that does something while its replace question is open, as
// another program may.
class ActingWindow : public RecordingWindow {
public:
    // May stay empty, in which case the window only records and answers. When set, it runs before
    // the answer is given, so its change is on disk by the time the save goes on.
    std::function<void()> whileAsking;
    bool AskYesNo(const std::u16string& text, const std::u16string& caption) override {
        if (whileAsking) {
            whileAsking();
        }
        return RecordingWindow::AskYesNo(text, caption);
    }
};

// The set "Zestaw" beside the program, with two sounds, and the window
// holding it as loading it gives.
class TransactionEdgesTest : public ProgramFolderTest {
protected:
    // Makes the old set by a real save, so it has the shape the program gives it. The answer is
    // set to yes afterwards, so the next save under this name replaces the set. The two sounds
    // stay in rows 0 and 1.
    void MakeOldSet() {
        m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
        m_window.rows[1] = Sound(u"b.mp3", TinyMp3("b"));
        ASSERT_TRUE(Generate(u"Zestaw"));
        m_window.answer = true;
    }

    // A folder elsewhere that a link points to, with a file of the user's.
    std::u16string Elsewhere() {
        const std::u16string folder = m_temp.Path() + u"\\Elsewhere";
        WriteBytesTo(folder + u"\\thesis.docx", "years of work");
        return folder;
    }
};

TEST_F(TransactionEdgesTest, NothingIsFollowedThroughALinkUnderOurNamesOrInsideASet) {
    // Built on the fixture's folder, while each case below moves to a folder of its own. Only the
    // part of each path after the set's folder is carried over.
    const SetPaths paths = SetPathsFor(m_apps, u"Zestaw");
    const struct {
        const char* where;
        std::u16string link;
        bool oldSet;  // a set of that name stands beside the program
    } cases[] = {
        {"the staging folder", paths.stagingFolder, false},
        {"the staging descriptor", paths.stagingDescriptor, false},
        {"the journal", paths.journal, false},
        {"the set's folder", paths.folder, false},
        {"the set's descriptor", paths.descriptor, false},
        {"inside the set being replaced", paths.folder + u"\\podfolder", true},
        {"deep inside the set being replaced", paths.folder + u"\\x\\y\\podfolder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // A new folder for each case keeps one case's link from disturbing the next. The system's
        // program path has to move along with m_apps, and the rows are emptied of the previous
        // case's sounds.
        TempFolder temp;
        m_apps = temp.Path() + u"\\Apps\\";
        m_system.SetProgramPath(m_apps + u"maker.exe");
        WriteBytesTo(m_apps + u"maker.exe", "MZ");
        m_window.rows.assign(kEventCount, u"");
        if (c.oldSet) {
            MakeOldSet();
        }
        m_window.rows[2] = Sound(u"c.wav", TinyWav("c"));
        const std::u16string target = temp.Path() + u"\\Elsewhere";
        WriteBytesTo(target + u"\\thesis.docx", "years of work");
        // Moves the case's path to the new folder by its tail: for the set's folder the tail is
        // empty, for something inside it "\podfolder". This needs every path in the table to begin
        // with the set's folder path.
        const std::u16string link =
            SetPathsFor(m_apps, u"Zestaw").folder + c.link.substr(paths.folder.size());
        // Needed for the deep case, where "x" and "y" do not exist yet and the link could not be
        // made without them.
        std::filesystem::create_directories(NativePath(FolderOf(link)));
        ASSERT_TRUE(MakeLink(link, target));
        // Taken with the link already in place, so the later comparison also proves that the link
        // itself was neither removed nor replaced.
        const FolderSnapshot before = Beside(m_apps);
        FailingSystem watching(m_system);
        // A yes to any replace question, so that a refused save can only come from the link and
        // not from the user.
        m_window.answer = true;

        EXPECT_FALSE(Generate(u"Zestaw", watching));

        const std::u16string text = OnlyMessage().text;
        EXPECT_NE(text.find(link), std::u16string::npos) << ToUtf8(text);
        EXPECT_EQ(OnlyMessage().icon, MessageIcon::Error);
        EXPECT_EQ(ReadBytes(target + u"\\thesis.docx"), "years of work");
        // The records catch a move that was made and then undone, which equal snapshots would not
        // show.
        EXPECT_TRUE(watching.recycled.empty());
        EXPECT_EQ(watching.renames, 0);
        EXPECT_TRUE(watching.removed.empty());
        EXPECT_EQ(Beside(m_apps), before);
        // The start of the program leaves a link of ours alone too, and names it.
        if (!c.oldSet && c.link != paths.folder && c.link != paths.descriptor) {
            // Reached for the staging folder, the staging descriptor and the journal. The
            // condition compares the table's own paths with each other, before they are moved to
            // the case's folder.
            const Recovery recovery = RecoverSets(watching, m_apps);
            EXPECT_EQ(recovery.leftAlone, std::vector<std::u16string>{link});
            EXPECT_EQ(ReadBytes(target + u"\\thesis.docx"), "years of work");
        }
    }
}

TEST_F(TransactionEdgesTest, ALinkUnderTheAsideNameIsPassedOverForTheNextNumber) {
    MakeOldSet();
    const std::u16string target = Elsewhere();
    // The link occupies the first aside name, without a number, so the old set has to go to the
    // one numbered 2.
    ASSERT_TRUE(MakeLink(m_apps + u"Zestaw (poprzedni zestaw)", target));
    m_window.rows[1] = Sound(u"c.wav", TinyWav("c"));
    FailingSystem failing(m_system);
    // With recycling failing, the old set stays in its aside folder, where its name can be checked
    // on disk and in the message.
    failing.failRecycle = true;

    EXPECT_TRUE(Generate(u"Zestaw", failing));

    EXPECT_EQ(OnlyMessage().text,
              std::u16string(kGeneratedText) +
                  u"\n\nPoprzedniego zestawu nie udało się przenieść do Kosza; pozostał w "
                  u"folderze programu jako:\n" +
                  m_apps + u"Zestaw (poprzedni zestaw 2)");
    // The set keeps its own folder name inside the aside folder.
    EXPECT_TRUE(Exists(m_apps + u"Zestaw (poprzedni zestaw 2)\\Zestaw\\a.wav"));
    EXPECT_EQ(ReadBytes(target + u"\\thesis.docx"), "years of work");
}

TEST_F(TransactionEdgesTest, AnOldSetRestoredByTheUserIsNeverTouchedAndTheNextNumberIsUsed) {
    MakeOldSet();
    // An earlier replaced set, restored from the Recycle Bin and left there.
    const std::u16string restored = m_apps + u"Zestaw (poprzedni zestaw)";
    WriteBytesTo(restored + u"\\Zestaw.xml", "the user's");
    WriteBytesTo(restored + u"\\Zestaw\\x.wav", TinyWav("x"));
    const FolderSnapshot restoredBefore = SnapshotFolder(restored);
    // Taken before the crash, to prove below that the old set was put aside whole.
    const FolderSnapshot oldSet = SnapshotPart(Beside(m_apps), u"Zestaw");
    m_window.rows[1] = Sound(u"c.wav", TinyWav("c"));
    // Ended just before the old set goes to the Recycle Bin, then started.
    FailingSystem crashing(m_system);
    // The number counts steps of the save, so adding or reordering steps moves the crash elsewhere
    // and this value has to follow. The two assertions after the run show whether it still falls
    // where the old set is already aside.
    crashing.crashAtStep = 9;

    Generate(u"Zestaw", crashing);
    ASSERT_TRUE(crashing.crashed);
    const std::u16string second = m_apps + u"Zestaw (poprzedni zestaw 2)";
    ASSERT_EQ(SnapshotPart(SnapshotFolder(second), u"Zestaw"), oldSet);
    // A new system object stands for the next start, since the other one has already crashed. It
    // also records what the recovery recycles, which must be the second aside folder and nothing
    // else.
    FailingSystem watching(m_system);
    const Recovery recovery = RecoverSets(watching, m_apps);

    EXPECT_EQ(RecoveryReport(recovery), u"Dokończono zapisywanie zestawu „Zestaw”.");
    EXPECT_EQ(watching.recycled, std::vector<std::u16string>{second});
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(SnapshotFolder(restored), restoredBefore);
}

TEST_F(TransactionEdgesTest, WhatAStagingNameHoldsThatNoRunLeavesIsNamedAndKept) {
    const SetPaths paths = SetPathsFor(m_apps, u"Zestaw");
    const struct {
        const char* what;
        // Where the path ends in inside.txt, writing the file makes folders of the names before
        // it; in the last case the file takes the journal's own name.
        std::u16string planted;  // a file written there
        std::u16string named;    // what the message names
    } cases[] = {
        {"a folder where the staging descriptor goes", paths.stagingDescriptor + u"\\inside.txt",
         paths.stagingDescriptor},
        {"a folder inside the staging folder", paths.stagingFolder + u"\\sub\\inside.txt",
         paths.stagingFolder},
        {"a journal that is a folder", paths.journal + u"\\inside.txt", paths.journal},
        {"a journal of someone else's", paths.journal, paths.journal},
    };
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case planted, which would otherwise still block the save and be
        // named in place of this case's item. A path that does not exist is no error for
        // remove_all.
        std::filesystem::remove_all(NativePath(m_apps + u"Zestaw.xml.tonvaro-nowy"));
        std::filesystem::remove_all(NativePath(paths.stagingFolder));
        std::filesystem::remove_all(NativePath(paths.journal));
        WriteBytesTo(c.planted, "the user's own");
        const FolderSnapshot before = Beside(m_apps);

        EXPECT_FALSE(Generate(u"Zestaw"));

        // The message names the item that stands in the way and not the file found inside it.
        EXPECT_EQ(OnlyMessage().text, kLeftAloneText + c.named + kNotSavedLine);
        EXPECT_EQ(Beside(m_apps), before);
        const Recovery recovery = RecoverSets(m_system, m_apps);
        EXPECT_EQ(recovery.leftAlone, std::vector<std::u16string>{c.named});
        // What was left alone comes back in its own list; the report stays empty because no save
        // was finished or undone.
        EXPECT_EQ(RecoveryReport(recovery), u"");
        EXPECT_EQ(Beside(m_apps), before);
    }
}

TEST_F(TransactionEdgesTest, ACopyOfAReadOnlySourceIsPlainAndAFailedRunLeavesNothing) {
    const std::u16string fromCd = Sound(u"cd.wav", TinyWav("from a CD"));
    std::filesystem::permissions(NativePath(fromCd), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    m_window.rows[0] = fromCd;
    m_window.rows[1] = Sound(u"b.wav", TinyWav("b"));
    FailingSystem failing(m_system);
    // The second copy fails when the one from the read-only source has already been made, so the
    // cleanup has to delete that copy. Windows refuses to delete a file that carries the read-only
    // attribute.
    failing.failCopyAt = 2;

    EXPECT_FALSE(Generate(u"Zestaw", failing));
    EXPECT_TRUE(Beside(m_apps).size() == 1) << "only the program is left";

    EXPECT_TRUE(Generate(u"Zestaw"));
    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    const auto permissions =
        std::filesystem::status(NativePath(m_apps + u"Zestaw\\cd.wav")).permissions();
    // The user must be able to change or delete the saved sound, so the source's read-only state
    // must not come along.
    EXPECT_NE(permissions & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

TEST_F(TransactionEdgesTest, ASoundSwappedWhileTheQuestionIsOpenIsCaughtInTheCopy) {
    MakeOldSet();
    const FolderSnapshot before = Beside(m_apps);
    const std::u16string swapped = Sound(u"c.wav", TinyWav("c"));
    ActingWindow window;
    // This window replaces the fixture's, so it needs the rows and the set's name copied over, and
    // GenerateSet is called with it directly.
    window.rows = m_window.rows;
    window.rows[2] = swapped;
    window.fields[kSetNameField] = u"Zestaw";
    window.answer = true;
    // The source is a valid sound until the question opens, so a check made before that passes and
    // only a later one can notice the change.
    window.whileAsking = [&] { WriteBytesTo(swapped, "not a sound any more"); };

    EXPECT_FALSE(GenerateSet(window, m_system));

    // One question proves that the swap really took place; without it the test would be checking
    // an ordinary save.
    ASSERT_EQ(window.questions.size(), 1u);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text,
              u"Nie udało się zastąpić zestawu „Zestaw”. Poprzedni zestaw pozostał bez "
              u"zmian.\n\n" +
                  (kNotSoundsText + swapped));
    EXPECT_EQ(Beside(m_apps), before);
}

// A system that puts something else under a copy's name right after the
// copy is made, as another program can before the copy is flushed.
class SwappingSystem : public FailingSystem {
public:
    using FailingSystem::FailingSystem;
    // Given the path of the copy and not of the source.
    std::function<void(const std::u16string&)> afterCopy;

    CopyResult CopySoundFile(const std::u16string& from, const std::u16string& to) override {
        const CopyResult result = FailingSystem::CopySoundFile(from, to);
        // A copy that failed is left as it is, so a test can combine failed copies with swapped
        // ones.
        if (result == CopyResult::Copied && afterCopy) {
            afterCopy(to);
        }
        return result;
    }
};

// What is flushed and checked is what stands under the copy's name in the
// staging folder, never the source, and never through a link.
TEST_F(TransactionEdgesTest, WhatStandsUnderACopysNameIsWhatIsFlushedAndChecked) {
    const std::u16string folder = Elsewhere();
    const std::u16string elsewhere = folder + u"\\real.wav";
    WriteBytesTo(elsewhere, TinyWav("someone else's"));
    const std::u16string source = Sound(u"a.wav", TinyWav("a"));
    const struct {
        // Separate names are needed because the link case leaves its staging folder behind, and
        // that would get in the way of another save under the same name.
        const char16_t* name;  // each case saves a set of its own
        const char* what;
        std::function<void(const std::u16string&)> swap;
        // The message names the user's source even though it is the copy in the staging folder
        // that failed.
        std::u16string cause;
        bool stagingLeft;  // a link in the staging folder is never removed
    } cases[] = {
        {u"Zestaw", "bytes that are no sound",
         [](const std::u16string& copy) { WriteBytesTo(copy, "RIFF"); }, kNotSoundsText + source,
         false},
        {u"Inny", "a link to a real sound (or, where such a link is the file itself, to a folder)",
         [&](const std::u16string& copy) {
             // The copy has to go first, since a link cannot be made under a name already taken.
             // Where a link to a file passes for the file itself, a link to a folder is used,
             // which is recognised.
             std::filesystem::remove(NativePath(copy));
             ASSERT_TRUE(MakeLink(copy, LinksToFilesAreSeen() ? elsewhere : folder));
         },
         kCopyFailedText + source, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_window.rows[0] = source;
        const FolderSnapshot before = Beside(m_apps);
        SwappingSystem swapping(m_system);
        swapping.afterCopy = c.swap;

        EXPECT_FALSE(Generate(c.name, swapping));

        EXPECT_EQ(OnlyMessage().text, c.cause + kNotSavedLine);
        const SetPaths paths = SetPathsFor(m_apps, c.name);
        EXPECT_FALSE(Exists(paths.folder));
        EXPECT_FALSE(Exists(paths.descriptor));
        EXPECT_FALSE(Exists(paths.journal));
        EXPECT_EQ(ReadBytes(elsewhere), TinyWav("someone else's"));
        // Asserted first because the next line reads element 0, which an empty list does not have.
        ASSERT_FALSE(swapping.flushed.empty());
        EXPECT_EQ(swapping.flushed[0], paths.stagingFolder + u"\\a.wav");
        if (!c.stagingLeft) {
            EXPECT_EQ(Beside(m_apps), before);
        }
    }
}

// The copies' checks may run beside the copies and end after all of them:
// each result still belongs to its own row, a failed check still stops the
// save, and the message is the one checks run at once give.
TEST_F(TransactionEdgesTest, ChecksThatEndAfterEveryCopyGiveEachRowItsOwnResult) {
    const std::u16string a = Sound(u"a.wav", TinyWav("a"));
    const std::u16string b = Sound(u"b.wav", TinyWav("b"));
    const std::u16string c = Sound(u"c.wav", TinyWav("c"));
    const std::u16string d = Sound(u"d.wav", TinyWav("d"));
    const std::u16string e = Sound(u"e.wav", TinyWav("e"));
    // The sources and the swapped copies are given differently: whole paths for failing, bare file
    // names for swapped. When b fails to copy and e is no sound, the expected message names only
    // e, so a file that is no sound takes precedence over failed copies.
    const struct {
        const char* what;
        std::vector<std::u16string> failing;  // sources whose copy fails
        std::vector<std::u16string> swapped;  // copies made no sound once copied
        std::u16string message;
    } cases[] = {
        {"copies that are no sound, in row order",
         {},
         {u"c.wav", u"e.wav"},
         kNotSoundsText + c + u"\n" + e + kNotSavedLine},
        {"a copy that is no sound among failed copies",
         {b},
         {u"e.wav"},
         kNotSoundsText + e + kNotSavedLine},
        {"failed copies, in row order",
         {b, d},
         {},
         kCopyFailedText + b + u"\n" + d + kNotSavedLine},
    };
    m_window.rows[0] = a;
    m_window.rows[1] = b;
    m_window.rows[2] = c;
    m_window.rows[3] = d;
    m_window.rows[4] = e;
    // One snapshot serves all six runs, since each failed save must leave the folder as it found
    // it.
    const FolderSnapshot before = Beside(m_apps);
    for (const auto& test : cases) {
        // The same expectations are checked with and without the delay, so the timing of the
        // checks cannot change the message or the order of its paths.
        for (const bool deferred : {false, true}) {
            SCOPED_TRACE(std::string(test.what) + (deferred ? ", checks after every copy" : ""));
            SwappingSystem swapping(m_system);
            swapping.deferBeside = deferred;
            swapping.failingCopies = test.failing;
            swapping.afterCopy = [&](const std::u16string& copy) {
                for (const std::u16string& name : test.swapped) {
                    // The backslash makes the whole file name match: "c.wav" must not also hit a
                    // name that merely ends in those letters.
                    if (copy.ends_with(u"\\" + name)) {
                        WriteBytesTo(copy, "RIFF");
                    }
                }
            };

            EXPECT_FALSE(Generate(u"Zestaw", swapping));

            EXPECT_EQ(OnlyMessage().text, test.message);
            EXPECT_EQ(Beside(m_apps), before);
        }
    }

    // With nothing wrong, checks that end last save the set as at once.
    SwappingSystem deferring(m_system);
    deferring.deferBeside = true;
    EXPECT_TRUE(Generate(u"Zestaw", deferring));
    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    const SetPaths paths = SetPathsFor(m_apps, u"Zestaw");
    // The first and the last row's copies stand for the rest: delayed checks must still have
    // flushed both in the staging folder.
    for (const char16_t* copy : {u"\\a.wav", u"\\e.wav"}) {
        EXPECT_NE(std::find(deferring.flushed.begin(), deferring.flushed.end(),
                            paths.stagingFolder + copy),
                  deferring.flushed.end());
    }
    EXPECT_EQ(ReadBytes(m_apps + u"Zestaw\\e.wav"), TinyWav("e"));
}

TEST_F(TransactionEdgesTest, NamesTooLongForThePathLimitAreRefusedBeforeAnything) {
    // The longest name that fits leaves room for the old set's folder inside
    // the last numbered aside folder: P + name + " (poprzedni zestaw 100)\"
    // + name, at most 247 code units as every folder path.
    const size_t fits = (247 - m_apps.size() - 24) / 2;
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    EXPECT_TRUE(Generate(std::u16string(fits, u'n')));
    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    EXPECT_FALSE(Generate(std::u16string(fits + 1, u'n')));
    EXPECT_EQ(OnlyMessage().text,
              u"Nazwa zestawu jest za długa dla folderu programu. Podaj krótszą nazwę.");
    // The refusal comes before any work: not even a staging folder is made for the name that is
    // one letter too long.
    EXPECT_FALSE(Exists(m_apps + std::u16string(fits + 1, u'n') + u".tonvaro-nowy"));
}

}  // namespace
