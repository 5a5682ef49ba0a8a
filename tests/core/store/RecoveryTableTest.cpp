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

// What may stand beside the program after an interrupted publication of the
// set "Zestaw", by the names the publication uses.
const std::u16string kJournal = u"Zestaw.tonvaro-zapis";
const std::u16string kStagedDescriptor = u"Zestaw.xml.tonvaro-nowy";
const std::u16string kStagingFolder = u"Zestaw.tonvaro-nowy";
const std::u16string kAside = u"Zestaw (poprzedni zestaw)";

const std::u16string kFinished = u"Dokończono zapisywanie zestawu „Zestaw”.";
const std::u16string kRestored =
    u"Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane.";

// The files of a tree, with every folder above them added as FolderSnapshot
// lists it; a name ending in a backslash is an empty folder.
FolderSnapshot Tree(std::initializer_list<std::pair<std::u16string, std::string>> files) {
    FolderSnapshot tree;
    for (const auto& [path, bytes] : files) {
        tree[path] = bytes;
        for (size_t at = path.find(u'\\'); at != std::u16string::npos && at + 1 < path.size();
             at = path.find(u'\\', at + 1)) {
            tree[path.substr(0, at + 1)] = "";
        }
    }
    return tree;
}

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
const FolderSnapshot kOldDescriptor = Tree({{u"Zestaw.xml", "old descriptor"}});
const FolderSnapshot kOldSet = Joined({kOldFolder, kOldDescriptor});
const FolderSnapshot kOldFolderAside = Tree({{kAside + u"\\Zestaw\\Stary.wav", "old sound"}});
const FolderSnapshot kOldDescriptorAside = Tree({{kAside + u"\\Zestaw.xml", "old descriptor"}});
const FolderSnapshot kEmptyAside = Tree({{kAside + u"\\", ""}});
const FolderSnapshot kStagedFolder = Tree({{kStagingFolder + u"\\Nowy.wav", "new sound"}});
const FolderSnapshot kStagedDescriptorFile = Tree({{kStagedDescriptor, "new descriptor"}});
const FolderSnapshot kNewFolder = Tree({{u"Zestaw\\Nowy.wav", "new sound"}});
const FolderSnapshot kNewDescriptor = Tree({{u"Zestaw.xml", "new descriptor"}});
const FolderSnapshot kNewSet = Joined({kNewFolder, kNewDescriptor});

FolderSnapshot Journal(const std::string& text) {
    return Tree({{kJournal, text}});
}

struct RecoveryCase {
    const char* state;
    FolderSnapshot before;
    FolderSnapshot after;
    std::u16string report;
    std::vector<std::u16string> leftAlone;  // names beside the program
};

const std::vector<RecoveryCase>& Cases() {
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

void Make(const std::u16string& root, const FolderSnapshot& tree) {
    for (const auto& [path, bytes] : tree) {
        if (path.back() == u'\\') {
            std::filesystem::create_directories(NativePath(root + path));
        } else {
            WriteBytesTo(root + path, bytes);
        }
    }
}

class RecoveryTableTest : public testing::TestWithParam<size_t> {};

// Each state on disk, recovered by a start: what stays and what is said. A
// second start finds nothing more to do.
TEST_P(RecoveryTableTest, RecoversTheStateAsTheTableSays) {
    const RecoveryCase& state = Cases()[GetParam()];
    SCOPED_TRACE(state.state);
    TempFolder temp;
    const std::u16string apps = temp.Path() + u"\\Apps\\";
    Make(apps, state.before);
    TestSystem system(apps + u"maker.exe");

    const Recovery recovery = RecoverSets(system, apps);

    EXPECT_EQ(SnapshotWithout(SnapshotFolder(apps), {u"Kosz"}), state.after);
    EXPECT_EQ(RecoveryReport(recovery), state.report);
    std::vector<std::u16string> leftAlone;
    for (const std::u16string& path : state.leftAlone) {
        leftAlone.push_back(apps + path);
    }
    EXPECT_EQ(recovery.leftAlone, leftAlone);
    EXPECT_TRUE(recovery.keptAside.empty());

    const Recovery again = RecoverSets(system, apps);
    EXPECT_EQ(RecoveryReport(again), u"");
    EXPECT_EQ(SnapshotWithout(SnapshotFolder(apps), {u"Kosz"}), state.after);
}

INSTANTIATE_TEST_SUITE_P(EveryState, RecoveryTableTest, testing::Range<size_t>(0, Cases().size()));

}  // namespace
