#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <filesystem>

#include "catalogue/Catalogue.h"
#include "tests/support/DescriptorHead.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/ZipTesting.h"
#include "tests/ui/MainDialogFixture.h"
#include "text/DecimalText.h"
#include "xml/Utf8.h"
#include "xml/Utf8Decode.h"

namespace {

constexpr char16_t kReplaceQuestion[] =
    u"Wczytanie zestawu zastąpi przypisania i pola, które nie zostały zapisane w zestawie. "
    u"Kontynuować?";
constexpr char16_t kSaveAsUtf8[] =
    u"\nOtwórz plik w Notatniku i zapisz go ponownie, wybierając kodowanie „UTF-8”.";

// A descriptor as Notepad saves it as "Unicode": UTF-16 little-endian with a
// mark, CR LF line ends, the declaration kept as it was.
std::string AsNotepadUnicode(const std::string& utf8) {
    std::u16string units;
    FromUtf8Strict(utf8.substr(utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0), units);
    std::string bytes = "\xFF\xFE";
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'\n' && (i == 0 || units[i - 1] != u'\r')) {
            bytes += std::string("\r\0", 2);
        }
        bytes += static_cast<char>(units[i] & 0xFF);
        bytes += static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

// Everything the user sees of a set in the window.
struct Shown {
    std::u16string name, author, description;
    std::vector<std::u16string> rows;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << testing::PrintToString(shown.name) << " " << testing::PrintToString(shown.author) << " "
         << testing::PrintToString(shown.description) << " " << testing::PrintToString(shown.rows);
}

class LoadFromWindow : public MainDialogFixture {
protected:
    Shown Now() const {
        Shown shown{WindowText(Item(IDC_SETNAME)),
                    WindowText(Item(IDC_AUTHOR)),
                    WindowText(Item(IDC_DESCRIPTION)),
                    {}};
        for (int row = 0; row < 32; ++row) {
            shown.rows.push_back(Cell(row, 1));
        }
        return shown;
    }

    // A set generated through the window: two sounds, two placeholders,
    // author and description with characters that need escaping.
    std::u16string GenerateASet() {
        const std::u16string sounds = m_temp.Path() + u"\\Muzyka\\";
        WriteBytesTo(sounds + u"start.wav", TinyWav("start"));
        WriteBytesTo(sounds + u"poczta ż.mp3", TinyMp3("poczta", 3, true));
        SetText(Item(IDC_SETNAME), u"Mój zestaw");
        SetText(Item(IDC_AUTHOR), u"R&B \"Studio\"");
        SetText(Item(IDC_DESCRIPTION), u"<opis> z\ttabulatorem");
        SetCell(0, u"%error%");
        SetCell(3, sounds + u"start.wav");
        SetCell(29, sounds + u"poczta ż.mp3");
        SetCell(30, u"%info%");
        Command(IDC_GENERATE);
        EXPECT_EQ(m_responder.messageBoxes.size(), 1u);
        m_responder.messageBoxes.clear();
        return m_apps + u"Mój_zestaw.xml";
    }

public:
    // Loads through the menu: "Wczytaj zestaw..." and the file dialog.
    void LoadByMenu(const std::u16string& path) {
        m_responder.messageBoxes.clear();
        m_responder.PlanFileAnswer({path, nullptr});
        Choose(5, L'w');
    }

    void LoadByDrop(const std::u16string& path) {
        const RECT author = ClientRect(Item(IDC_AUTHOR));
        DropAt({author.left + 3, author.top + 3}, {path});  // anywhere will do
    }

protected:
    // Closing asks only when something is unsaved; an unplanned question is
    // answered with its default, "Nie".
    bool AsksBeforeClosing() {
        m_responder.messageBoxes.clear();
        SendMessageW(Main(), WM_CLOSE, 0, 0);
        return !m_responder.messageBoxes.empty();
    }
};

TEST_F(LoadFromWindow, AGeneratedSetComesBackByMenuAndByDropAndGeneratesAlike) {
    const std::u16string descriptor = GenerateASet();
    const std::string firstBytes = ReadBytes(descriptor);
    Shown expected = Now();
    // Sounds come back as the copies in the set's folder.
    expected.rows[3] = m_apps + u"Mój_zestaw\\start.wav";
    expected.rows[29] = m_apps + u"Mój_zestaw\\poczta ż.mp3";

    const struct {
        const char* how;
        void (LoadFromWindow::*load)(const std::u16string&);
        const char16_t* newName;
    } ways[] = {{"menu", &LoadFromWindow::LoadByMenu, u"Nowy"},
                {"drop", &LoadFromWindow::LoadByDrop, u"Inny"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Reopen();
        (this->*way.load)(descriptor);

        EXPECT_TRUE(m_responder.messageBoxes.empty());  // a clean load says nothing
        EXPECT_EQ(Now(), expected);
        EXPECT_FALSE(AsksBeforeClosing());

        // Under a new name the set is the same apart from its name.
        SetText(Item(IDC_SETNAME), way.newName);
        Command(IDC_GENERATE);
        ExpectOneMessageBox(u"Poprawnie wygenerowano zestaw!", u"Tonvaro", false);
        std::string again = firstBytes;
        const std::string oldFolder = "M\xC3\xB3j_zestaw\\";
        for (size_t at = again.find(oldFolder); at != std::string::npos;
             at = again.find(oldFolder, at)) {
            again.replace(at, oldFolder.size(), ToUtf8(way.newName) + "\\");
        }
        EXPECT_EQ(ReadBytes(m_apps + way.newName + u".xml"), again);
        EXPECT_EQ(ReadBytes(m_apps + way.newName + u"\\poczta ż.mp3"), TinyMp3("poczta", 3, true));
    }
}

TEST_F(LoadFromWindow, ASetSavedByNotepadAsUnicodeComesBackAsTheSame) {
    const std::u16string descriptor = GenerateASet();
    Reopen();
    LoadByDrop(descriptor);
    const Shown expected = Now();
    ASSERT_EQ(expected.name, u"Mój_zestaw");
    const std::u16string unicode = m_apps + u"Mój_zestaw unicode.xml";
    WriteBytesTo(unicode, AsNotepadUnicode(ReadBytes(descriptor)));
    Reopen();
    LoadByMenu(unicode);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    Shown shown = Now();
    EXPECT_EQ(shown.name, u"Mój_zestaw unicode");
    shown.name = expected.name;
    EXPECT_EQ(shown, expected);
}

TEST_F(LoadFromWindow, UnsavedWorkIsAskedAboutAndNieKeepsIt) {
    const std::u16string descriptor = GenerateASet();
    Reopen();
    SetCell(7, u"%beep%");
    const Shown before = Now();
    for (const int answer : {IDNO, IDYES}) {
        m_responder.PlanMessageBoxAnswer(answer);
        LoadByDrop(descriptor);
        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
        const auto& box = m_responder.messageBoxes[0];
        EXPECT_EQ(box.text, kReplaceQuestion);
        EXPECT_EQ(box.caption, u"Tonvaro");
        EXPECT_TRUE(box.warningIcon);
        EXPECT_EQ(box.defaultButton, IDNO);
        if (answer == IDNO) {
            EXPECT_EQ(Now(), before);
        } else {
            EXPECT_EQ(Now().name, u"Mój_zestaw");
            EXPECT_EQ(Now().rows[7], u"");
        }
    }
    // Through the menu the file is picked first, and the question comes
    // only when one was picked.
    SetCell(7, u"%beep%");
    const Shown unsaved = Now();
    m_responder.messageBoxes.clear();
    m_responder.PlanFileAnswer({u"", nullptr});  // cancel
    Choose(5, L'w');
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    m_responder.PlanFileAnswer({descriptor, nullptr});
    m_responder.PlanMessageBoxAnswer(IDNO);
    Choose(5, L'w');
    EXPECT_EQ(m_responder.fileDialogs.size(), 2u);
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    EXPECT_EQ(m_responder.messageBoxes[0].text, kReplaceQuestion);
    EXPECT_EQ(Now(), unsaved);
    EXPECT_EQ(m_responder.PlannedLeft(), 0u);
}

// "Nowy zestaw" asks what a load asks when work is unsaved, and then leaves
// the window as a fresh start shows it: nothing in it, nothing selected, the
// first source chosen, nothing unsaved.
TEST_F(LoadFromWindow, NowyZestawEmptiesTheWindowAfterTheLoadsQuestion) {
    const std::u16string descriptor = GenerateASet();
    Reopen();
    const Shown fresh = Now();
    ASSERT_EQ(fresh.rows.size(), 32u);

    // A loaded set is saved work: no question.
    LoadByDrop(descriptor);
    ASSERT_NE(Now(), fresh);
    SetSource(3);
    m_responder.messageBoxes.clear();
    Choose(3, L'n');
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    EXPECT_EQ(Now(), fresh);
    EXPECT_EQ(SendMessageW(Item(IDC_SOURCE), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    EXPECT_FALSE(AsksBeforeClosing());

    // Unsaved work: "Nie" keeps it, "Tak" drops it.
    SetText(Item(IDC_AUTHOR), u"ktoś");
    SetCell(9, u"%beep%");
    const Shown unsaved = Now();
    for (const int answer : {IDNO, IDYES}) {
        m_responder.messageBoxes.clear();
        m_responder.PlanMessageBoxAnswer(answer);
        // Under Wine the first popup menu after a message box can end on the
        // first key posted to it: one opened and left with Escape comes first.
        SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));
        Choose(9, L'n');
        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
        EXPECT_EQ(m_responder.messageBoxes[0].text, kReplaceQuestion);
        EXPECT_EQ(m_responder.messageBoxes[0].defaultButton, IDNO);
        EXPECT_EQ(Now(), answer == IDNO ? unsaved : fresh);
    }
    EXPECT_FALSE(AsksBeforeClosing());
}

TEST_F(LoadFromWindow, BadDescriptorsLeaveTheWindowAsItWas) {
    const struct {
        const char* name;
        std::string bytes;
        std::u16string reason;
    } cases[] = {
        {"not XML", "zwykły tekst", u"błąd składni w wierszu 1"},
        {"truncated",
         std::string(kDescriptorHead) + "<zykChimes author=\"a\">\n\t<item type=\"misc.al",
         u"błąd składni w wierszu 3"},
        {"wrong root", std::string(kDescriptorHead) + "<inny/>\n",
         u"element główny w wierszu 2 nie jest elementem „zykChimes”"},
        {"document type", std::string(kDescriptorHead) + "<!DOCTYPE zykChimes>\n<zykChimes/>\n",
         u"niedozwolona deklaracja typu dokumentu (DOCTYPE) w wierszu 2"},
        {"invalid UTF-8", std::string(kDescriptorHead) + "<zykChimes author=\"\xFF\"/>\n",
         u"nieprawidłowy zapis UTF-8 w wierszu 2" + std::u16string(kSaveAsUtf8)},
        {"UTF-16 without a mark", std::string("<\0z\0y\0k\0C\0h\0i\0m\0e\0s\0/\0>\0", 24),
         u"bajt zerowy w wierszu 1: plik nie jest zapisany w UTF-8 (może w UTF-16 bez znacznika "
         u"BOM)" +
             std::u16string(kSaveAsUtf8)},
        {"unpaired surrogate",
         std::string("\xFF\xFE<\0z\0y\0k\0C\0h\0i\0m\0e\0s\0/\0>\0\n\0\x3C\xD8", 30),
         u"nieprawidłowy zapis UTF-16 w wierszu 2 (surogat bez pary)"},
        {"2 MB", std::string(kDescriptorHead) + "<zykChimes/>" + std::string(2 * 1024 * 1024, '\n'),
         u"plik jest większy niż 1 MB"},
    };
    SetText(Item(IDC_AUTHOR), u"moja praca");
    SetCell(2, u"%warning%");
    const Shown before = Now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = m_temp.Path() + u"\\zły zestaw.xml";
        WriteBytesTo(path, c.bytes);
        m_responder.PlanMessageBoxAnswer(IDYES);  // replace the work
        m_responder.PlanMessageBoxAnswer(IDOK);
        LoadByDrop(path);
        ASSERT_EQ(m_responder.messageBoxes.size(), 2u);
        EXPECT_EQ(m_responder.messageBoxes[1].text,
                  u"Nie udało się wczytać zestawu:\n" + path + u"\n" + c.reason);
        EXPECT_EQ(m_responder.messageBoxes[1].caption, u"Błąd");
        EXPECT_TRUE(m_responder.messageBoxes[1].errorIcon);
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(LoadFromWindow, WhatNeedsAttentionIsSummedUpAfterLoading) {
    // From another folder: relative paths are the descriptor's own; one
    // sound is missing; two entries are unknown or repeated.
    const std::u16string other = m_temp.Path() + u"\\Pobrane\\";
    WriteBytesTo(other + u"Cudzy\\jest.wav", TinyWav("x"));
    const std::u16string path = other + u"Cudzy.xml";
    WriteBytesTo(path, std::string(kDescriptorHead) +
                           "<zykChimes author=\"Ktoś\" description=\"\">\n"
                           "\t<item type=\"misc.newMail\" file=\"Cudzy\\jest.wav\"/>\n"
                           "\t<item type=\"misc.alert\" file=\"Cudzy\\brak.wav\"/>\n"
                           "\t<item type=\"misc.alert\" file=\"%beep%\"/>\n"
                           "\t<item type=\"nowe.zdarzenie\" file=\"%info%\"/>\n"
                           "</zykChimes>\n");
    LoadByDrop(path);
    ExpectOneMessageBox(u"Zestaw został wczytany.\n\nTych plików dźwiękowych nie ma na dysku:\n" +
                            other +
                            u"Cudzy\\brak.wav\n\nPominięte wpisy (nieznane lub powtórzone):\n"
                            u"„misc.alert” (powtórzony)\n„nowe.zdarzenie”",
                        u"Tonvaro", false);
    const Shown shown = Now();
    EXPECT_EQ(shown.name, u"Cudzy");
    EXPECT_EQ(shown.author, u"Ktoś");
    EXPECT_EQ(shown.rows[29], other + u"Cudzy\\jest.wav");
    EXPECT_EQ(shown.rows[30], other + u"Cudzy\\brak.wav");
    EXPECT_EQ(std::count(shown.rows.begin(), shown.rows.end(), u""), 30);
}

TEST_F(LoadFromWindow, ThousandsOfSkippedEntriesMakeAShortMessage) {
    // Every event once, then each again, then unknown ones, one of them
    // holding a line break and a direction override.
    std::string items;
    for (unsigned i = 0; i < kEventCount; ++i) {
        items += "<item type=\"" + ToUtf8(EventId(i)) + "\" file=\"%beep%\"/>\n";
    }
    for (unsigned i = 0; i < 3; ++i) {
        items += "<item type=\"" + ToUtf8(EventId(i)) + "\" file=\"%info%\"/>\n";
    }
    items += "<item type=\"nowe&#10;Zestaw&#x202E;\"/>\n<dzwiek/>\n";
    for (int i = 0; i < 5000; ++i) {
        items += "<item type=\"obce." + std::to_string(i) + "\"/>\n";
    }
    const std::u16string path = m_temp.Path() + u"\\Pobrane\\Wielki.xml";
    WriteBytesTo(path, std::string(kDescriptorHead) + "<zykChimes author=\"\" description=\"\">\n" +
                           items + "</zykChimes>\n");
    LoadByDrop(path);
    std::u16string expected =
        u"Zestaw został wczytany.\n\nPominięte wpisy (nieznane lub powtórzone):";
    for (unsigned i = 0; i < 3; ++i) {
        expected += u"\n„" + EventId(i) + u"” (powtórzony)";
    }
    expected += u"\n„nowe\uFFFDZestaw\uFFFD”\nelement „dzwiek”";
    for (int i = 0; i < 14; ++i) {
        expected += u"\n„obce." + DecimalText(i) + u"”";
    }
    expected += u"\nPozostałe pominięte wpisy: 4986";
    ExpectOneMessageBox(expected, u"Tonvaro", false);
    EXPECT_EQ(Cell(31, 1), u"%beep%");
}

TEST_F(LoadFromWindow, ADescriptorAmongOtherFilesIsSkippedAndNamed) {
    const std::u16string descriptor = GenerateASet();
    Reopen();
    const std::u16string sound = m_temp.Path() + u"\\Muzyka\\start.wav";
    DropOnRow(1, {sound, descriptor});
    EXPECT_EQ(Cell(1, 1), sound);
    ExpectOneMessageBox(
        u"Pominięto pliki, które nie są dźwiękami MP3 ani WAV albo nie zmieściły "
        u"się na liście:\n" +
            descriptor,
        u"Błąd", true);
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"");
}

TEST_F(LoadFromWindow, TheMenusDialogOffersSetsAndStartsBesideTheProgram) {
    // The classic dialog shows its folder and type; the modern one is checked
    // by what it returns.
    s_version = {true, 5, 1};
    const std::u16string descriptor = GenerateASet();
    Reopen();
    std::u16string folderShown;
    PopupResponder::FileAnswer answer;
    answer.path = descriptor;
    answer.inspect = [&](HWND dialog) {
        wchar_t folder[MAX_PATH] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        folderShown = reinterpret_cast<const char16_t*>(folder);
    };
    m_responder.PlanFileAnswer(answer);
    Choose(5, L'w');
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"Mój_zestaw");
    EXPECT_EQ(folderShown + u"\\", m_apps);
}

}  // namespace

namespace {

// The two ways a file is opened from the window.
const struct {
    const char* how;
    void (LoadFromWindow::*load)(const std::u16string&);
} kLoadWays[] = {{"menu", &LoadFromWindow::LoadByMenu}, {"drop", &LoadFromWindow::LoadByDrop}};

// After a load, by the menu or by a drop, the focus is on the list at the
// first row the set fills.
TEST_F(LoadFromWindow, AfterALoadTheFocusIsOnTheListAtTheFirstFilledRow) {
    SetText(Item(IDC_SETNAME), u"Fokus");
    SetCell(7, u"%info%");
    SetCell(12, u"%error%");
    Command(IDC_GENERATE);
    m_responder.messageBoxes.clear();
    const std::u16string descriptor = m_apps + u"Fokus.xml";
    for (const auto& way : kLoadWays) {
        SCOPED_TRACE(way.how);
        Reopen();
        SetFocus(Item(IDC_AUTHOR));
        (this->*way.load)(descriptor);
        EXPECT_EQ(Cell(7, 1), u"%info%");
        EXPECT_EQ(GetFocus(), List());
        EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 7);
    }
}

}  // namespace

namespace {

constexpr char16_t kPackFailed[] = u"Nie udało się zainstalować zestawu z pliku:\n";

// A friend's pack: a set "Dzwonki" of one sound, and a read-me that is not
// part of it.
std::u16string MakePack(const std::u16string& path) {
    const std::string descriptor =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<zykChimes author=\"Ala\" description=\"Na start\">\n"
        "<item type=\"message.info\" file=\"Dzwonki\\a.wav\"/>\n"
        "<item type=\"message.error\" file=\"%beep%\"/>\n</zykChimes>\n";
    WriteBytesTo(path, BuildZip({StoredEntry("Dzwonki.xml", descriptor),
                                 DeflatedEntry("Dzwonki/a.wav", TinyWav("dzwonek")),
                                 StoredEntry("czytaj.txt", "Przeczytaj mnie")})
                           .bytes);
    return path;
}

// A pack picked in "Wczytaj zestaw..." or dropped installs its set beside
// the program, and the window shows it as a load of that set does: the
// second time over the set installed the first time, after the question.
TEST_F(LoadFromWindow, APackInstallsByMenuAndByDropAndTheWindowShowsTheInstalledSet) {
    const std::u16string pack = MakePack(m_temp.Path() + u"\\Pobrane\\Dzwonki od Ali.zip");
    Shown expected;
    expected.name = u"Dzwonki";
    expected.author = u"Ala";
    expected.description = u"Na start";
    expected.rows.assign(32, u"");
    expected.rows[2] = m_apps + u"Dzwonki\\a.wav";
    expected.rows[0] = u"%beep%";
    for (const auto& way : kLoadWays) {
        SCOPED_TRACE(way.how);
        Reopen();
        m_responder.messageBoxes.clear();
        const bool replacing = way.load == &LoadFromWindow::LoadByDrop;
        if (replacing) {
            m_responder.PlanMessageBoxAnswer(IDYES);
        }
        (this->*way.load)(pack);
        ASSERT_EQ(m_responder.messageBoxes.size(), replacing ? 2u : 1u);
        if (replacing) {
            EXPECT_EQ(m_responder.messageBoxes[0].text,
                      u"Zestaw „Dzwonki” już istnieje w folderze programu. Zastąpić go?");
            m_responder.messageBoxes.erase(m_responder.messageBoxes.begin());
        }
        ExpectOneMessageBox(
            u"Zainstalowano zestaw „Dzwonki”.\n\nPominięto pliki z paczki, które "
            u"nie należą do zestawu:\nczytaj.txt",
            u"Tonvaro", false);
        EXPECT_EQ(Now(), expected);
        EXPECT_EQ(ReadBytes(m_apps + u"Dzwonki\\a.wav"), TinyWav("dzwonek"));
        EXPECT_FALSE(std::filesystem::exists(NativePath(m_apps + u"czytaj.txt")));
        EXPECT_FALSE(AsksBeforeClosing());
    }
}

// A refused pack, and a pack dropped on unsaved work with "Nie" to the
// question, change neither the window nor the program folder.
TEST_F(LoadFromWindow, ARefusedPackOrNieLeavesTheWindowAndTheFolderAsTheyWere) {
    SetText(Item(IDC_SETNAME), u"Moja praca");
    SetCell(7, u"%beep%");
    const Shown before = Now();
    const std::u16string hostile = m_temp.Path() + u"\\obca.zip";
    WriteBytesTo(
        hostile,
        BuildZip({StoredEntry("S.xml", "<zykChimes/>"), StoredEntry("../winmm.dll", "MZ")}).bytes);
    const std::u16string pack = MakePack(m_temp.Path() + u"\\Dzwonki.zip");

    m_responder.PlanMessageBoxAnswer(IDYES);
    LoadByDrop(hostile);
    ASSERT_EQ(m_responder.messageBoxes.size(), 2u);  // the question, then why not
    EXPECT_EQ(m_responder.messageBoxes[1].text.rfind(kPackFailed + hostile + u"\n\n", 0), 0u);
    EXPECT_TRUE(m_responder.messageBoxes[1].errorIcon);
    EXPECT_EQ(Now(), before);

    m_responder.messageBoxes.clear();
    m_responder.PlanMessageBoxAnswer(IDNO);
    LoadByDrop(pack);
    EXPECT_EQ(m_responder.messageBoxes.size(), 1u);
    EXPECT_EQ(Now(), before);
    EXPECT_FALSE(std::filesystem::exists(NativePath(m_apps + u"Dzwonki.xml")));
    EXPECT_FALSE(std::filesystem::exists(NativePath(m_apps + u"winmm.dll")));
    EXPECT_FALSE(std::filesystem::exists(NativePath(m_temp.Path() + u"\\winmm.dll")));
}

}  // namespace
