#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "store/PublishSet.h"
#include "store/RecoverSets.h"
#include "system/SavingLock.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"
#include "xml/Utf8.h"

namespace {

// A system whose RemoveFile refuses some paths (a file held open by another
// process without delete sharing, as Windows refuses to delete it), and that
// can run something after the n-th copy.
class HookedSystem : public FailingSystem {
public:
    using FailingSystem::FailingSystem;
    std::vector<std::u16string> refuseRemove;
    std::vector<std::u16string> refuseRemoveFolder;
    int hookAfterCopy = 0;
    std::function<void(const std::u16string&)> hook;
    int copyCount = 0;

    bool RemoveFile(const std::u16string& path) override {
        for (const auto& refused : refuseRemove) {
            if (refused == path) {
                return false;
            }
        }
        return FailingSystem::RemoveFile(path);
    }
    bool RemoveFolder(const std::u16string& path) override {
        for (const auto& refused : refuseRemoveFolder) {
            if (refused == path) {
                return false;
            }
        }
        return FailingSystem::RemoveFolder(path);
    }
    CopyResult CopySoundFile(const std::u16string& from, const std::u16string& to) override {
        const CopyResult result = FailingSystem::CopySoundFile(from, to);
        if (++copyCount == hookAfterCopy && hook) {
            hook(to);
        }
        return result;
    }
};

class RecoveryEdgesTest : public ProgramFolderTest {};

// A replace of a set that has no folder, cut short after the new folder
// took the set's name: the old descriptor comes back alone, never beside the
// new set's folder.
TEST_F(RecoveryEdgesTest, AFolderlessOldSetComesBackWithoutTheNewFolder) {
    m_window.rows[2] = u"%beep%";
    ASSERT_TRUE(Generate(u"Zestaw"));
    std::filesystem::remove(NativePath(m_apps + u"Zestaw"));  // a set without a folder
    const std::string oldDescriptor = ReadBytes(m_apps + u"Zestaw.xml");
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    m_window.answer = true;
    // Steps: flush a.wav, descriptor, journal; rename old descriptor aside;
    // rename staging folder; rename staging descriptor (crash before it).
    FailingSystem crashing(m_system);
    crashing.crashAtStep = 6;
    GenerateSet(m_window, crashing);
    ASSERT_TRUE(crashing.crashed);

    const Recovery recovery = RecoverSets(m_system, m_apps);

    EXPECT_EQ(RecoveryReport(recovery),
              u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.");
    EXPECT_EQ(ReadBytes(m_apps + u"Zestaw.xml"), oldDescriptor);
    EXPECT_FALSE(Exists(m_apps + u"Zestaw"));
    EXPECT_FALSE(Exists(m_apps + u"Zestaw\\a.wav"));
}

// A second window that saves in the same folder while the first copies
// waits for it: nothing of the first run is taken for a leftover.
TEST_F(RecoveryEdgesTest, ASecondWindowNeverTouchesASaveInProgress) {
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    m_window.rows[1] = Sound(u"b.wav", TinyWav("b"));
    m_window.rows[2] = Sound(u"c.wav", TinyWav("c"));
    HookedSystem first(m_system);
    RecordingWindow secondWindow;
    bool secondSaved = true;
    bool secondStartFree = true;
    first.hookAfterCopy = 2;
    first.hook = [&](const std::u16string&) {
        // Another window, on a thread of its own as in another process:
        // it starts, then presses "Generuj" under the same name.
        std::thread other([&] {
            TestSystem system(m_apps + u"maker.exe");
            secondStartFree = SavingLock(system, m_apps).Held();
            secondWindow.rows.assign(kEventCount, u"");
            secondWindow.fields[kSetNameField] = u"Zestaw";
            secondWindow.answer = true;
            secondSaved = GenerateSet(secondWindow, system);
        });
        other.join();
    };

    const bool saved = Generate(u"Zestaw", first);

    EXPECT_FALSE(secondStartFree);
    EXPECT_FALSE(secondSaved);
    ASSERT_EQ(secondWindow.messages.size(), 1u);
    EXPECT_EQ(secondWindow.messages[0].text,
              u"Inne okno programu Tonvaro zapisuje teraz zestaw w tym folderze. Spróbuj "
              u"ponownie, gdy skończy." +
                  std::u16string(kNotSavedLine));
    EXPECT_TRUE(saved);
    EXPECT_EQ(OnlyMessage().text, kGeneratedText);
    EXPECT_EQ(SnapshotPart(SnapshotFolder(m_apps), u"Zestaw"),
              (FolderSnapshot{
                  {u"a.wav", TinyWav("a")}, {u"b.wav", TinyWav("b")}, {u"c.wav", TinyWav("c")}}));
    // Once the first is done, the folder is free again.
    TestSystem later(m_apps + u"maker.exe");
    EXPECT_TRUE(SavingLock(later, m_apps).Held());
}

// A replace that fails and is undone, whose journal cannot be removed: the
// staging stays with it, so the next start never takes the journal for a
// finished replace, and a folder of that aside name that the user restored
// meanwhile is never recycled.
TEST_F(RecoveryEdgesTest, AJournalLeftAfterAnUndoneReplaceNeverRecyclesWhatTheUserRestored) {
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    ASSERT_TRUE(Generate(u"Zestaw"));
    m_window.rows[1] = Sound(u"b.wav", TinyWav("b"));
    m_window.answer = true;
    const SetPaths paths = SetPathsFor(m_apps, u"Zestaw");
    HookedSystem failing(m_system);
    failing.failRenameAt = 1;  // the old folder is held by the messenger
    failing.refuseRemove = {paths.journal};

    EXPECT_FALSE(Generate(u"Zestaw", failing));
    ASSERT_TRUE(Exists(paths.journal));
    // The user takes an earlier replaced set back out of the Recycle Bin.
    const std::u16string restored = m_apps + u"Zestaw (poprzedni zestaw)";
    WriteBytesTo(restored + u"\\Zestaw.xml", "the user's older set");
    WriteBytesTo(restored + u"\\Zestaw\\x.wav", TinyWav("x"));

    FailingSystem watching(m_system);
    const Recovery recovery = RecoverSets(watching, m_apps);

    EXPECT_EQ(RecoveryReport(recovery), u"");
    EXPECT_TRUE(watching.recycled.empty());
    EXPECT_TRUE(Exists(restored + u"\\Zestaw.xml"));
}

// Recovery of a replace cut short after the new folder took the set's name,
// when the new folder cannot go back (a file in it held open): it stops
// there, and never puts the old descriptor beside the new folder, a mixed
// set the plug-in would read.
TEST_F(RecoveryEdgesTest, ARecoveryThatCannotMoveTheNewFolderStopsThere) {
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    ASSERT_TRUE(Generate(u"Zestaw"));
    const std::string oldDescriptor = ReadBytes(m_apps + u"Zestaw.xml");
    m_window.rows[0] = Sound(u"b.wav", TinyWav("b"));
    m_window.answer = true;
    // Steps: flush b.wav, descriptor, journal; four renames (crash before
    // the last).
    FailingSystem crashing(m_system);
    crashing.crashAtStep = 7;
    GenerateSet(m_window, crashing);
    ASSERT_TRUE(crashing.crashed);
    ASSERT_TRUE(Exists(m_apps + u"Zestaw\\b.wav"));

    FailingSystem holding(m_system);
    holding.failRenameAt = 1;  // the new folder cannot go back to its staging name
    const Recovery recovery = RecoverSets(holding, m_apps);

    const bool mixed =
        ReadBytes(m_apps + u"Zestaw.xml") == oldDescriptor && Exists(m_apps + u"Zestaw\\b.wav");
    EXPECT_FALSE(mixed);
    EXPECT_EQ(recovery.leftAlone.size(), 1u);
}

// A recovery that ends before its journal goes: the staging is still there,
// and the next start says what really happened.
TEST_F(RecoveryEdgesTest, ARecoveryEndedBeforeItsJournalWentIsFinishedByTheNextStart) {
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    ASSERT_TRUE(Generate(u"Zestaw"));
    const std::string oldDescriptor = ReadBytes(m_apps + u"Zestaw.xml");
    m_window.rows[0] = Sound(u"b.wav", TinyWav("b"));
    m_window.answer = true;
    FailingSystem crashing(m_system);
    crashing.crashAtStep = 5;  // after the old folder went aside
    GenerateSet(m_window, crashing);
    ASSERT_TRUE(crashing.crashed);
    const SetPaths paths = SetPathsFor(m_apps, u"Zestaw");
    HookedSystem interrupted(m_system);
    interrupted.refuseRemove = {paths.journal};  // as a crash just before it
    RecoverSets(interrupted, m_apps);
    ASSERT_EQ(ReadBytes(m_apps + u"Zestaw.xml"), oldDescriptor);

    const Recovery recovery = RecoverSets(m_system, m_apps);

    EXPECT_EQ(RecoveryReport(recovery),
              u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.");
}

// A publication that fails and whose undo fails too, or that cannot remove
// what it made: the save says what stays beside the program, the journal
// stays until the set is whole, and the next start makes it whole.
TEST_F(RecoveryEdgesTest, APublicationThatFailsTwiceLeavesWhatTheNextStartMakesWhole) {
    const std::u16string kAside = u"Zestaw (poprzedni zestaw)";
    const std::u16string kNotRemoved =
        u"Nie udało się usunąć tych plików lub folderów pozostałych po zapisywaniu; zostały w "
        u"folderze programu:\n";
    struct Case {
        const char* what;
        bool replace;
        std::vector<int> failRenames;
        bool refuseAside;    // the emptied aside folder cannot be removed
        bool refuseJournal;  // the journal cannot be removed
        bool saved;
        std::u16string message;  // after the set's name is put in
        std::u16string nextStart;
        bool newSetWins;  // the set after the next start: the new one, or the old one
    };
    const std::u16string replaceFailed = u"Nie udało się zastąpić zestawu „Zestaw”. ";
    const std::vector<Case> cases = {
        {"a new set whose descriptor and undo fail",
         false,
         {2, 3},
         false,
         false,
         false,
         u"Nie udało się zapisać pliku opisu zestawu:\nAPPSZestaw.xml" +
             std::u16string(kNotSavedLine),
         u"Dokończono zapisywanie zestawu „Zestaw”.",
         true},
        {"a replace whose last rename and undo fail",
         true,
         {4, 5},
         false,
         false,
         false,
         replaceFailed +
             u"Poprzedniego zestawu nie udało się przywrócić; jest w folderze programu w "
             u"folderze:\nAPPS" +
             kAside + u"\n\nNie udało się zapisać pliku opisu zestawu:\nAPPSZestaw.xml",
         u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.",
         false},
        {"a replace undone whose aside folder stays",
         true,
         {3},
         true,
         false,
         false,
         replaceFailed + u"Poprzedni zestaw pozostał bez zmian.\n\n" +
             u"Program nie mógł utworzyć katalogu docelowego (prawdopodobnie nie ma uprawnień). "
             u"Spróbuj przenieść aplikację do innego katalogu i uruchom ją ponownie.\n\n" +
             kNotRemoved + u"APPS" + kAside,
         u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.",
         false},
        {"a replace whose journal stays",
         true,
         {},
         false,
         true,
         true,
         std::u16string(kGeneratedText) + u"\n\n" + kNotRemoved + u"APPSZestaw.tonvaro-zapis",
         u"Dokończono zapisywanie zestawu „Zestaw”.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        m_apps = temp.Path() + u"\\Apps\\";
        m_sounds = temp.Path() + u"\\Muzyka\\";
        WriteBytesTo(m_apps + u"maker.exe", "MZ the program");
        TestSystem system(m_apps + u"maker.exe");
        m_window.rows.assign(kEventCount, u"");
        m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
        if (c.replace) {
            ASSERT_TRUE(Generate(u"Zestaw", system));
        }
        const FolderSnapshot oldSet = SnapshotFolder(m_apps);
        m_window.rows[0] = Sound(u"b.wav", TinyWav("b"));
        m_window.answer = true;
        const SetPaths paths = SetPathsFor(m_apps, u"Zestaw");
        HookedSystem failing(system);
        failing.failRenames = c.failRenames;
        if (c.refuseAside) {
            failing.refuseRemoveFolder = {m_apps + kAside};
        }
        if (c.refuseJournal) {
            failing.refuseRemove = {paths.journal};
        }

        EXPECT_EQ(Generate(u"Zestaw", failing), c.saved);
        std::u16string message = c.message;
        for (size_t at = message.find(u"APPS"); at != std::u16string::npos;
             at = message.find(u"APPS")) {
            message.replace(at, 4, m_apps);
        }
        EXPECT_EQ(OnlyMessage().text, message);
        EXPECT_TRUE(Exists(paths.journal));

        const Recovery recovery = RecoverSets(system, m_apps);

        EXPECT_EQ(RecoveryReport(recovery), c.nextStart);
        EXPECT_TRUE(recovery.leftAlone.empty());
        EXPECT_FALSE(Exists(paths.journal));
        const FolderSnapshot after = SnapshotWithout(SnapshotFolder(m_apps), {u"Kosz"});
        if (c.newSetWins) {
            EXPECT_EQ(SnapshotPart(after, u"Zestaw"), (FolderSnapshot{{u"b.wav", TinyWav("b")}}));
        } else {
            EXPECT_EQ(after, SnapshotWithout(oldSet, {u"Kosz"}));
        }
    }
}

#ifdef _WIN32
// The saving lock is also a file beside the program, kept open without
// sharing: a window in another session or on another machine using the same
// folder holds it as a file only, and is waited for all the same. Only a
// plain empty file of that name is ever taken over, and it goes when the lock
// is released.
TEST_F(RecoveryEdgesTest, TheSavingLockIsAFileThatAnotherMachineSees) {
    const std::u16string lockFile = m_apps + u"tonvaro.blokada";
    const auto open = [&](DWORD disposition) {
        return CreateFileW(reinterpret_cast<const wchar_t*>(lockFile.c_str()), GENERIC_WRITE, 0,
                           nullptr, disposition, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    };

    // Held elsewhere: no save, no recovery.
    const HANDLE elsewhere = open(CREATE_NEW);
    ASSERT_NE(elsewhere, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SavingLock(m_system, m_apps).Held());
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    EXPECT_FALSE(Generate(u"Zestaw"));
    EXPECT_EQ(OnlyMessage().text,
              u"Inne okno programu Tonvaro zapisuje teraz zestaw w tym folderze. Spróbuj "
              u"ponownie, gdy skończy." +
                  std::u16string(kNotSavedLine));
    CloseHandle(elsewhere);
    EXPECT_FALSE(Exists(lockFile));

    // Free: held while saving, gone afterwards.
    {
        const SavingLock lock(m_system, m_apps);
        EXPECT_TRUE(lock.Held());
        EXPECT_TRUE(Exists(lockFile));
        EXPECT_EQ(open(OPEN_EXISTING), INVALID_HANDLE_VALUE);
    }
    EXPECT_FALSE(Exists(lockFile));
    EXPECT_TRUE(Generate(u"Zestaw"));
    EXPECT_FALSE(Exists(lockFile));

    // An empty one left by a machine that stopped while saving is taken over.
    WriteBytesTo(lockFile, "");
    EXPECT_TRUE(SavingLock(m_system, m_apps).Held());
    EXPECT_FALSE(Exists(lockFile));

    // A file of the user's under that name is never taken, nor removed.
    WriteBytesTo(lockFile, "moje");
    EXPECT_FALSE(SavingLock(m_system, m_apps).Held());
    EXPECT_EQ(ReadBytes(lockFile), "moje");
}
#endif

}  // namespace
