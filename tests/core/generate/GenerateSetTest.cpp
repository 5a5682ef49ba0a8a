/*
 * Runs GenerateSet against a temporary folder and a recording window, and checks the messages, the
 * descriptor byte for byte, the copied sounds and what is left on disk. A test fills m_window with
 * field texts and row values, calls Generate, then inspects the window and the folder;
 * FailingSystem wraps the ordinary test system where operations must be counted or made to fail.
 * The window keeps its messages between runs, so tests that generate repeatedly clear them in
 * between. The last two tests call the system operations directly, without generating a set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "catalogue/Catalogue.h"
#include "generate/GenerateSet.h"
#include "store/PublishSet.h"
#include "store/SoundFileNames.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/Links.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "tests/support/XmlReader.h"
#include "xml/Utf8.h"

namespace {

// Expects the sanitized name, not the typed one: a user who enters "!!!" is told about "___",
// since that is what was found on disk.
std::u16string NotASetMessage(const std::u16string& name) {
    return u"W folderze programu jest już plik lub folder „" + name +
           u"”, który nie jest zestawem dźwięków. Podaj inną nazwę.";
}

// A descriptor the set reader accepts, naming no sound file.
constexpr char kSetDescriptor[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<zykChimes author=\"\" description=\"\">\n"
    "\t<item type=\"message.error\" file=\"%error%\"/>\t\n"
    "</zykChimes>\n";

// Files written beside the program, by path relative to it.
using Planted = std::map<std::u16string, std::string>;

// Makes no folders itself and leaves that to WriteBytesTo: a path such as "___\\keep.wav" names a
// folder that does not exist yet in a fresh program folder.
void Plant(const std::u16string& apps, const Planted& files) {
    for (const auto& [path, bytes] : files) {
        WriteBytesTo(apps + u"\\" + path, bytes);
    }
}

std::u16string ReplaceQuestion(const std::u16string& name) {
    return u"Zestaw „" + name + u"” już istnieje w folderze programu. Zastąpić go?";
}

std::u16string ReservedNameMessage(const std::u16string& name) {
    return u"Nazwa „" + name + u"” jest zarezerwowana przez system Windows. Podaj inną nazwę.";
}

// What stands beside the program under a set's names before a generation:
// a file (its bytes "earlier set") and a folder holding keep.wav, each
// relative to the program folder; empty names stand for nothing.
constexpr char16_t kFolderMessage[] =
    u"Program nie mógł utworzyć katalogu docelowego (prawdopodobnie nie ma uprawnień). "
    u"Spróbuj przenieść aplikację do innego katalogu i uruchom ją ponownie.";
// Begins with a blank line because it is appended to the cause of a failure. A failed replacement
// of an existing set does not end with it; that message opens with a sentence saying the earlier
// set is unchanged.
constexpr char16_t kNotSaved[] = u"\n\nZestaw nie został zapisany.";

// The descriptor for 32 rows, built here by hand: values already escaped.
std::string ExpectedDescriptor(const std::string& author, const std::string& description,
                               const std::map<unsigned, std::string>& files) {
    // Starts with the UTF-8 byte order mark, which is part of the bytes compared.
    std::string document = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    document += "<zykChimes author=\"" + author + "\" description=\"" + description + "\">\n";
    // Each event gets an item even when no sound is chosen; its file attribute is then empty. The
    // tab after "/>" belongs to the expected format and must not be tidied away.
    for (unsigned i = 0; i < kEventCount; ++i) {
        const auto file = files.find(i);
        document += "\t<item type=\"" + ToUtf8(EventId(i)) + "\" file=\"" +
                    (file == files.end() ? "" : file->second) + "\"/>\t\n";
    }
    return document + "</zykChimes>\n";
}

// A program folder with the executable "maker.exe", a folder of sounds and a
// window of 32 empty rows.
class GenerateSetTest : public testing::Test {
protected:
    // The initializers read members set before them: m_apps and m_sounds need m_temp, and m_system
    // needs m_apps. C++ initializes in declaration order, so the order of the fields at the end of
    // the class matters.
    GenerateSetTest()
        : m_apps(m_temp.Path() + u"\\Apps\\"),
          m_sounds(m_temp.Path() + u"\\Muzyka\\"),
          m_system(m_apps + u"maker.exe") {
        // Only the program folder is made here. The sounds folder appears with the first call to
        // Sound.
        std::filesystem::create_directories(NativePath(m_apps));
        m_window.rows.assign(kEventCount, u"");
    }

    // Returns the full path, ready to be stored in a row. A relative part such as "one\\start.wav"
    // puts the file in a subfolder, which lets two sounds share a file name.
    std::u16string Sound(const std::u16string& relative, const std::string& bytes) {
        const std::u16string path = m_sounds + relative;
        WriteBytesTo(path, bytes);
        return path;
    }

    // Puts the name in the window as if typed and keeps the result for the Expect helpers. Rows
    // and other fields must be set before the call. A null system means m_system; GenerateSet may
    // overwrite the name field, so tests read the sanitized name from there afterwards.
    void Generate(const std::u16string& name, SystemOperations* system = nullptr) {
        m_window.fields[kSetNameField] = name;
        m_generated = GenerateSet(m_window, system ? *system : m_system);
    }

    void ExpectOneMessage(const std::u16string& text, const std::u16string& caption,
                          MessageIcon icon) {
        // Guards the reads of messages[0] below. A failed ASSERT leaves only this helper, and the
        // calling test carries on.
        ASSERT_EQ(m_window.messages.size(), 1u);
        EXPECT_EQ(m_window.messages[0].text, text);
        EXPECT_EQ(m_window.messages[0].caption, caption);
        EXPECT_EQ(m_window.messages[0].icon, icon);
        // Success is reported to the caller exactly when the user is told.
        EXPECT_EQ(m_generated, icon == MessageIcon::Information);
    }

    void ExpectSuccess() {
        ExpectOneMessage(u"Poprawnie wygenerowano zestaw!", u"Tonvaro", MessageIcon::Information);
    }

    // What a conforming reader makes of the descriptor: every value that went in.
    void ExpectReadsBack(const std::string& document, const std::string& author,
                         const std::string& description,
                         const std::map<unsigned, std::string>& files) {
        // Without an XML reader the check passes silently, so tests compare the descriptor's bytes
        // as well and do not rely on this alone.
        if (!HaveXmlReader()) {
            return;
        }
        // The reader resolves the escapes, so author, description and files are given here as
        // plain text: "R&B Studio", not "R&amp;B Studio".
        const ReadResult read = ReadXml(document);
        ASSERT_TRUE(read.wellFormed) << read.error;
        EXPECT_EQ(read.root.name, "zykChimes");
        ASSERT_EQ(read.root.attributes.size(), 2u);
        EXPECT_EQ(read.root.attributes[0], std::make_pair(std::string("author"), author));
        EXPECT_EQ(read.root.attributes[1], std::make_pair(std::string("description"), description));
        // Compared with the number of rows in the window rather than kEventCount, since the
        // descriptor has one item per row.
        ASSERT_EQ(read.root.children.size(), m_window.rows.size());
        for (unsigned i = 0; i < read.root.children.size(); ++i) {
            const ReadElement& item = read.root.children[i];
            EXPECT_EQ(item.name, "item");
            ASSERT_EQ(item.attributes.size(), 2u);
            EXPECT_EQ(item.attributes[0].second, ToUtf8(EventId(i)));
            const auto file = files.find(i);
            EXPECT_EQ(item.attributes[1].second, file == files.end() ? "" : file->second) << i;
        }
    }

    // Lists one level only, without descending into subfolders. The iterator throws if the folder
    // is missing, so a test that expects an empty result also shows that the folder exists.
    std::vector<std::u16string> FolderContents(const std::u16string& folder) {
        std::vector<std::u16string> names;
        for (const auto& entry : std::filesystem::directory_iterator(NativePath(folder))) {
            names.push_back(entry.path().filename().u16string());
        }
        // Directory iteration has no guaranteed order; sorting lets tests compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first so that it is built before the paths that use it and destroyed after all the
    // other members.
    TempFolder m_temp;
    std::u16string m_apps;
    std::u16string m_sounds;
    TestSystem m_system;
    RecordingWindow m_window;
    bool m_generated = false;
};

// The space and the exclamation mark each become an underscore while the letter ó stays, so "Mój
// zestaw!" turns into "Mój_zestaw_". That one name is used for the folder, the descriptor and the
// paths inside it.
TEST_F(GenerateSetTest, WorkedExampleMatchesTheGoldenFile) {
    m_window.fields[kAuthorField] = u"R&B Studio";
    m_window.rows[0] = u"%error%";
    m_window.rows[3] = Sound(u"start.wav", TinyWav("start"));

    Generate(u"Mój zestaw!");

    ExpectSuccess();
    EXPECT_EQ(m_window.fields[kSetNameField], u"Mój_zestaw_");
    EXPECT_EQ(ReadBytes(m_apps + u"Mój_zestaw_\\start.wav"), TinyWav("start"));
    const std::string descriptor = ReadBytes(m_apps + u"Mój_zestaw_.xml");
    EXPECT_EQ(descriptor, TestDataFile("worked-example.xml"));
    ExpectReadsBack(descriptor, "R&B Studio", "",
                    {{0, "%error%"}, {3, "M\xC3\xB3j_zestaw_\\start.wav"}});
    // The exact listing also shows that the staging folder and staging descriptor are gone after a
    // success.
    EXPECT_EQ(FolderContents(m_apps),
              (std::vector<std::u16string>{u"Mój_zestaw_", u"Mój_zestaw_.xml"}));
}

// A literal tab or line break in an attribute value would be read back as a space, so they must be
// written as &#9;, &#13; and &#10;. The apostrophe needs no escape between double quotes, and text
// that already looks escaped is escaped again: "&amp;" becomes "&amp;amp;".
TEST_F(GenerateSetTest, EveryUserTextReadsBackExactly) {
    const std::u16string author = u"A <b> & \"c\" it's\ttab\r\nline &amp;";
    const std::u16string description = u"Zażółć gęślą jaźń \U0001F3B5 中文";
    m_window.fields[kAuthorField] = author;
    m_window.fields[kDescriptionField] = description;
    m_window.rows[5] = u"%beep%";

    Generate(u"set");

    ExpectSuccess();
    const std::string descriptor = ReadBytes(m_apps + u"set.xml");
    EXPECT_EQ(descriptor, ExpectedDescriptor(
                              "A &lt;b&gt; &amp; &quot;c&quot; it's&#9;tab&#13;&#10;line &amp;amp;",
                              ToUtf8(description), {{5, "%beep%"}}));
    ExpectReadsBack(descriptor, ToUtf8(author), ToUtf8(description), {{5, "%beep%"}});
    // Placeholders and empty rows copy nothing.
    EXPECT_TRUE(FolderContents(m_apps + u"set").empty());
}

TEST_F(GenerateSetTest, EmptyNameIsRefusedAndNothingChanges) {
    Generate(u"");
    ExpectOneMessage(u"Musisz podać nazwę folderu docelowego!", u"Błąd", MessageIcon::Error);
    // The refusal comes before the sanitized name is written back, so the field is not touched at
    // all.
    EXPECT_EQ(m_window.setFieldCalls, 0);
    EXPECT_TRUE(FolderContents(m_apps).empty());
}

// Each case gets its own program folder, and the name "!!!" is sanitized to "___", the name under
// which the files are planted.
TEST_F(GenerateSetTest, WhatIsNotASetIsNamedAndNothingIsWritten) {
    // Only a descriptor the reader accepts, with a plain folder or none, is a
    // set; whatever else stands under the sanitized name is the user's.
    const struct {
        const char* what;
        Planted files;
    } cases[] = {
        {"the user's folder without a descriptor", {{u"___\\ważne.txt", "mine"}}},
        {"an unrelated descriptor", {{u"___.xml", "<?xml version=\"1.0\"?>\n<config/>\n"}}},
        {"a folder and a descriptor the reader refuses",
         {{u"___\\keep.wav", "old"}, {u"___.xml", "earlier set"}}},
        {"a file where the folder goes", {{u"___", "earlier set"}}},
        {"a file where the folder goes, beside a set's descriptor",
         {{u"___", "earlier set"}, {u"___.xml", kSetDescriptor}}},
        {"a folder where the descriptor goes", {{u"___.xml\\keep.wav", "old"}}},
        {"a set's folder and a folder where the descriptor goes",
         {{u"___\\keep.wav", "old"}, {u"___.xml\\keep.wav", "old"}}},
    };
    // A valid sound in a row makes sure that the refusal comes from what stands on disk and not
    // from a bad source.
    m_window.rows[0] = Sound(u"a.wav", TinyWav("new"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder apps;
        TestSystem real(apps.Path() + u"\\maker.exe");
        FailingSystem system(real);
        Plant(apps.Path(), c.files);
        // Taken after planting and before generating, so that any file added, lost or changed by
        // the run makes the comparison below fail.
        const FolderSnapshot snapshot = SnapshotFolder(apps.Path());
        m_window.messages.clear();
        m_window.questions.clear();
        // Would accept a replacement if the question were asked by mistake, so the run could not
        // pass merely because the user declined.
        m_window.answer = true;

        Generate(u"!!!", &system);

        ExpectOneMessage(NotASetMessage(u"___"), u"Błąd", MessageIcon::Error);
        EXPECT_TRUE(m_window.questions.empty());
        EXPECT_EQ(m_window.fields[kSetNameField], u"___");
        EXPECT_EQ(SnapshotFolder(apps.Path()), snapshot);
        // The counters catch what the snapshot cannot: files that were copied or moved and then
        // put back or removed before the end.
        EXPECT_EQ(system.copies, 0);
        EXPECT_EQ(system.renames, 0);
        EXPECT_TRUE(system.flushed.empty());
    }
}

// Declining counts as not generated, yet brings no message: the user has just made the choice and
// needs no report of it.
TEST_F(GenerateSetTest, ExistingSetIsOfferedForReplacingAndNoLeavesItAlone) {
    // A descriptor the reader accepts, with its folder or without it.
    const struct {
        const char* what;
        Planted files;
    } cases[] = {
        {"descriptor without folder", {{u"___.xml", kSetDescriptor}}},
        {"folder and descriptor", {{u"___.xml", kSetDescriptor}, {u"___\\keep.wav", "old"}}},
    };
    m_window.rows[0] = Sound(u"a.wav", TinyWav("new"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder apps;
        TestSystem real(apps.Path() + u"\\maker.exe");
        FailingSystem system(real);
        Plant(apps.Path(), c.files);
        const FolderSnapshot before = SnapshotFolder(apps.Path());
        m_window.messages.clear();
        m_window.questions.clear();
        m_window.answer = false;

        Generate(u"!!!", &system);

        ASSERT_EQ(m_window.questions.size(), 1u);
        EXPECT_EQ(m_window.questions[0].text, ReplaceQuestion(u"___"));
        EXPECT_EQ(m_window.questions[0].caption, u"Tonvaro");
        EXPECT_TRUE(m_window.messages.empty());
        EXPECT_FALSE(m_generated);
        // The sanitized name is put in the field before the question, so it stays there after a
        // "no".
        EXPECT_EQ(m_window.fields[kSetNameField], u"___");
        EXPECT_EQ(SnapshotFolder(apps.Path()), before);
        // No sound may be copied before the user has agreed, not even to staging.
        EXPECT_EQ(system.copies, 0);
        EXPECT_EQ(system.renames, 0);
    }
}

// The executable's own folder does not exist, so the set's folder cannot be made inside it. The
// program must report this and not create the missing parent, which the last check covers.
TEST_F(GenerateSetTest, FolderThatCannotBeMadeIsReported) {
    TestSystem missingProgramFolder(m_temp.Path() + u"\\gone\\maker.exe");
    Generate(u"Mój zestaw", &missingProgramFolder);
    ExpectOneMessage(kFolderMessage + std::u16string(kNotSaved), u"Błąd", MessageIcon::Error);
    EXPECT_EQ(m_window.fields[kSetNameField], u"Mój_zestaw");
    EXPECT_FALSE(Exists(m_temp.Path() + u"\\gone"));
}

TEST_F(GenerateSetTest, DeviceNamesAreRefusedBeforeAnythingIsWritten) {
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    // Letter case does not matter, so "nul" and "Aux" are refused like "CON". The last name ends
    // in a superscript one, which Windows also counts as a digit in COM and LPT device names.
    for (const char16_t* name : {u"CON", u"nul", u"Aux", u"prn", u"COM1", u"lpt9", u"COM\u00B9"}) {
        m_window.messages.clear();
        Generate(name);
        ExpectOneMessage(ReservedNameMessage(name), u"Błąd", MessageIcon::Error);
        // These names hold nothing to sanitize, so the field keeps them exactly as typed,
        // including their letter case.
        EXPECT_EQ(m_window.fields[kSetNameField], name);
    }
    EXPECT_TRUE(FolderContents(m_apps).empty());
}

TEST_F(GenerateSetTest, NoRowsGiveAOneLineRoot) {
    // Other tests always have 32 rows. With none, the root has no children and is closed in its
    // own tag instead of by a separate end tag.
    m_window.rows.clear();
    m_window.fields[kAuthorField] = u"a";
    Generate(u"empty");
    ExpectSuccess();
    EXPECT_EQ(ReadBytes(m_apps + u"empty.xml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<zykChimes author=\"a\" description=\"\"/>\n");
}

// Names are taken in row order and compared without regard to case. START.WAV meets start.wav and
// becomes START_2.WAV, so the sound really called start_2.wav finds that name taken and becomes
// start_2_2.wav. A name without an extension is a different name: "start" is free for row 3, and
// row 5 gets "start_2".
TEST_F(GenerateSetTest, SameFileNameFromDifferentFoldersKeepsBothSounds) {
    m_window.rows[1] = Sound(u"one\\start.wav", TinyWav("first"));
    m_window.rows[2] = Sound(u"two\\START.WAV", TinyWav("second"));
    m_window.rows[3] = Sound(u"three\\start", TinyWav("no extension"));
    m_window.rows[4] = Sound(u"four\\start_2.wav", TinyWav("really named start_2"));
    m_window.rows[5] = Sound(u"five\\start", TinyMp3("no extension again"));
    m_window.rows[6] = Sound(u"six\\a.b.wav", TinyWav("two dots"));
    // The number goes before the last dot only, giving a.b_2.wav and not a_2.b.wav.
    m_window.rows[7] = Sound(u"seven\\a.b.wav", TinyWav("two dots again"));

    Generate(u"dup");

    ExpectSuccess();
    const std::map<unsigned, std::string> files = {{1, "dup\\start.wav"}, {2, "dup\\START_2.WAV"},
                                                   {3, "dup\\start"},     {4, "dup\\start_2_2.wav"},
                                                   {5, "dup\\start_2"},   {6, "dup\\a.b.wav"},
                                                   {7, "dup\\a.b_2.wav"}};
    const std::string descriptor = ReadBytes(m_apps + u"dup.xml");
    EXPECT_EQ(descriptor, ExpectedDescriptor("", "", files));
    ExpectReadsBack(descriptor, "", "", files);
    const std::u16string set = m_apps + u"dup\\";
    EXPECT_EQ(ReadBytes(set + u"start.wav"), TinyWav("first"));
    EXPECT_EQ(ReadBytes(set + u"START_2.WAV"), TinyWav("second"));
    EXPECT_EQ(ReadBytes(set + u"start"), TinyWav("no extension"));
    EXPECT_EQ(ReadBytes(set + u"start_2_2.wav"), TinyWav("really named start_2"));
    EXPECT_EQ(ReadBytes(set + u"start_2"), TinyMp3("no extension again"));
    EXPECT_EQ(ReadBytes(set + u"a.b.wav"), TinyWav("two dots"));
    EXPECT_EQ(ReadBytes(set + u"a.b_2.wav"), TinyWav("two dots again"));
    EXPECT_EQ(FolderContents(set).size(), 7u);
}

// Three rows point at one file, one of them in other letter case. All three must name the single
// copy, spelled as in the first row that used it.
TEST_F(GenerateSetTest, SameSourceIsCopiedOnceAndNamedAlike) {
    const std::u16string source = Sound(u"ding.mp3", TinyMp3("ding"));
    m_window.rows[0] = source;
    m_window.rows[9] = m_sounds + u"DING.MP3";  // the same file, as Windows compares paths
    m_window.rows[30] = source;
    // With no failure set, the wrapper passes calls on and serves only to count them.
    FailingSystem counting(m_system);

    Generate(u"once", &counting);

    ExpectSuccess();
    EXPECT_EQ(counting.copies, 1);
    const std::map<unsigned, std::string> files = {
        {0, "once\\ding.mp3"}, {9, "once\\ding.mp3"}, {30, "once\\ding.mp3"}};
    EXPECT_EQ(ReadBytes(m_apps + u"once.xml"), ExpectedDescriptor("", "", files));
    EXPECT_EQ(FolderContents(m_apps + u"once"), std::vector<std::u16string>{u"ding.mp3"});
}

// Both missing files are listed in one message, in row order, so the user can correct them
// together. The good sound between them is not mentioned and must not be left behind in the
// program folder.
TEST_F(GenerateSetTest, FailedCopiesAreReportedAndNothingIsWritten) {
    m_window.rows[0] = m_sounds + u"missing.wav";
    m_window.rows[1] = Sound(u"ok.wav", TinyWav("ok"));
    m_window.rows[2] = m_sounds + u"also missing.mp3";

    Generate(u"partial");

    ExpectOneMessage(u"Nie udało się skopiować plików:\n" + m_sounds + u"missing.wav\n" + m_sounds +
                         u"also missing.mp3" + kNotSaved,
                     u"Błąd", MessageIcon::Error);
    EXPECT_TRUE(FolderContents(m_apps).empty());
}

TEST_F(GenerateSetTest, DescriptorThatCannotBeCreatedIsReportedAfterTheCopies) {
    // A sound there when checked whose copy fails (a missing one stops the
    // save before any copy).
    m_window.rows[0] = Sound(u"missing.wav", TinyWav("gone while copied"));
    m_window.rows[1] = Sound(u"ok.wav", TinyWav("ok"));
    FailingSystem failing(m_system);
    // Copies are made to fail by source path, so row 1 still copies normally and must be cleaned
    // up afterwards.
    failing.failingCopies = {m_window.rows[0]};
    // A failed copy does not end the run at once: the descriptor is still attempted, and the
    // single message gives both causes, separated by a blank line.
    failing.failCreate = true;

    Generate(u"blocked", &failing);

    ExpectOneMessage(u"Nie udało się skopiować plików:\n" + m_sounds +
                         u"missing.wav\n\nNie udało się zapisać pliku opisu zestawu:\n" + m_apps +
                         u"blocked.xml" + kNotSaved,
                     u"Błąd", MessageIcon::Error);
    EXPECT_TRUE(FolderContents(m_apps).empty());
}

// A source that is missing, unreadable or no sound stops "Generuj" before the
// question about an existing set, with what a failed copy says, and nothing
// changes.
TEST_F(GenerateSetTest, SourcesAreJudgedBeforeTheReplaceQuestion) {
    // Row 0 stays valid throughout. It first builds the set "Stary" and later shows that one bad
    // source among good ones is enough to stop the save.
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    m_window.answer = true;
    Generate(u"Stary");
    // Fatal, because each case below needs this set to exist.
    ASSERT_TRUE(m_generated);
    const std::string oldDescriptor = ReadBytes(m_apps + u"Stary.xml");
    const struct {
        const char* what;
        std::u16string value;
        std::u16string cause;
    } cases[] = {
        {"a missing file", m_sounds + u"brak.wav",
         u"Nie udało się skopiować plików:\n" + m_sounds + u"brak.wav"},
        {"a folder", m_sounds, u"Te pliki nie są dźwiękami MP3 ani WAV:\n" + m_sounds},
        {"not a sound", Sound(u"tekst.wav", "just text"),
         u"Te pliki nie są dźwiękami MP3 ani WAV:\n" + m_sounds + u"tekst.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Also drops the success message left by the first run, which would otherwise make the
        // count of one fail.
        m_window.messages.clear();
        m_window.questions.clear();
        m_window.rows[1] = c.value;

        Generate(u"Stary");

        EXPECT_FALSE(m_generated);
        EXPECT_TRUE(m_window.questions.empty());
        const std::u16string replaceFailed =
            u"Nie udało się zastąpić zestawu „Stary”. Poprzedni zestaw pozostał bez zmian.\n\n";
        // The two kinds of cause are framed differently. Files that are not sounds are followed by
        // the usual "not saved" ending, while a missing file is introduced by the sentence about
        // the failed replacement.
        const bool notSound = c.cause.starts_with(u"Te pliki");
        ExpectOneMessage(notSound ? c.cause + kNotSaved : replaceFailed + c.cause, u"Błąd",
                         MessageIcon::Error);
        EXPECT_EQ(ReadBytes(m_apps + u"Stary.xml"), oldDescriptor);
        EXPECT_EQ(FolderContents(m_apps + u"Stary"), std::vector<std::u16string>{u"a.wav"});
        // Two entries, the folder and its descriptor, mean that no staging files remain.
        EXPECT_EQ(FolderContents(m_apps).size(), 2u);
    }
}

// A write that fails and a close that fails are tested apart, because data may be accepted by the
// write and still be lost at the close. Both lead to the same message, which names the final path
// of the descriptor and not the staging one.
TEST_F(GenerateSetTest, IncompleteDescriptorWritesAreReported) {
    const struct {
        bool failWrites;
        bool failClose;
    } cases[] = {{true, false}, {false, true}};
    int n = 0;
    for (const auto& c : cases) {
        FailingSystem failing(m_system);
        failing.failWrites = c.failWrites;
        failing.failClose = c.failClose;
        m_window.messages.clear();
        // Gives each case its own name, short0 and short1, so that neither run can meet files from
        // the other.
        const std::u16string name = u"short" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
        Generate(name, &failing);
        ExpectOneMessage(
            u"Nie udało się zapisać pliku opisu zestawu:\n" + m_apps + name + u".xml" + kNotSaved,
            u"Błąd", MessageIcon::Error);
        // Half a descriptor is not left for the plug-in to read, nor anywhere.
        EXPECT_FALSE(Exists(m_apps + name + u".xml"));
        // Exactly one removal, of the staging name: the descriptor is built under that name and
        // had not yet been given its final one.
        EXPECT_EQ(failing.removed,
                  std::vector<std::u16string>{SetPathsFor(m_apps, name).stagingDescriptor});
        EXPECT_TRUE(FolderContents(m_apps).empty());
    }
}

TEST_F(GenerateSetTest, DestinationTheVolumeHoldsAlreadyGetsTheNextNumber) {
    // Names we keep apart that the volume folds together: the second sound
    // finds its own name and its first numbered name taken; the third finds
    // its own name taken by then. The copies go to the set while it is built.
    m_window.rows[0] = Sound(u"one\\a.wav", TinyWav("first"));
    m_window.rows[1] = Sound(u"two\\b.wav", TinyWav("second"));
    m_window.rows[2] = Sound(u"two\\b_2.wav", TinyWav("own name b_2"));
    FailingSystem folding(m_system);
    // Taken from SetPathsFor rather than spelled out, so the test follows the staging name the
    // program uses.
    const std::u16string building = SetPathsFor(m_apps, u"fold").stagingFolder;
    // b.wav and its first alternative b_2.wav are refused, so row 1 ends at b_3.wav. Row 2 starts
    // from its own name b_2.wav, is refused as well and ends at b_2_2.wav.
    folding.takenDestinations = {building + u"\\b.wav", building + u"\\b_2.wav"};

    Generate(u"fold", &folding);

    ExpectSuccess();
    // The descriptor must carry the names the copies finally got, under the set's final folder,
    // although the copying was done in staging.
    const std::map<unsigned, std::string> files = {
        {0, "fold\\a.wav"}, {1, "fold\\b_3.wav"}, {2, "fold\\b_2_2.wav"}};
    EXPECT_EQ(ReadBytes(m_apps + u"fold.xml"), ExpectedDescriptor("", "", files));
    EXPECT_EQ(ReadBytes(m_apps + u"fold\\a.wav"), TinyWav("first"));
    EXPECT_EQ(ReadBytes(m_apps + u"fold\\b_3.wav"), TinyWav("second"));
    EXPECT_EQ(ReadBytes(m_apps + u"fold\\b_2_2.wav"), TinyWav("own name b_2"));
    EXPECT_EQ(FolderContents(m_apps + u"fold").size(), 3u);
}

TEST_F(GenerateSetTest, DestinationThatStaysTakenIsReportedAsAFailedCopy) {
    const std::u16string source = Sound(u"c.wav", TinyWav("c"));
    m_window.rows[0] = source;
    FailingSystem folding(m_system);
    const std::u16string building = SetPathsFor(m_apps, u"full").stagingFolder;
    folding.takenDestinations.push_back(building + u"\\c.wav");
    // Blocks the 100 numbered names c_2.wav to c_101.wav in addition to c.wav itself.
    for (int number = 2; number <= 101; ++number) {
        folding.takenDestinations.push_back(building + u"\\" + NumberedFileName(u"c.wav", number));
    }

    Generate(u"full", &folding);

    ExpectOneMessage(u"Nie udało się skopiować plików:\n" + source + kNotSaved, u"Błąd",
                     MessageIcon::Error);
    // One try for the plain name and 100 for the numbered ones, after which the program gives up.
    // The count includes refused attempts, and a changed limit has to be matched by the loop
    // above.
    EXPECT_EQ(folding.copies, 101);
    EXPECT_TRUE(FolderContents(m_apps).empty());
}

// The source exists and its destination is free, so only the result of the copy call tells of the
// failure.
TEST_F(GenerateSetTest, CopyFailureTheFileSystemCannotShowIsReported) {
    const std::u16string source = Sound(u"x.wav", TinyWav("x"));
    m_window.rows[0] = source;
    FailingSystem failing(m_system);
    failing.failingCopies.push_back(source);
    Generate(u"copyfail", &failing);
    ExpectOneMessage(u"Nie udało się skopiować plików:\n" + source + kNotSaved, u"Błąd",
                     MessageIcon::Error);
    EXPECT_TRUE(FolderContents(m_apps).empty());
}

// Leaves m_window.answer alone and so depends on the recording window answering "no" by default.
TEST_F(GenerateSetTest, SecondRunWithTheSameNameAsksAndNoKeepsTheExistingSet) {
    m_window.rows[0] = Sound(u"a.wav", TinyWav("a"));
    Generate(u"twice");
    const std::string first = ReadBytes(m_apps + u"twice.xml");
    m_window.messages.clear();
    // Same file name but other bytes, so an overwritten a.wav would show in the comparison below.
    m_window.rows[0] = Sound(u"other\\a.wav", TinyWav("another a"));

    Generate(u"twice");

    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].text, ReplaceQuestion(u"twice"));
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_FALSE(m_generated);
    EXPECT_EQ(ReadBytes(m_apps + u"twice.xml"), first);
    EXPECT_EQ(ReadBytes(m_apps + u"twice\\a.wav"), TinyWav("a"));
    EXPECT_EQ(FolderContents(m_apps + u"twice"), std::vector<std::u16string>{u"a.wav"});
    EXPECT_EQ(FolderContents(m_apps), (std::vector<std::u16string>{u"twice", u"twice.xml"}));
}

// The real copy and create of this platform never replace a file.
TEST_F(GenerateSetTest, SystemNeverReplacesAFile) {
    // Plain text is enough here: CopySoundFile copies bytes and does not judge whether they are a
    // sound.
    const std::u16string source = Sound(u"src.wav", "source");
    const std::u16string existing = m_apps + u"there.wav";
    WriteBytesTo(existing, "keep me");

    EXPECT_EQ(m_system.CopySoundFile(source, existing), CopyResult::DestinationExists);
    // A copy that fails for its source leaves the destination as it was.
    EXPECT_EQ(m_system.CopySoundFile(m_sounds + u"missing.wav", existing), CopyResult::Failed);
    EXPECT_EQ(ReadBytes(existing), "keep me");
    // Creating a file over an existing one gives an empty optional, and the check after it shows
    // that the old contents were not cut off on the way.
    EXPECT_FALSE(m_system.CreateOutputFile(existing).has_value());
    EXPECT_EQ(ReadBytes(existing), "keep me");

    // A copy that fails leaves nothing behind where nothing was.
    EXPECT_EQ(m_system.CopySoundFile(m_sounds + u"missing.wav", m_apps + u"new.wav"),
              CopyResult::Failed);
    EXPECT_FALSE(Exists(m_apps + u"new.wav"));
    EXPECT_EQ(m_system.CopySoundFile(source, m_apps + u"new.wav"), CopyResult::Copied);
    EXPECT_EQ(ReadBytes(m_apps + u"new.wav"), "source");
}

// The real flush and read of a staged copy on this platform: the first bytes
// and the size of a plain file; a link (never looked through), a folder or
// nothing gives nothing.
TEST_F(GenerateSetTest, FlushAndReadStartReadsOnlyAPlainFile) {
    WriteBytesTo(m_apps + u"long.wav", "0123456789");
    WriteBytesTo(m_apps + u"empty.wav", "");
    const std::u16string elsewhere = m_sounds + u"elsewhere.wav";
    WriteBytesTo(elsewhere, "RIFF of someone else's");
    // Where a link to a file is the file itself to the program, only the
    // link to a folder can be told.
    ASSERT_TRUE(MakeLink(m_apps + u"link.wav", LinksToFilesAreSeen() ? elsewhere : m_sounds));
    std::filesystem::create_directories(NativePath(m_apps + u"folder.wav"));
    const struct {
        const char16_t* name;
        // An upper limit on the bytes returned, not on the size reported: asking for 4 of 10 bytes
        // gives "0123" and size 10, while asking for 64 gives all ten.
        std::size_t count;
        FileRead read;
        std::string bytes;
        std::uint64_t size;
    } cases[] = {
        {u"long.wav", 4, FileRead::Read, "0123", 10},
        {u"long.wav", 64, FileRead::Read, "0123456789", 10},
        {u"empty.wav", 64, FileRead::Read, "", 0},
        {u"link.wav", 64, FileRead::Failed, "", 0},
        {u"folder.wav", 64, FileRead::Failed, "", 0},
        {u"missing.wav", 64, FileRead::Failed, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        // Starts non-empty so that a read which appended to the old text, or a failure which left
        // it in place, would be noticed.
        std::string bytes = "left from before";
        std::uint64_t size = 99;
        EXPECT_EQ(m_system.FlushAndReadStart(m_apps + c.name, c.count, bytes, size), c.read);
        EXPECT_EQ(bytes, c.bytes);
        // The size has a meaning only after a successful read; on failure no value is required of
        // it.
        if (c.read == FileRead::Read) {
            EXPECT_EQ(size, c.size);
        }
    }
    // Neither the file outside the program folder nor the one that was read may be changed by the
    // flush.
    EXPECT_EQ(ReadBytes(elsewhere), "RIFF of someone else's");
    EXPECT_EQ(ReadBytes(m_apps + u"long.wav"), "0123456789");
}

}  // namespace
