#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "packs/PackSet.h"
#include "store/LoadSet.h"
#include "store/ManageSets.h"
#include "store/PublishSet.h"
#include "store/RecoverSets.h"
#include "tests/support/Cp852CodePage.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/Links.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/ZipTesting.h"
#include "text/Paths.h"

namespace {

constexpr char16_t kName[] = u"Mój_zestaw";
constexpr char16_t kDeleteQuestion[] =
    u"Usunąć zestaw „Mój_zestaw”? Trafi do Kosza, skąd można go przywrócić.";

// A set generated beside the program with two sounds and a placeholder, and
// what the program's folder holds (the Recycle Bin aside).
class ManageSetsTest : public ProgramFolderTest {
protected:
    ManageSetsTest() {
        m_window.fields[kAuthorField] = u"Ala";
        m_window.rows[0] = u"%error%";
        m_window.rows[3] = Sound(u"start.wav", TinyWav("start"));
        m_window.rows[29] = Sound(u"poczta ż.mp3", TinyMp3("poczta", 3, true));
        EXPECT_TRUE(Generate(kName));
        m_window.messages.clear();
        m_before = Beside();
    }

    FolderSnapshot Beside() const { return SnapshotWithout(SnapshotFolder(m_apps), {u"Kosz"}); }
    // The set's own files: its descriptor, its folder and what it holds.
    FolderSnapshot SetFiles(const FolderSnapshot& beside, const std::u16string& name) const {
        FolderSnapshot set;
        for (const auto& [path, bytes] : beside) {
            if (path == name + u".xml" || path.starts_with(name + u"\\")) {
                set[path] = bytes;
            }
        }
        return set;
    }
    // The old set's files as they are under a new name: the folder renamed and
    // the descriptor's paths naming it.
    FolderSnapshot Renamed(const std::u16string& name) const {
        FolderSnapshot renamed;
        const std::u16string oldName = kName;
        for (const auto& [path, bytes] : SetFiles(m_before, kName)) {
            std::string content = bytes;
            if (path == oldName + u".xml") {
                const std::string from = ToUtf8(oldName) + "\\";
                for (size_t at = content.find(from); at != std::string::npos;
                     at = content.find(from, at)) {
                    content.replace(at, from.size(), ToUtf8(name) + "\\");
                }
            }
            renamed[name + path.substr(oldName.size())] = content;
        }
        return renamed;
    }

    FolderSnapshot m_before;
};

TEST_F(ManageSetsTest, DeleteAsksAndNieChangesNothing) {
    m_window.answer = false;
    EXPECT_FALSE(DeleteSet(m_window, m_system, kName));
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].text, kDeleteQuestion);
    EXPECT_EQ(m_window.questions[0].caption, u"Tonvaro");
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_EQ(Beside(), m_before);
}

TEST_F(ManageSetsTest, TakSendsTheSetToTheRecycleBinAsOneItemThatRestoresIt) {
    m_window.answer = true;
    EXPECT_TRUE(DeleteSet(m_window, m_system, kName));
    EXPECT_TRUE(m_window.messages.empty());
    FolderSnapshot expected = m_before;
    for (const auto& [path, bytes] : SetFiles(m_before, kName)) {
        expected.erase(path);
    }
    EXPECT_EQ(Beside(), expected);
#ifndef _WIN32
    // One item, holding the set exactly: moved back, it is the set again.
    const FolderSnapshot bin = SnapshotFolder(m_apps + u"Kosz");
    const std::u16string item = std::u16string(kName) + u" (poprzedni zestaw)";
    EXPECT_EQ(SnapshotWithout(bin, {item}), FolderSnapshot{});
    EXPECT_EQ(SnapshotPart(bin, item), SetFiles(m_before, kName));
#endif
}

// Each step of a delete failing in turn leaves the set whole where it was
// and says so.
TEST_F(ManageSetsTest, EachFailingStepOfADeleteLeavesTheSetWhole) {
    const struct {
        const char* what;
        void (*fail)(FailingSystem&);
    } cases[] = {
        {"aside folder", [](FailingSystem& s) { s.failMakeFolder = true; }},
        {"descriptor moved", [](FailingSystem& s) { s.failRenameAt = 1; }},
        {"folder moved", [](FailingSystem& s) { s.failRenameAt = 2; }},
        {"Recycle Bin", [](FailingSystem& s) { s.failRecycle = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FailingSystem failing(m_system);
        c.fail(failing);
        m_window.answer = true;
        m_window.messages.clear();
        EXPECT_FALSE(DeleteSet(m_window, failing, kName));
        ASSERT_EQ(m_window.messages.size(), 1u);
        EXPECT_EQ(m_window.messages[0].text,
                  u"Nie udało się przenieść zestawu „Mój_zestaw” do Kosza.\n\nZestaw nie został "
                  u"usunięty.");
        EXPECT_EQ(Beside(), m_before);
    }
}

// What is no set, or a set another window is saving beside, is refused
// before the question, with nothing changed.
TEST_F(ManageSetsTest, DeleteAndRenameRefuseALinkAndTheLockOfAnotherWindow) {
    TestSystem other(m_apps + u"maker.exe");
    ASSERT_TRUE(other.LockSaving(m_apps));
    m_window.answer = true;
    EXPECT_FALSE(DeleteSet(m_window, m_system, kName));
    ASSERT_EQ(m_window.messages.size(), 1u);
    EXPECT_EQ(m_window.messages[0].text,
              u"Inne okno programu Tonvaro zapisuje teraz zestaw w tym folderze. Spróbuj "
              u"ponownie, gdy skończy.\n\nZestaw nie został usunięty.");
    m_window.messages.clear();
    EXPECT_EQ(RenameSet(m_window, m_system, kName, u"Inny"), u"");
    EXPECT_FALSE(m_window.messages.empty());
    other.UnlockSaving();
    EXPECT_EQ(Beside(), m_before);

    TempFolder target;
    const std::u16string link = m_apps + kName + u"\\pod";
    ASSERT_TRUE(MakeLink(link, target.Path()));
    const FolderSnapshot withLink = Beside();
    const std::u16string refused =
        u"To miejsce jest dowiązaniem do innego folderu lub pliku; Tonvaro niczego przez nie "
        u"nie zapisuje, nie przenosi ani nie usuwa:\n" +
        link;
    m_window.messages.clear();
    m_window.questions.clear();
    EXPECT_FALSE(DeleteSet(m_window, m_system, kName));
    EXPECT_TRUE(m_window.questions.empty());
    ASSERT_EQ(m_window.messages.size(), 1u);
    EXPECT_EQ(m_window.messages[0].text, refused + u"\n\nZestaw nie został usunięty.");
    m_window.messages.clear();
    EXPECT_EQ(RenameSet(m_window, m_system, kName, u"Inny"), u"");
    ASSERT_EQ(m_window.messages.size(), 1u);
    EXPECT_EQ(m_window.messages[0].text, refused + u"\n\nNazwa zestawu nie została zmieniona.");
    EXPECT_EQ(Beside(), withLink);
}

TEST_F(ManageSetsTest, ARenamedSetIsTheOldOneUnderItsNewNames) {
    EXPECT_EQ(RenameSet(m_window, m_system, kName, u"Nowa nazwa!"), u"Nowa_nazwa_");
    EXPECT_TRUE(m_window.messages.empty());
    FolderSnapshot expected = m_before;
    for (const auto& [path, bytes] : SetFiles(m_before, kName)) {
        expected.erase(path);
    }
    for (const auto& [path, bytes] : Renamed(u"Nowa_nazwa_")) {
        expected[path] = bytes;
    }
    EXPECT_EQ(Beside(), expected);
    // It loads as the old one did, its sounds in its own folder.
    const LoadResult loaded = LoadSet(m_apps + u"Nowa_nazwa_.xml", m_system);
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(LoadSummary(loaded.set), u"");
    EXPECT_EQ(loaded.set.author, u"Ala");
    EXPECT_EQ(loaded.set.rows[0], u"%error%");
    EXPECT_EQ(loaded.set.rows[3], m_apps + u"Nowa_nazwa_\\start.wav");
    // It packs as any set does: the pack holds its files, byte for byte.
    const std::u16string pack = m_temp.Path() + u"\\paczka.zip";
    const Cp852CodePage oem;
    ASSERT_TRUE(PackSet(m_window, m_system, oem, SetPathsFor(m_apps, u"Nowa_nazwa_"), pack));
    const Extracted extracted = ReadWholeZip(ReadBytes(pack), oem);
    ASSERT_EQ(extracted.problem, ZipProblem::None);
    FolderSnapshot packed;
    for (const ExtractedEntry& entry : extracted.entries) {
        std::u16string name = entry.name;
        std::replace(name.begin(), name.end(), u'/', u'\\');
        if (!entry.folder) {
            packed[name] = entry.content;
        }
    }
    FolderSnapshot renamedFiles;
    for (const auto& [path, bytes] : Renamed(u"Nowa_nazwa_")) {
        if (!path.ends_with(u"\\")) {
            renamedFiles[path] = bytes;
        }
    }
    EXPECT_EQ(packed, renamedFiles);
#ifndef _WIN32
    EXPECT_EQ(SnapshotPart(SnapshotFolder(m_apps + u"Kosz"),
                           std::u16string(kName) + u" (poprzedni zestaw)"),
              SetFiles(m_before, kName));
#endif
}

// Names "Generuj" refuses are refused with its messages, and a taken name
// too; the set keeps its name.
TEST_F(ManageSetsTest, ARenameToANameThatCannotBeUsedKeepsTheOldName) {
    m_window.rows.assign(kEventCount, u"");
    ASSERT_TRUE(Generate(u"Drugi"));
    m_before = Beside();
    const struct {
        std::u16string name;
        std::u16string message;
    } cases[] = {
        {u"", u"Musisz podać nazwę folderu docelowego!"},
        {u"con", u"Nazwa „con” jest zarezerwowana przez system Windows. Podaj inną nazwę."},
        {u"Drugi", u"Zestaw „Drugi” już istnieje w folderze programu. Podaj inną nazwę."},
        {std::u16string(300, u'x'),
         u"Nazwa zestawu jest za długa dla folderu programu. Podaj krótszą nazwę."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        m_window.messages.clear();
        EXPECT_EQ(RenameSet(m_window, m_system, kName, c.name), u"");
        ASSERT_EQ(m_window.messages.size(), 1u);
        EXPECT_EQ(m_window.messages[0].text, c.message);
        EXPECT_EQ(Beside(), m_before);
    }
    // Something that is no set under the new name is named as "Generuj" names it.
    WriteBytesTo(m_apps + u"Obcy.xml", "nie zestaw");
    m_before = Beside();
    m_window.messages.clear();
    EXPECT_EQ(RenameSet(m_window, m_system, kName, u"Obcy"), u"");
    ASSERT_EQ(m_window.messages.size(), 1u);
    EXPECT_EQ(m_window.messages[0].text,
              u"W folderze programu jest już plik lub folder „Obcy”, który nie jest zestawem "
              u"dźwięków. Podaj inną nazwę.");
    EXPECT_EQ(Beside(), m_before);
}

// A set that went from beside the program after the list was read, or that
// something else replaced, is refused with what stands there now: nothing is
// asked and nothing changes.
TEST_F(ManageSetsTest, ASetGoneOrReplacedSinceTheListWasReadIsNamedAndLeftAlone) {
    const std::u16string gone = u"Zestawu „Mój_zestaw” nie ma już w folderze programu.";
    const std::u16string notASet =
        u"W folderze programu jest już plik lub folder „Mój_zestaw”, który nie jest zestawem "
        u"dźwięków. Podaj inną nazwę.";
    const struct {
        const char* what;
        const char* descriptor;  // written in the set's place, or nothing
        std::u16string problem;
    } cases[] = {
        {"gone", nullptr, gone},
        {"a text file under its name", "nie zestaw", notASet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(NativePath(m_apps + kName));
        std::filesystem::remove(NativePath(m_apps + kName + u".xml"));
        if (c.descriptor != nullptr) {
            WriteBytesTo(m_apps + kName + u".xml", c.descriptor);
        }
        const FolderSnapshot before = Beside();
        const SetPaths paths = SetPathsFor(FolderOf(m_system.ProgramPath()), kName);
        EXPECT_EQ(ListedSetProblem(ExamineSet(m_system, paths), paths), c.problem);

        m_window.messages.clear();
        EXPECT_FALSE(DeleteSet(m_window, m_system, kName));
        EXPECT_EQ(RenameSet(m_window, m_system, kName, u"Nowa"), u"");
        EXPECT_TRUE(m_window.questions.empty());
        ASSERT_EQ(m_window.messages.size(), 2u);
        EXPECT_EQ(m_window.messages[0].text, c.problem + u"\n\nZestaw nie został usunięty.");
        EXPECT_EQ(m_window.messages[1].text,
                  c.problem + u"\n\nNazwa zestawu nie została zmieniona.");
        EXPECT_EQ(Beside(), before);
    }
}

// A link standing under the name of a delete's or a rename's journal is
// never written through: the command is refused naming it, and nothing
// changes, where the link leads least of all.
TEST_F(ManageSetsTest, ALinkUnderAJournalsNameIsNeverWrittenThrough) {
    TempFolder target;
    WriteBytesTo(target.Path() + u"\\praca.txt", "years of work");
    // Both links stand at once: neither command uses the other's journal.
    const std::u16string deleteLink = SetPathsFor(m_apps, kName).deleteJournal;
    const std::u16string renameLink = SetPathsFor(m_apps, u"Nowy").renameJournal;
    ASSERT_TRUE(MakeLink(deleteLink, target.Path()));
    ASSERT_TRUE(MakeLink(renameLink, target.Path()));
    const FolderSnapshot before = Beside();
    const struct {
        const char* command;
        std::u16string link;
        std::function<bool()> run;
    } cases[] = {
        {"delete", deleteLink, [this] { return DeleteSet(m_window, m_system, kName); }},
        {"rename", renameLink,
         [this] { return RenameSet(m_window, m_system, kName, u"Nowy") == u"Nowy"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        m_window.answer = true;
        m_window.messages.clear();

        EXPECT_FALSE(c.run());

        ASSERT_FALSE(m_window.messages.empty());
        EXPECT_NE(m_window.messages.back().text.find(c.link), std::u16string::npos)
            << ToUtf8(m_window.messages.back().text);
        EXPECT_EQ(Beside(), before);
        EXPECT_EQ(SnapshotFolder(target.Path()), (FolderSnapshot{{u"praca.txt", "years of work"}}));
    }
}

// Every rename, flush and Recycle Bin step failing in turn: the old set is
// whole under its name afterwards, and nothing is left under the new one.
TEST_F(ManageSetsTest, EachFailingStepOfARenameLeavesTheOldSetWhole) {
    FailingSystem counting(m_system);
    ASSERT_EQ(RenameSet(m_window, counting, kName, u"Nowy"), u"Nowy");
    const int renames = counting.renames;
    ASSERT_GE(renames, 4);
    // Back to the old set.
    m_window.messages.clear();
    ASSERT_EQ(RenameSet(m_window, m_system, u"Nowy", kName), kName);
    std::filesystem::remove_all(NativePath(m_apps + u"Kosz"));
    ASSERT_EQ(SetFiles(Beside(), kName), SetFiles(m_before, kName));
    const FolderSnapshot start = Beside();

    for (int failing = -1; failing <= renames; ++failing) {
        SCOPED_TRACE(failing == -1  ? std::string("journal flushed")
                     : failing == 0 ? std::string("Recycle Bin")
                                    : "rename " + std::to_string(failing));
        // Natively the Recycle Bin is a folder that takes one item of a name.
        std::filesystem::remove_all(NativePath(m_apps + u"Kosz"));
        FailingSystem system(m_system);
        if (failing == -1) {
            system.failFlush = true;
        } else if (failing == 0) {
            system.failRecycle = true;
        } else {
            system.failRenameAt = failing;
        }
        m_window.messages.clear();
        EXPECT_EQ(RenameSet(m_window, system, kName, u"Nowy"), u"");
        ASSERT_FALSE(m_window.messages.empty());
        const std::u16string& said = m_window.messages.back().text;
        EXPECT_TRUE(said.ends_with(u"\n\nNazwa zestawu nie została zmieniona.")) << ToUtf8(said);
        if (failing == 0) {
            // The Recycle Bin refusing the old set undoes the whole rename:
            // a set never stays under both names.
            EXPECT_EQ(said,
                      u"Nie udało się przenieść zestawu „Mój_zestaw” do Kosza.\n\nNazwa "
                      u"zestawu nie została zmieniona.");
        }
        EXPECT_EQ(Beside(), start);
    }
}

// What stands beside the program after a crash at each step of a rename or a
// delete and the recovery at the next start: exactly the set as it was, or
// exactly the set as the finished command leaves it (renamed, or in the
// Recycle Bin), never a part of one, nothing of ours besides; and the user
// hears which. A second start finds nothing to do.
TEST_F(ManageSetsTest, ACrashAtAnyStepOfARenameOrADeleteIsFinishedOrUndoneAtTheNextStart) {
    FolderSnapshot withoutSet = m_before;
    for (const auto& [path, bytes] : SetFiles(m_before, kName)) {
        withoutSet.erase(path);
    }
    FolderSnapshot renamed = withoutSet;
    for (const auto& [path, bytes] : Renamed(u"Nowy")) {
        renamed[path] = bytes;
    }
    const struct {
        const char* command;
        std::function<bool(SystemOperations&)> run;
        FolderSnapshot done;
        std::u16string finished;
        std::u16string restored;
    } commands[] = {
        {"rename",
         [this](SystemOperations& system) {
             return RenameSet(m_window, system, kName, u"Nowy") == u"Nowy";
         },
         renamed, u"Dokończono zmianę nazwy zestawu „Mój_zestaw” na „Nowy”.",
         u"Przywrócono zestaw „Mój_zestaw” pod jego nazwą, bo zmiana nazwy na „Nowy” została "
         u"przerwana."},
        {"delete", [this](SystemOperations& system) { return DeleteSet(m_window, system, kName); },
         withoutSet, u"Dokończono usuwanie zestawu „Mój_zestaw”; jest w Koszu.",
         u"Przywrócono zestaw „Mój_zestaw”, bo jego usuwanie zostało przerwane."},
    };
    for (const auto& command : commands) {
        int step = 1;
        for (;; ++step) {
            SCOPED_TRACE(std::string(command.command) + ", crash at step " + std::to_string(step));
            std::filesystem::remove_all(NativePath(m_apps));
            for (const auto& [path, bytes] : m_before) {
                if (path.ends_with(u"\\")) {
                    std::filesystem::create_directories(NativePath(m_apps + path));
                } else {
                    WriteBytesTo(m_apps + path, bytes);
                }
            }
            FailingSystem crashing(m_system);
            crashing.crashAtStep = step;
            m_window.messages.clear();
            m_window.answer = true;
            const bool done = command.run(crashing);
            if (!crashing.crashed) {
                EXPECT_TRUE(done);
                EXPECT_EQ(Beside(), command.done);
                break;
            }
            const Recovery recovery = RecoverSets(m_system, m_apps);
            EXPECT_TRUE(recovery.leftAlone.empty());
            EXPECT_TRUE(recovery.keptAside.empty());
            const FolderSnapshot now = Beside();
            const std::u16string report = RecoveryReport(recovery);
            if (now == command.done) {
                EXPECT_EQ(report, command.finished);
            } else {
                EXPECT_EQ(now, m_before)
                    << "neither the set as it was nor as the command leaves it";
                if (!report.empty()) {
                    EXPECT_EQ(report, command.restored);
                }
            }
            EXPECT_TRUE(RecoverSets(m_system, m_apps).Empty());
            EXPECT_EQ(Beside(), now);
            ASSERT_LT(step, 100);
        }
        // A journal flushed, the renames, the Recycle Bin: each can be cut.
        EXPECT_GE(step, 4);
    }
}

}  // namespace
