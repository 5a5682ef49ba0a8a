/*
 * Checks what a start makes of the disk after a save, delete or rename of a set was cut short.
 * Tree and Joined build small folder snapshots, and Cases pairs the state before recovery with the
 * state, report and untouched paths expected after it. The parameterised test writes the first
 * state into a fresh temporary folder, runs RecoverSets and compares the whole folder, so an
 * expected state has to list everything that stays, journals included. It then recovers once more,
 * which must change and report nothing. The last test keeps one rename state fixed and varies only
 * its journal's text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/PublishSet.h"
#include "store/RecoverSets.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "xml/Utf8.h"

namespace {

// What may stand beside the program after an interrupted publication, delete
// or rename (to "Nowy") of the set "Zestaw", by the names they use.
const std::u16string kJournal = u"Zestaw.tonvaro-zapis";
// The suffix follows the whole file name, so a staged descriptor does not end in .xml; the staging
// folder puts the same suffix after the bare set name.
const std::u16string kStagedDescriptor = u"Zestaw.xml.tonvaro-nowy";
const std::u16string kStagingFolder = u"Zestaw.tonvaro-nowy";
// The aside folder that goes with number 1 in the journals below. A 0 there means that no aside
// folder is used, as for a set that replaces nothing.
const std::u16string kAside = u"Zestaw (poprzedni zestaw)";
const std::u16string kDeleteJournal = u"Zestaw.tonvaro-usun";
// A rename keeps its journal and its staging under the new name, so the old name has to come from
// the journal's text, as in "1 Zestaw".
const std::u16string kRenameJournal = u"Nowy.tonvaro-nazwa";
const std::u16string kRenamedStaging = u"Nowy.tonvaro-nowy";

// Reports are compared as whole sentences, so a changed word or quotation mark in the program's
// text has to be changed here too.
const std::u16string kFinished = u"Dokończono zapisywanie zestawu „Zestaw”.";
// Expected for a replace even when the old set never left its place: journal "1" beside an
// untouched old set and a staged new one still gives this sentence, because the new set was given
// up.
const std::u16string kRestored =
    u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.";
// Unlike a replace, a delete that had moved nothing yet is not reported. This is expected once at
// least the descriptor is found aside.
const std::u16string kDeleteRestored =
    u"Przywrócono zestaw „Zestaw”, bo jego usuwanie zostało przerwane.";
// Expected when nothing but the delete journal is left: the set is neither in its place nor in the
// aside folder.
const std::u16string kDeleteFinished = u"Dokończono usuwanie zestawu „Zestaw”; jest w Koszu.";
// As with a delete, expected only once the old descriptor is aside; a rename that had moved
// nothing is undone without a word.
const std::u16string kRenameRestored =
    u"Przywrócono zestaw „Zestaw” pod jego nazwą, bo zmiana nazwy na „Nowy” została przerwana.";
// Expected when "Nowy.xml" is in place, whether the old set still stands in the aside folder or
// has already gone.
const std::u16string kRenameFinished = u"Dokończono zmianę nazwy zestawu „Zestaw” na „Nowy”.";

// The files of a tree, with every folder above them added as FolderSnapshot
// lists it; a name ending in a backslash is an empty folder.
FolderSnapshot Tree(std::initializer_list<std::pair<std::u16string, std::string>> files) {
    FolderSnapshot tree;
    for (const auto& [path, bytes] : files) {
        tree[path] = bytes;
        // Adds an entry for each folder on the way: "A\\B\\x.wav" gives "A\\" and "A\\B\\". The
        // check against the size ends the loop at a closing backslash, since such a path has
        // already been entered whole by the line above.
        for (size_t at = path.find(u'\\'); at != std::u16string::npos && at + 1 < path.size();
             at = path.find(u'\\', at + 1)) {
            tree[path.substr(0, at + 1)] = "";
        }
    }
    return tree;
}

// Parts may share entries, as both halves of the aside set bring the aside folder itself. On a
// repeated path insert keeps the first entry and drops the later one, so two parts that give one
// file different bytes must not be joined: the old descriptor with the new one would silently
// leave just the old.
FolderSnapshot Joined(std::initializer_list<FolderSnapshot> parts) {
    FolderSnapshot all;
    for (const FolderSnapshot& part : parts) {
        all.insert(part.begin(), part.end());
    }
    return all;
}

// The old set in place, under the aside folder, and the new set staged or
// in place.
const FolderSnapshot kOldFolder = Tree({{u"Zestaw\\Stary.wav", "old sound"}});
// Old, new and renamed files hold different bytes, so a comparison shows which set's descriptor
// stands under "Zestaw.xml", not merely that one does.
const FolderSnapshot kOldDescriptor = Tree({{u"Zestaw.xml", "old descriptor"}});
const FolderSnapshot kOldSet = Joined({kOldFolder, kOldDescriptor});
// The two halves of the old set aside are kept apart because the operations move them in a
// different order: a replace passes through a state with only the folder aside, a delete or a
// rename through one with only the descriptor aside.
const FolderSnapshot kOldFolderAside = Tree({{kAside + u"\\Zestaw\\Stary.wav", "old sound"}});
const FolderSnapshot kOldDescriptorAside = Tree({{kAside + u"\\Zestaw.xml", "old descriptor"}});
// An empty folder has no file to bring it into the tree, so it is entered by its own name with the
// closing backslash.
const FolderSnapshot kEmptyAside = Tree({{kAside + u"\\", ""}});
// The staging folder holds the sounds directly and becomes the set's folder by a single rename,
// while the aside folder holds a "Zestaw" folder and the descriptor side by side.
const FolderSnapshot kStagedFolder = Tree({{kStagingFolder + u"\\Nowy.wav", "new sound"}});
const FolderSnapshot kStagedDescriptorFile = Tree({{kStagedDescriptor, "new descriptor"}});
// What this folder means depends on the old descriptor. With that aside, it is the new set's
// folder already moved in, and is taken away again. With the old folder aside but the old
// descriptor still in place, a replace cannot have got this far, so it is somebody else's folder
// and nothing is moved over it.
const FolderSnapshot kNewFolder = Tree({{u"Zestaw\\Nowy.wav", "new sound"}});
const FolderSnapshot kNewDescriptor = Tree({{u"Zestaw.xml", "new descriptor"}});
const FolderSnapshot kNewSet = Joined({kNewFolder, kNewDescriptor});

FolderSnapshot Journal(const std::string& text) {
    return Tree({{kJournal, text}});
}

// A set being deleted, and the old set being renamed "Nowy": its copy staged
// or in place under the new name.
FolderSnapshot DeleteJournal(const std::string& text) {
    return Tree({{kDeleteJournal, text}});
}
FolderSnapshot RenameJournal(const std::string& text) {
    return Tree({{kRenameJournal, text}});
}
// The copy keeps the old sound's bytes and name; only the descriptor of the renamed set differs
// from the old one.
const FolderSnapshot kRenamedStagingFolder =
    Tree({{kRenamedStaging + u"\\Stary.wav", "old sound"}});
const FolderSnapshot kRenamedStagedDescriptor =
    Tree({{u"Nowy.xml.tonvaro-nowy", "renamed descriptor"}});
const FolderSnapshot kRenamedStaged = Joined({kRenamedStagingFolder, kRenamedStagedDescriptor});
// Read in two ways: without the staging folder it is the staged copy moved into place, and goes
// when the rename is undone; with the staging folder still there it is another folder of that
// name, and stays.
const FolderSnapshot kRenamedFolder = Tree({{u"Nowy\\Stary.wav", "old sound"}});
const FolderSnapshot kRenamedSet =
    Joined({kRenamedFolder, Tree({{u"Nowy.xml", "renamed descriptor"}})});
const FolderSnapshot kOldSetAside = Joined({kOldFolderAside, kOldDescriptorAside});

struct RecoveryCase {
    const char* state;
    // The whole content of the program's folder, with nothing else in it; the program file itself
    // is not listed.
    FolderSnapshot before;
    FolderSnapshot after;
    // Empty when nothing is to be said. It is empty in each case that leaves something alone, even
    // where the old set did go back, because the recovery is not complete.
    std::u16string report;
    std::vector<std::u16string> leftAlone;  // names beside the program
};

// The staged descriptor is the last piece to move, so it decides most cases. While it is there,
// journal "1" leads back to the old set and journal "0" on to the new one, which has no old set to
// return to. Once it is gone, the new descriptor must be in place and no staging folder left for
// the publication to count as finished. A delete has no staging and is judged by where the old
// descriptor stands. States that fit none of these are left untouched.
const std::vector<RecoveryCase>& Cases() {
    // Static because the tests keep references into the table; it is built once, at the first
    // call.
    static const std::vector<RecoveryCase> cases = {
        {"no journal: the staging goes, the old set stays",
         Joined({kOldSet, kStagedFolder, kStagedDescriptorFile}),
         kOldSet,
         u"",
         {}},
        {"an empty journal: as none, and the journal goes",
         Joined({Journal(""), kOldSet, kStagedFolder, kStagedDescriptorFile}),
         kOldSet,
         u"",
         {}},
        {"a journal of zeros: as none, and the journal goes",
         Joined({Journal(std::string(2, '\0')), kOldSet, kStagedFolder, kStagedDescriptorFile}),
         kOldSet,
         u"",
         {}},
        {"a foreign journal: nothing is touched",
         Joined({Journal("x1"), kOldSet, kStagedFolder, kStagedDescriptorFile}),
         Joined({Journal("x1"), kOldSet, kStagedFolder, kStagedDescriptorFile}),
         u"",
         {kJournal}},
        {"a journal over the largest aside number: nothing is touched",
         Joined({Journal("101"), kOldSet, kStagedFolder, kStagedDescriptorFile}),
         Joined({Journal("101"), kOldSet, kStagedFolder, kStagedDescriptorFile}),
         u"",
         {kJournal}},
        {"a new set staged whole: finished",
         Joined({Journal("0"), kStagedFolder, kStagedDescriptorFile}),
         kNewSet,
         kFinished,
         {}},
        {"a new set with its folder in place: finished",
         Joined({Journal("0"), kNewFolder, kStagedDescriptorFile}),
         kNewSet,
         kFinished,
         {}},
        {"a new set in place, the journal left: finished",
         Joined({Journal("0"), kNewSet}),
         kNewSet,
         kFinished,
         {}},
        {"a new set whose staging folder was removed by hand: nothing is touched",
         Joined({Journal("0"), kStagedDescriptorFile}),
         Joined({Journal("0"), kStagedDescriptorFile}),
         u"",
         {kJournal, kStagedDescriptor}},
        {"a replace before the aside folder: the old set stays",
         Joined({Journal("1"), kOldSet, kStagedFolder, kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"a replace with the aside folder made: the old set stays",
         Joined({Journal("1"), kOldSet, kEmptyAside, kStagedFolder, kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"a replace with the old folder aside: put back",
         Joined(
             {Journal("1"), kOldFolderAside, kOldDescriptor, kStagedFolder, kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"a replace with the old set aside: put back",
         Joined({Journal("1"), kOldFolderAside, kOldDescriptorAside, kStagedFolder,
                 kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"a replace with the new folder in place: the old set put back",
         Joined({Journal("1"), kOldFolderAside, kOldDescriptorAside, kNewFolder,
                 kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"a folderless old set with the new folder in place: put back alone",
         Joined({Journal("1"), kOldDescriptorAside, kNewFolder, kStagedDescriptorFile}),
         kOldDescriptor,
         kRestored,
         {}},
        {"the staging folder removed by hand before the first rename: the old set stays whole",
         Joined({Journal("1"), kOldSet, kEmptyAside, kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"the staging folder removed by hand, no aside folder: the old set stays whole",
         Joined({Journal("1"), kOldSet, kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"the staging folder removed by hand, the old folder aside: put back",
         Joined({Journal("1"), kOldFolderAside, kOldDescriptor, kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"the staging folder removed by hand, the old set aside: put back",
         Joined({Journal("1"), kOldFolderAside, kOldDescriptorAside, kStagedDescriptorFile}),
         kOldSet,
         kRestored,
         {}},
        {"a replace with the new set in place: the old set to the Recycle Bin",
         Joined({Journal("1"), kOldFolderAside, kOldDescriptorAside, kNewSet}),
         kNewSet,
         kFinished,
         {}},
        {"a replace finished but for the journal: finished",
         Joined({Journal("1"), kNewSet}),
         kNewSet,
         kFinished,
         {}},
        {"a replace with a staging folder but no staged descriptor: nothing is touched",
         Joined(
             {Journal("1"), kOldFolderAside, kOldDescriptorAside, kNewDescriptor, kStagedFolder}),
         Joined(
             {Journal("1"), kOldFolderAside, kOldDescriptorAside, kNewDescriptor, kStagedFolder}),
         u"",
         {kJournal}},
        {"the old folder aside and another under the set's name: nothing is moved over it",
         Joined({Journal("1"), kOldFolderAside, kOldDescriptor, kNewFolder, kStagedDescriptorFile}),
         Joined({Journal("1"), kOldFolderAside, kOldDescriptor, kNewFolder, kStagedDescriptorFile}),
         u"",
         {kAside + u"\\Zestaw"}},
        {"the user's own file in the aside folder: the old set back, the folder kept",
         Joined({Journal("1"), kOldFolderAside, kOldDescriptorAside,
                 Tree({{kAside + u"\\notatka.txt", "mine"}}), kStagedFolder,
                 kStagedDescriptorFile}),
         Joined({Journal("1"), kOldSet, Tree({{kAside + u"\\notatka.txt", "mine"}}), kStagedFolder,
                 kStagedDescriptorFile}),
         u"",
         {kAside}},
        {"a delete journal, nothing moved yet: the set stays, the journal goes",
         Joined({DeleteJournal("1"), kOldSet}),
         kOldSet,
         u"",
         {}},
        {"a delete with the aside folder made: the set stays",
         Joined({DeleteJournal("1"), kOldSet, kEmptyAside}),
         kOldSet,
         u"",
         {}},
        {"a delete with the descriptor aside: the set put back",
         Joined({DeleteJournal("1"), kOldFolder, kOldDescriptorAside}),
         kOldSet,
         kDeleteRestored,
         {}},
        {"a delete with the set aside: the set put back",
         Joined({DeleteJournal("1"), kOldSetAside}),
         kOldSet,
         kDeleteRestored,
         {}},
        {"a delete the Recycle Bin took, the journal left: finished",
         DeleteJournal("1"),
         {},
         kDeleteFinished,
         {}},
        {"an unwritten delete journal: it goes",
         Joined({DeleteJournal(std::string(1, '\0')), kOldSet}),
         kOldSet,
         u"",
         {}},
        {"a delete journal naming no aside folder: nothing is touched",
         Joined({DeleteJournal("0"), kOldFolder, kOldDescriptorAside}),
         Joined({DeleteJournal("0"), kOldFolder, kOldDescriptorAside}),
         u"",
         {kDeleteJournal}},
        {"a delete journal beside a folder without its descriptor: nothing is touched",
         Joined({DeleteJournal("1"), kOldFolder}),
         Joined({DeleteJournal("1"), kOldFolder}),
         u"",
         {kDeleteJournal}},
        {"another descriptor where the deleted one goes back: nothing is moved over it",
         Joined({DeleteJournal("1"), kOldFolder, kOldDescriptorAside, kNewDescriptor}),
         Joined({DeleteJournal("1"), kOldFolder, kOldDescriptorAside, kNewDescriptor}),
         u"",
         {kAside + u"\\Zestaw.xml"}},
        {"a rename journal, nothing moved yet: the staging goes, the old set stays",
         Joined({RenameJournal("1 Zestaw"), kOldSet, kRenamedStaged}),
         kOldSet,
         u"",
         {}},
        {"a rename with the old descriptor aside: the old set put back",
         Joined({RenameJournal("1 Zestaw"), kOldFolder, kOldDescriptorAside, kRenamedStaged}),
         kOldSet,
         kRenameRestored,
         {}},
        {"a rename with the old set aside: put back",
         Joined({RenameJournal("1 Zestaw"), kOldSetAside, kRenamedStaged}),
         kOldSet,
         kRenameRestored,
         {}},
        {"a rename with the new folder in place: the old set put back",
         Joined(
             {RenameJournal("1 Zestaw"), kOldSetAside, kRenamedFolder, kRenamedStagedDescriptor}),
         kOldSet,
         kRenameRestored,
         {}},
        {"a rename with a folder of that name beside the staging folder: that folder stays",
         Joined({RenameJournal("1 Zestaw"), kOldSetAside, kRenamedFolder, kRenamedStaged}),
         Joined({kOldSet, kRenamedFolder}),
         kRenameRestored,
         {}},
        {"a rename with the new set in place: the old set to the Recycle Bin",
         Joined({RenameJournal("1 Zestaw"), kOldSetAside, kRenamedSet}),
         kRenamedSet,
         kRenameFinished,
         {}},
        {"a rename finished but for the journal: finished",
         Joined({RenameJournal("1 Zestaw"), kRenamedSet}),
         kRenamedSet,
         kRenameFinished,
         {}},
        {"an unwritten rename journal: it goes, and the staging",
         Joined({RenameJournal(""), kOldSet, kRenamedStaged}),
         kOldSet,
         u"",
         {}},
        {"a rename whose staged descriptor is gone but not in place: nothing is touched",
         Joined({RenameJournal("1 Zestaw"), kOldSetAside, kRenamedFolder}),
         Joined({RenameJournal("1 Zestaw"), kOldSetAside, kRenamedFolder}),
         u"",
         {kRenameJournal}},
        {"files beside a subfolder in the staging folder: left alone",
         Joined({kOldSet, kStagedFolder, Tree({{kStagingFolder + u"\\inny\\x.wav", "x"}}),
                 kStagedDescriptorFile}),
         Joined({kOldSet, kStagedFolder, Tree({{kStagingFolder + u"\\inny\\x.wav", "x"}}),
                 kStagedDescriptorFile}),
         u"",
         {kStagingFolder}},
    };
    return cases;
}

// Writes a snapshot to disk under root, which must end in a backslash because paths are simply
// appended to it.
void Make(const std::u16string& root, const FolderSnapshot& tree) {
    for (const auto& [path, bytes] : tree) {
        // Folder entries carry no bytes and must not be written as files; this is also what makes
        // the empty aside folder exist. No path in a tree may be empty, as back() needs a
        // character.
        if (path.back() == u'\\') {
            std::filesystem::create_directories(NativePath(root + path));
        } else {
            WriteBytesTo(root + path, bytes);
        }
    }
}

// The parameter is an index into Cases(), not the case itself.
class RecoveryTableTest : public testing::TestWithParam<size_t> {};

// Each state on disk, recovered by a start: what stays and what is said. A
// second start finds nothing more to do.
TEST_P(RecoveryTableTest, RecoversTheStateAsTheTableSays) {
    const RecoveryCase& state = Cases()[GetParam()];
    // Puts the case's description into a failure, which would otherwise show only its index.
    SCOPED_TRACE(state.state);
    TempFolder temp;
    const std::u16string apps = temp.Path() + u"\\Apps\\";
    Make(apps, state.before);
    TestSystem system(apps + u"maker.exe");

    const Recovery recovery = RecoverSets(system, apps);

    // Whatever went under "Kosz" is dropped before comparing, so the table shows that the old set
    // left the aside folder without listing it again in the bin.
    EXPECT_EQ(SnapshotWithout(SnapshotFolder(apps), {u"Kosz"}), state.after);
    EXPECT_EQ(RecoveryReport(recovery), state.report);
    std::vector<std::u16string> leftAlone;
    for (const std::u16string& path : state.leftAlone) {
        leftAlone.push_back(apps + path);
    }
    // Vectors are compared in order, so a case that names two paths has to list them as recovery
    // reports them: the journal before the staged descriptor.
    EXPECT_EQ(recovery.leftAlone, leftAlone);
    EXPECT_TRUE(recovery.keptAside.empty());

    // A state that was left untouched has to be left untouched again, and a completed recovery
    // must not be announced twice.
    const Recovery again = RecoverSets(system, apps);
    EXPECT_EQ(RecoveryReport(again), u"");
    EXPECT_EQ(SnapshotWithout(SnapshotFolder(apps), {u"Kosz"}), state.after);
}

// The range stops before its end value, so indexes run from 0 to size minus 1 and a new row gets
// its test without a change here. The index is part of the test's name, so a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(EveryState, RecoveryTableTest, testing::Range<size_t>(0, Cases().size()));

// A rename journal is read as anything beside the program may be: only an
// aside number and a name a set can have, other than the journal's own, are
// acted on. Anything else is named, and the old set in the aside folder, the
// staging and every other file stay as they are.
TEST(RenameJournalTest, OneThatNamesNoOtherSetTouchesNothing) {
    const struct {
        const char* what;
        // A valid text is an aside number, one space and the old set's name, as "1 Zestaw"; each
        // text below breaks one part of that.
        std::string text;
    } journals[] = {
        {"no name", "1"},
        {"no number", "Zestaw"},
        {"a number too large", "101 Zestaw"},
        {"no aside folder", "0 Zestaw"},
        {"a path", "1 ..\\Zestaw"},
        {"a device", "1 con"},
        {"its own name", "1 Nowy"},
        {"its own name in capitals", "1 NOWY"},
        {"two spaces", "1  Zestaw"},
        {"bytes that are no UTF-8", "1 Zest\xff"},
        {"a name too long for the folder", "1 " + std::string(300, 'x')},
        {"more than a journal holds", "1 " + std::string(5000, 'x')},
    };
    for (const auto& journal : journals) {
        SCOPED_TRACE(journal.what);
        TempFolder temp;
        const std::u16string apps = temp.Path() + u"\\Apps\\";
        // With "1 Zestaw" this same state is undone in the table above: the old set goes back and
        // the new folder and staging go. Only the journal's text can hold recovery back here, so a
        // text wrongly accepted would show as moved files.
        const FolderSnapshot before = Joined(
            {RenameJournal(journal.text), kOldSetAside, kRenamedFolder, kRenamedStagedDescriptor});
        Make(apps, before);
        TestSystem system(apps + u"maker.exe");

        const Recovery recovery = RecoverSets(system, apps);

        EXPECT_EQ(SnapshotWithout(SnapshotFolder(apps), {u"Kosz"}), before);
        EXPECT_EQ(RecoveryReport(recovery), u"");
        // Exactly one path is named: the journal, and neither the aside folder nor the staged
        // descriptor that wait with it.
        EXPECT_EQ(recovery.leftAlone, std::vector<std::u16string>{apps + kRenameJournal});
    }
}

}  // namespace
