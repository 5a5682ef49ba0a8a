#include "generate/GenerateSet.h"
#include "store/PublishSet.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"

namespace {

// What an interrupted save left beside the program is finished or undone when
// the program starts, and the user hears it once, in a box the window owns.
class RecoveryAtStart : public MainDialogFixture {
protected:
    // Saves "Zestaw" with one sound (replacing the set there, if any) and
    // ends the run just before the given step, as a crash would.
    void SaveCutShort(int crashAtStep, const std::string& sound) {
        RecordingWindow window;
        window.rows.assign(32, u"");
        window.rows[0] = m_temp.Path() + u"\\Muzyka\\a.wav";
        WriteBytesTo(window.rows[0], TinyWav(sound));
        window.fields[kSetNameField] = u"Zestaw";
        window.answer = true;
        FailingSystem crashing(m_system);
        crashing.crashAtStep = crashAtStep;
        GenerateSet(window, crashing);
        ASSERT_EQ(crashing.crashed, crashAtStep > 0);
    }

    // The program started anew, and what it says at start.
    void Start() {
        m_responder.messageBoxes.clear();
        Reopen();
        Pump(300);
    }
};

TEST_F(RecoveryAtStart, ANewSetCutShortBetweenItsRenamesIsFinished) {
    SaveCutShort(5, "new");  // before the descriptor takes the set's name
    Start();
    ExpectOneMessageBox(u"Dokończono zapisywanie zestawu „Zestaw”.", u"Tonvaro", false);
    EXPECT_EQ(SnapshotFolder(m_apps),
              (FolderSnapshot{{u"Zestaw\\", ""},
                              {u"Zestaw\\a.wav", TinyWav("new")},
                              {u"Zestaw.xml", ReadBytes(m_apps + u"Zestaw.xml")}}));
    EXPECT_NE(ReadBytes(m_apps + u"Zestaw.xml").find("file=\"Zestaw\\a.wav\""), std::string::npos);
    // Said once: the next start has nothing to say.
    Start();
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

TEST_F(RecoveryAtStart, AReplaceCutShortBeforeTheNewDescriptorIsInPlaceGivesTheOldSetBack) {
    SaveCutShort(0, "old");
    const FolderSnapshot oldSet = SnapshotFolder(m_apps);
    SaveCutShort(7, "new");  // before the new descriptor takes the set's name
    Start();
    ExpectOneMessageBox(
        u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.",
        u"Tonvaro", false);
    EXPECT_EQ(SnapshotFolder(m_apps), oldSet);
}

TEST_F(RecoveryAtStart, WhatNoSaveLeavesUnderOurNamesIsNamedAndKept) {
    const SetPaths paths = SetPathsFor(m_apps, u"Zestaw");
    WriteBytesTo(paths.stagingDescriptor + u"\\mine.txt", "the user's own");
    const FolderSnapshot before = SnapshotFolder(m_apps);
    Start();
    ExpectOneMessageBox(
        u"Tonvaro nie rozpoznaje zawartości tych plików lub folderów pozostałych "
        u"po przerwanym zapisywaniu zestawu, więc zostawia je bez zmian:\n" +
            paths.stagingDescriptor,
        u"Błąd", true);
    EXPECT_EQ(SnapshotFolder(m_apps), before);
}

}  // namespace
