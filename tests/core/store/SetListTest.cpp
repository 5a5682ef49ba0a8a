/*
 * Builds real folders with a program file, descriptors and sounds in them, lists them, and
 * compares the result with rows of name, author, sound count and state. The fixture writes the
 * files, and its Rows method turns what ListSets gives into text through SoundsText and StateText,
 * so a table case needs just a function that fills the folder and the rows expected. Tests of
 * times, stopping and failure call ListSets, or its two steps FindSetNames and then
 * ReadListedSets, directly. The Polish wording is tested on ListedSet values filled by hand, with
 * no disk involved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>

#include "catalogue/Catalogue.h"
#include "store/PublishSet.h"
#include "store/SetList.h"
#include "tests/support/DescriptorHead.h"
#include "tests/support/Links.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "xml/Utf8.h"

namespace {

// A descriptor as the program writes it: the author and one item per event,
// the events in values given their value, the rest empty.
std::string Descriptor(const std::string& author,
                       const std::vector<std::pair<unsigned, std::string>>& values,
                       const std::string& extra = "") {
    // The author and the values go in as they are, with no XML escaping, so a case must not pass
    // quotes, ampersands or angle brackets unless it wants a broken descriptor. Strings are UTF-8
    // bytes here.
    std::string xml =
        std::string(kDescriptorHead) + "<zykChimes author=\"" + author + "\" description=\"\">\n";
    for (unsigned event = 0; event < kEventCount; ++event) {
        std::string value;
        // The loop runs to the end, so if an event is given twice the later pair wins.
        for (const auto& [index, file] : values) {
            if (index == event) {
                value = file;
            }
        }
        xml += "\t<item type=\"" + ToUtf8(EventId(event)) + "\" file=\"" + value + "\"/>\t\n";
    }
    // The extra text lands after the items but inside the root element, so a case can add an
    // unknown item or padding and still have well-formed XML.
    return xml + extra + "</zykChimes>\n";
}

// One listed set as the texts a user would read. Equality compares the four fields, which lets a
// whole vector of rows be checked at once.
struct Row {
    std::u16string name;
    std::u16string author;
    std::u16string sounds;
    std::u16string state;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails; without
// it a failed case would show the row's raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << testing::PrintToString(row.name) << " " << testing::PrintToString(row.author) << " "
         << testing::PrintToString(row.sounds) << " " << testing::PrintToString(row.state);
}

class SetListTest : public testing::Test {
public:  // the cases' lambdas make folder contents through these
    SetListTest() : m_apps(m_temp.Path() + u"\\Apps\\"), m_system(m_apps + u"Tonvaro.exe") {
        std::filesystem::create_directories(NativePath(m_apps));
        WriteBytesTo(m_apps + u"Tonvaro.exe", "MZ");
    }

    void File(const std::u16string& relative, const std::string& bytes) {
        WriteBytesTo(m_apps + relative, bytes);
    }
    void Folder(const std::u16string& relative) {
        std::filesystem::create_directories(NativePath(m_apps + relative));
    }
    // A whole set: "<name>\a.wav", "<name>\b.mp3" and a placeholder.
    void WholeSet(const std::u16string& name, const std::string& author = "Ala") {
        // Three events get a value: 0 a placeholder, 3 and 29 a file each. That is why an intact
        // set made here is expected as "3 z 32", and why removing both files leaves two missing,
        // not three.
        File(name + u"\\a.wav", TinyWav("a"));
        File(name + u"\\b.mp3", TinyMp3("b"));
        const std::string folder = ToUtf8(name);
        File(name + u".xml",
             Descriptor(author,
                        {{0, "%error%"}, {3, folder + "\\a.wav"}, {29, folder + "\\b.mp3"}}));
    }

    std::vector<Row> Rows() {
        std::vector<ListedSet> sets;
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. After a failure the rows are still built from whatever was given.
        EXPECT_TRUE(ListSets(m_system, m_apps, sets));
        std::vector<Row> rows;
        for (const ListedSet& set : sets) {
            rows.push_back({set.name, set.author, SoundsText(set), StateText(set)});
        }
        // The order of the listing is not under test here, so rows are sorted by name in code unit
        // order. Expected rows must be written in that order too: "A" before "B", "Cel" before
        // "Prawdziwy".
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return a.name < b.name; });
        return rows;
    }

    // The order of these three matters: members are initialised as declared, m_apps is built from
    // the temporary folder's path and m_system from m_apps. The folder is also destroyed last.
    TempFolder m_temp;
    std::u16string m_apps;
    TestSystem m_system;
};

// What stands beside the program, and which of it the list shows as a set.
TEST_F(SetListTest, ListsExactlyTheSetsWithTheirState) {
    const struct Case {
        const char* what;
        // Receives the fixture as an argument, so the lambdas capture nothing and write below the
        // current m_apps.
        std::function<void(SetListTest&)> make;
        std::vector<Row> expected;
    } cases[] = {
        {"nothing but the program", [](SetListTest&) {}, {}},
        {"a whole set",
         [](SetListTest& t) { t.WholeSet(u"Mój_zestaw"); },
         {{u"Mój_zestaw", u"Ala", u"3 z 32", u"w porządku"}}},
        {"a set of placeholders without a folder",
         [](SetListTest& t) {
             // A placeholder stands for no file, so the set is in order although no folder "Bez"
             // exists.
             t.File(u"Bez.xml", Descriptor("", {{1, "%beep%"}}));
         },
         {{u"Bez", u"", u"1 z 32", u"w porządku"}}},
        {"an empty set",
         [](SetListTest& t) { t.File(u"Pusty.xml", Descriptor("X", {})); },
         {{u"Pusty", u"X", u"0 z 32", u"w porządku"}}},
        {"a lone folder", [](SetListTest& t) { t.Folder(u"Folder"); }, {}},
        {"a lone folder with a sound",
         [](SetListTest& t) { t.File(u"Folder\\a.wav", TinyWav("a")); },
         {}},
        {"a foreign .xml",
         [](SetListTest& t) {
             // The head is the same as a real descriptor's; only the root element differs, and
             // that is enough to keep the file out of the list.
             t.File(u"ustawienia.xml", std::string(kDescriptorHead) + "<config/>\n");
         },
         {}},
        {"a truncated descriptor beside its folder",
         [](SetListTest& t) {
             // The sounds stay whole and only the descriptor is overwritten with its first half,
             // so nothing but the cut can keep this set out.
             t.WholeSet(u"Ucięty");
             const std::string whole = Descriptor("Ala", {{3, "Ucięty\\a.wav"}});
             t.File(u"Ucięty.xml", whole.substr(0, whole.size() / 2));
         },
         {}},
        {"a descriptor larger than a load reads",
         [](SetListTest& t) {
             // The padding alone is 1 MiB and the items come on top, so the file exceeds that size
             // while its XML stays well formed.
             t.File(u"Duży.xml", Descriptor("", {}, std::string(1024 * 1024, ' ')));
         },
         {}},
        {"a descriptor with entries the reader skips",
         [](SetListTest& t) {
             // Unlike a truncated descriptor, one with an unknown item still gives a set. It is
             // listed as damaged, and the skipped item is not counted: one value, "1 z 32".
             t.File(u"Dziwny.xml",
                    Descriptor("", {{0, "%info%"}}, "\t<item type=\"nieznany\" file=\"\"/>\n"));
         },
         {{u"Dziwny", u"", u"1 z 32", u"opis uszkodzony"}}},
        {"a value that names no sound",
         [](SetListTest& t) {
             // The value counts as a sound and marks the description damaged, but it is not
             // reported as a missing file, though no such file exists.
             t.File(u"Wartość.xml", Descriptor("", {{2, "notatki.txt"}}));
         },
         {{u"Wartość", u"", u"1 z 32", u"opis uszkodzony"}}},
        {"a set missing two sounds",
         [](SetListTest& t) {
             // The count comes from the descriptor and not from the disk: it stays at 3 with both
             // files gone, and only the state tells of the loss.
             t.WholeSet(u"Braki");
             std::filesystem::remove(NativePath(t.m_apps + u"Braki\\a.wav"));
             std::filesystem::remove(NativePath(t.m_apps + u"Braki\\b.mp3"));
         },
         {{u"Braki", u"Ala", u"3 z 32", u"brak 2 plików"}}},
        {"a set holding two files that are no sounds, and missing one",
         [](SetListTest& t) {
             // The names end in .wav and .mp3 but the content is text, so the content decides. The
             // third file, c.wav, is never written, which gives one missing and two that are no
             // sounds.
             t.File(u"Inne\\a.wav", "tekst");
             t.File(u"Inne\\b.mp3", "tekst");
             t.File(u"Inne.xml",
                    Descriptor("", {{3, "Inne\\a.wav"}, {4, "Inne\\b.mp3"}, {5, "Inne\\c.wav"}}));
         },
         {{u"Inne", u"", u"3 z 32", u"brak 1 pliku, 2 pliki nie są dźwiękami"}}},
        {"five files that are no sounds",
         [](SetListTest& t) {
             std::vector<std::pair<unsigned, std::string>> values;
             for (unsigned i = 0; i < 5; ++i) {
                 const std::string name = "x" + std::to_string(i) + ".wav";
                 // Widening the name char by char works because it is plain ASCII, such as
                 // "x0.wav"; the folder's Polish letters are in the UTF-16 literal.
                 t.File(u"Pięć\\" + std::u16string(name.begin(), name.end()), "tekst");
                 values.push_back({i, "Pięć\\" + name});
             }
             t.File(u"Pięć.xml", Descriptor("", values));
         },
         {{u"Pięć", u"", u"5 z 32", u"5 plików nie jest dźwiękami"}}},
        {"a file where the set's folder would be",
         [](SetListTest& t) {
             // An empty descriptor on its own is listed, as "Pusty" shows, so here the file in the
             // folder's place is what excludes the set.
             t.File(u"Plik.xml", Descriptor("", {}));
             t.File(u"Plik", "nie folder");
         },
         {}},
        {"a folder called like a descriptor", [](SetListTest& t) { t.Folder(u"Katalog.xml"); }, {}},
        {"what an interrupted save leaves beside a set",
         [](SetListTest& t) {
             // The real set must appear once, in order, and none of the leftovers may add a row or
             // change its state.
             t.WholeSet(u"Stary");
             const SetPaths paths = SetPathsFor(t.m_apps, u"Stary");
             t.File(u"Stary.tonvaro-nowy\\a.wav", TinyWav("a"));
             WriteBytesTo(paths.stagingDescriptor, Descriptor("", {}));
             t.WholeSet(u"Stary (poprzedni zestaw)\\Stary");
         },
         {{u"Stary", u"Ala", u"3 z 32", u"w porządku"}}},
        {"a set being published (its journal is there)",
         [](SetListTest& t) {
             // The set is complete, so without the journal it would be listed as in order; the
             // journal's presence alone hides it.
             t.WholeSet(u"Wtoku");
             WriteBytesTo(SetPathsFor(t.m_apps, u"Wtoku").journal, "0");
         },
         {}},
        {"a set being deleted, or renamed to another name (a journal of either is there)",
         [](SetListTest& t) {
             // Two complete sets, each with a different kind of journal, so an empty list proves
             // that either kind hides its set.
             t.WholeSet(u"Usuwany");
             WriteBytesTo(SetPathsFor(t.m_apps, u"Usuwany").deleteJournal, "1");
             t.WholeSet(u"Nowa");
             WriteBytesTo(SetPathsFor(t.m_apps, u"Nowa").renameJournal, "1 Stara");
         },
         {}},
        {"two sets and a stranger",
         [](SetListTest& t) {
             t.WholeSet(u"A");
             t.WholeSet(u"B", "Bolek");
             t.File(u"notatka.txt", "tekst");
         },
         {{u"A", u"Ala", u"3 z 32", u"w porządku"}, {u"B", u"Bolek", u"3 z 32", u"w porządku"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an emptied folder. The folder itself must be made again, since
        // listing one that does not exist is a failure and not an empty list.
        std::filesystem::remove_all(NativePath(m_apps));
        Folder(u"");
        WriteBytesTo(m_apps + u"Tonvaro.exe", "MZ");
        c.make(*this);
        const std::vector<Row> rows = Rows();
        EXPECT_EQ(rows, c.expected);
        // Exactly what the publication would replace as a set is listed.
        for (const Row& row : rows) {
            EXPECT_EQ(ExamineSet(m_system, SetPathsFor(m_apps, row.name)).state, SetOnDisk::Set)
                << testing::PrintToString(row.name);
        }
    }
}

// A link where a set's folder or a file inside it would be: the set is not
// listed, and nothing is read through the link.
TEST_F(SetListTest, ASetWithALinkIsNotListed) {
    // An ordinary set as the control: it must still be listed, so a listing that gave up at the
    // first link would fail too.
    WholeSet(u"Prawdziwy");
    // The links lead to a set's sounds outside the program's folder, so a
    // listing that looked through them would find whole sets. (Under Wine,
    // removing a temporary folder that holds a link to a folder inside it
    // never ends: the target stays outside.)
    TempFolder elsewhere;
    WriteBytesTo(elsewhere.Path() + u"\\a.wav", TinyWav("a"));
    WriteBytesTo(elsewhere.Path() + u"\\b.mp3", TinyMp3("b"));
    ASSERT_TRUE(MakeLink(m_apps + u"Dowiązany", elsewhere.Path()));
    File(u"Dowiązany.xml", Descriptor("", {{3, "Dowiązany\\a.wav"}}));
    // This set is complete by its descriptor, which does not mention "pod"; the link's presence in
    // the folder is enough to leave the set out.
    WholeSet(u"Wewnątrz");
    ASSERT_TRUE(MakeLink(m_apps + u"Wewnątrz\\pod", elsewhere.Path()));

    const std::vector<Row> expected = {{u"Prawdziwy", u"Ala", u"3 z 32", u"w porządku"}};
    EXPECT_EQ(Rows(), expected);
    // Runs only where a link to a file can be told from the file. The linked descriptor leads to a
    // valid one, yet only "Cel" itself may be added to the rows.
    if (LinksToFilesAreSeen()) {
        WholeSet(u"Cel");
        ASSERT_TRUE(MakeLink(m_apps + u"Plikowy.xml", m_apps + u"Cel.xml"));
        EXPECT_EQ(Rows(), (std::vector<Row>{{u"Cel", u"Ala", u"3 z 32", u"w porządku"},
                                            {u"Prawdziwy", u"Ala", u"3 z 32", u"w porządku"}}));
    }
}

TEST_F(SetListTest, TheDescriptorsLastWriteIsGiven) {
    WholeSet(u"Czas");
    // 400 days back, so that neither the moment of creation nor the moment of listing could give
    // the same date by chance.
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(NativePath(m_apps + u"Czas.xml"), when);
    std::vector<ListedSet> sets;
    ASSERT_TRUE(ListSets(m_system, m_apps, sets));
    ASSERT_EQ(sets.size(), 1u);
    // The same clock reading as a pack's entry gets for the file.
    const auto file = m_system.OpenInputFile(m_apps + u"Czas.xml");
    ASSERT_TRUE(file);
    DosTime expected;
    ASSERT_TRUE(m_system.InputFileModified(*file, expected));
    m_system.CloseInputFile(*file);
    EXPECT_EQ(sets[0].modified.date, expected.date);
    EXPECT_EQ(sets[0].modified.time, expected.time);
    // Guards against both sides being left at the default value, which the two comparisons above
    // would accept.
    EXPECT_NE(sets[0].modified.date, DosTime{}.date);
}

// Read in its two steps, the list holds the sets ListSets gives; a stop
// asked while a set is read ends the reading after that set.
TEST_F(SetListTest, TheTwoStepsListTheSameSetsAndStopBetweenSets) {
    WholeSet(u"Alfa");
    WholeSet(u"Beta");
    WholeSet(u"Gamma");
    std::vector<std::u16string> names;
    ASSERT_TRUE(FindSetNames(m_system, m_apps, names));
    ASSERT_EQ(names.size(), 3u);
    std::atomic<bool> stop{false};
    std::vector<ListedSet> sets;
    ReadListedSets(m_system, m_apps, names, sets, &stop);
    std::vector<ListedSet> whole;
    ASSERT_TRUE(ListSets(m_system, m_apps, whole));
    ASSERT_EQ(sets.size(), whole.size());
    // Compared index by index without sorting: both ways must also give the same order.
    for (size_t index = 0; index < sets.size(); ++index) {
        EXPECT_EQ(sets[index].name, whole[index].name);
        EXPECT_EQ(StateText(sets[index]), StateText(whole[index]));
    }

    FailingSystem files(m_system);
    files.afterRead = [&stop](const std::u16string&) { stop = true; };
    // The vector still holds the three sets of the first reading, so a size of one shows that old
    // entries are dropped as well as that reading stopped after the first name.
    ReadListedSets(files, m_apps, names, sets, &stop);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name, names[0]);
}

TEST_F(SetListTest, AFolderThatCannotBeListedIsAFailure) {
    // Starts with one entry, so the check for emptiness proves that a failed listing clears the
    // caller's old result.
    std::vector<ListedSet> sets(1);
    EXPECT_FALSE(ListSets(m_system, m_apps + u"brak\\", sets));
    EXPECT_TRUE(sets.empty());
}

TEST(SetListText, CountsTakeTheirPolishForms) {
    // For files that are no sounds, 4 and 22 take "pliki nie są", while 12 takes "plików nie
    // jest": the last digit decides except in the teens. Missing and unreadable files need just
    // two forms, one for 1 and one for more. The last row fixes the order of the parts and the
    // comma between them.
    const struct {
        int missing, notSounds, unreadable;
        bool damaged;
        std::u16string state;
    } cases[] = {
        {0, 0, 0, false, u"w porządku"},
        {1, 0, 0, false, u"brak 1 pliku"},
        {2, 0, 0, false, u"brak 2 plików"},
        {0, 1, 0, false, u"1 plik nie jest dźwiękiem"},
        {0, 4, 0, false, u"4 pliki nie są dźwiękami"},
        {0, 12, 0, false, u"12 plików nie jest dźwiękami"},
        {0, 22, 0, false, u"22 pliki nie są dźwiękami"},
        {0, 0, 1, false, u"1 pliku nie można odczytać"},
        {0, 0, 3, false, u"3 plików nie można odczytać"},
        {2, 2, 0, true, u"opis uszkodzony, brak 2 plików, 2 pliki nie są dźwiękami"},
    };
    for (const auto& c : cases) {
        ListedSet set;
        set.missingFiles = c.missing;
        set.notSounds = c.notSounds;
        set.unreadableFiles = c.unreadable;
        set.damaged = c.damaged;
        EXPECT_EQ(StateText(set), c.state);
    }
    ListedSet twelve;
    twelve.sounds = 12;
    EXPECT_EQ(SoundsText(twelve), u"12 z 32");
}

}  // namespace
