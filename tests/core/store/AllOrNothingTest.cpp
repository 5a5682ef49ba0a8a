/*
 * Checks that generating a set either publishes it whole or leaves the program folder as it was,
 * down to the bytes of its files. The fixture first generates one set, so that there is something
 * to damage, then fills the window's rows for the next run. Each test snapshots the folder, calls
 * Generate, and compares the message and a second snapshot with what it expects. Where a step must
 * fail or be counted, the run goes through a FailingSystem wrapped around m_system.
 */
#include <gtest/gtest.h>

#include <functional>

#include "store/PublishSet.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"
#include "text/Paths.h"
#include "xml/Utf8.h"

namespace {

// A program folder that already holds another set, and a window whose rows
// name two sounds (one of them twice) and a placeholder.
class AllOrNothingTest : public ProgramFolderTest {
protected:
    // Inny is generated from row 0 alone, before the rows under test are filled in, so the
    // snapshots taken later contain a finished set that the other runs must not disturb.
    AllOrNothingTest() {
        m_window.rows[0] = Sound(u"x.wav", TinyWav("another set"));
        EXPECT_TRUE(Generate(u"Inny"));
        m_window.rows[0] = u"";
        m_first = Sound(u"a.wav", TinyWav("a"));
        m_second = Sound(u"b.mp3", TinyMp3("b"));
        m_window.rows[0] = m_first;
        m_window.rows[1] = m_second;
        m_window.rows[2] = u"%beep%";
        // The same path as row 0: one copy must serve both rows, which is why a complete run
        // counts two copies and not three.
        m_window.rows[3] = m_first;
    }

    std::u16string m_first;
    std::u16string m_second;
};

TEST_F(AllOrNothingTest, EveryStepOfANewSetThatFailsLeavesTheProgramFolderAsItWas) {
    const std::u16string copyFailed = kCopyFailedText;
    // The user is told the final descriptor path, even where the step that fails works on the
    // staging descriptor.
    const std::u16string descriptorFailed = kDescriptorFailedText + m_apps + u"Nowy.xml";
    // Rename 1 puts the folder in place and rename 2 the descriptor. The last case therefore fails
    // with the folder already under its final name, and passes only if that rename is undone.
    const struct {
        const char* step;
        std::function<void(FailingSystem&)> fail;
        std::u16string cause;
    } cases[] = {
        {"first copy", [](FailingSystem& s) { s.failCopyAt = 1; }, copyFailed + m_first},
        {"second copy", [](FailingSystem& s) { s.failCopyAt = 2; }, copyFailed + m_second},
        {"folder", [](FailingSystem& s) { s.failMakeFolder = true; }, kFolderFailedText},
        {"descriptor create", [](FailingSystem& s) { s.failCreate = true; }, descriptorFailed},
        {"descriptor write", [](FailingSystem& s) { s.failWrites = true; }, descriptorFailed},
        {"descriptor close", [](FailingSystem& s) { s.failClose = true; }, descriptorFailed},
        {"folder rename", [](FailingSystem& s) { s.failRenameAt = 1; }, kFolderFailedText},
        {"descriptor rename", [](FailingSystem& s) { s.failRenameAt = 2; }, descriptorFailed},
    };
    // Taken once for all the cases: a failed run must restore this state, so the next case starts
    // from it as well.
    const FolderSnapshot before = SnapshotFolder(m_apps);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // A new wrapper for each case, so that neither the failure set by the previous case nor
        // its counts carry over.
        FailingSystem failing(m_system);
        c.fail(failing);

        EXPECT_FALSE(Generate(u"Nowy", failing));

        const auto& message = OnlyMessage();
        EXPECT_EQ(message.text, c.cause + kNotSavedLine);
        EXPECT_EQ(message.caption, u"Błąd");
        EXPECT_EQ(message.icon, MessageIcon::Error);
        EXPECT_TRUE(m_window.questions.empty());
        EXPECT_EQ(SnapshotFolder(m_apps), before);
    }

    // The same run without a failure takes exactly the steps above.
    FailingSystem counting(m_system);
    EXPECT_TRUE(Generate(u"Nowy", counting));
    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    // Rows 0 and 3 share a.wav, row 1 has b.mp3 and row 2 is a placeholder with no file behind it:
    // two copies.
    EXPECT_EQ(counting.copies, 2);
    EXPECT_EQ(counting.renames, 2);
    const FolderSnapshot after = SnapshotFolder(m_apps);
    // Leaving out the two new entries must give back the earlier snapshot, so Inny is unchanged
    // and no staging remains.
    EXPECT_EQ(SnapshotWithout(after, {u"Nowy", u"Nowy.xml"}), before);
    EXPECT_EQ(SnapshotPart(after, u"Nowy"),
              (FolderSnapshot{{u"a.wav", TinyWav("a")}, {u"b.mp3", TinyMp3("b")}}));
}

TEST_F(AllOrNothingTest, AKilledRunsStagingIsRemovedAtTheNextGenerationOfThatName) {
    // The staging paths depend on the folder and the set's name, so the test can plant leftovers
    // exactly where the next run of that name will work.
    const SetPaths killed = SetPathsFor(m_apps, u"Nowy");
    // Half a copy under the name this run copies to, another sound, and half
    // a descriptor; and what a killed run of another set left.
    WriteBytesTo(killed.stagingFolder + u"\\a.wav", "half a co");
    // No row names this sound. Merely overwriting files in the staging folder would carry it into
    // the published set, and the exact comparison of Nowy's contents at the end would fail.
    WriteBytesTo(killed.stagingFolder + u"\\stary.mp3", TinyMp3("old"));
    WriteBytesTo(killed.stagingDescriptor, "\xEF\xBB\xBF<?xml");
    const SetPaths other = SetPathsFor(m_apps, u"Inny");
    // Staging of another name must survive: the run clears only what belongs to the set it
    // generates.
    WriteBytesTo(other.stagingFolder + u"\\a.wav", "half of another");
    const FolderSnapshot before = SnapshotFolder(m_apps);

    EXPECT_TRUE(Generate(u"Nowy"));

    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    EXPECT_FALSE(Exists(killed.stagingFolder));
    EXPECT_FALSE(Exists(killed.stagingDescriptor));
    const FolderSnapshot after = SnapshotFolder(m_apps);
    // Snapshots are keyed by names relative to the program folder, so the full staging paths are
    // cut to their last part.
    const std::u16string killedFolder = FileNameOf(killed.stagingFolder);
    const std::u16string killedDescriptor = FileNameOf(killed.stagingDescriptor);
    EXPECT_EQ(SnapshotWithout(after, {u"Nowy", u"Nowy.xml"}),
              SnapshotWithout(before, {killedFolder, killedDescriptor}));
    EXPECT_EQ(SnapshotPart(after, u"Nowy"),
              (FolderSnapshot{{u"a.wav", TinyWav("a")}, {u"b.mp3", TinyMp3("b")}}));
}

TEST_F(AllOrNothingTest, AStagingFolderThatCannotBeClearedStopsTheRunBeforeAnything) {
    // A staging folder never holds folders: this one was not made by us.
    const SetPaths paths = SetPathsFor(m_apps, u"Nowy");
    // The nested folder is what makes the staging folder unclearable; plain files in it would be
    // removed, as in the test above.
    WriteBytesTo(paths.stagingFolder + u"\\obcy\\plik.txt", "not ours");
    const FolderSnapshot before = SnapshotFolder(m_apps);
    FailingSystem counting(m_system);

    EXPECT_FALSE(Generate(u"Nowy", counting));

    EXPECT_EQ(OnlyMessage().text, kLeftAloneText + paths.stagingFolder + kNotSavedLine);
    // Clearing comes before the first copy, so a refusal there has nothing to undo.
    EXPECT_EQ(counting.copies, 0);
    EXPECT_EQ(SnapshotFolder(m_apps), before);
}

TEST_F(AllOrNothingTest, FilesThatAreNotSoundsStopTheRunBeforeAnything) {
    const std::u16string text = Sound(u"notatka.wav", "To nie jest dźwięk.\r\n");
    const std::u16string empty = Sound(u"pusty.wav", "");
    const std::u16string zeros = Sound(u"zera.mp3", std::string(2000, '\0'));
    // The folder holds a valid WAV, so neither its name nor its contents may let it pass as a
    // sound.
    const std::u16string folder = m_sounds + u"katalog.wav";
    WriteBytesTo(folder + u"\\a.wav", TinyWav("inside"));
    const struct {
        const char* what;
        std::vector<std::u16string> notSounds;
    } cases[] = {
        {"a text file named .wav", {text}},
        {"an empty .wav", {empty}},
        {"zero bytes named .mp3", {zeros}},
        {"a folder named .wav", {folder}},
        {"all of them, in row order", {text, empty, zeros, folder}},
    };
    // The set's name is new, or that of the existing set: no question either way.
    const FolderSnapshot before = SnapshotFolder(m_apps);
    for (const auto& c : cases) {
        for (const char16_t* name : {u"Nowy", u"Inny"}) {
            SCOPED_TRACE(testing::Message() << c.what << " as " << ToUtf8(name));
            for (size_t i = 0; i < c.notSounds.size(); ++i) {
                // Rows 0 to 3 keep their good sounds, so a run that did not check all its files
                // first would have something to copy.
                m_window.rows[10 + i] = c.notSounds[i];
            }
            // With a yes ready for the existing name Inny, only the check of the files can stop
            // the run.
            m_window.answer = true;
            FailingSystem counting(m_system);

            EXPECT_FALSE(Generate(name, counting));

            std::u16string expected = u"Te pliki nie są dźwiękami MP3 ani WAV:";
            for (const std::u16string& path : c.notSounds) {
                // One path a line, in row order; the last case lists four.
                expected += u"\n" + path;
            }
            const auto& message = OnlyMessage();
            EXPECT_EQ(message.text, expected + kNotSavedLine);
            EXPECT_EQ(message.caption, u"Błąd");
            EXPECT_EQ(message.icon, MessageIcon::Error);
            EXPECT_TRUE(m_window.questions.empty());
            EXPECT_EQ(counting.copies, 0);
            EXPECT_EQ(SnapshotFolder(m_apps), before);
            // Without this, a shorter case placed after the one with four files would inherit rows
            // 11 to 13.
            for (size_t i = 0; i < c.notSounds.size(); ++i) {
                m_window.rows[10 + i] = u"";
            }
        }
    }
}

}  // namespace
