#include <windows.h>

#include <filesystem>
#include <map>

#include "platform/Win32OemCodePage.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/ZipTesting.h"
#include "tests/ui/MainDialogFixture.h"
#include "xml/Utf8.h"

namespace {

constexpr char16_t kSaveAndPack[] =
    u"Zestaw nie jest zapisany w folderze programu. Zapisać go teraz i spakować?";

class PackFromWindow : public MainDialogFixture {
protected:
    PackFromWindow() : m_packs(m_temp.Path() + u"\\Paczki ż\\") {
        std::filesystem::create_directories(NativePath(m_packs));
    }

    // A set generated through the window: two sounds, one with a Polish
    // letter and a space in its name, and a placeholder.
    void GenerateASet() {
        m_responder.messageBoxes.clear();
        const std::u16string sounds = m_temp.Path() + u"\\Muzyka\\";
        WriteBytesTo(sounds + u"start.wav", TinyWav("start"));
        WriteBytesTo(sounds + u"poczta ż.mp3", TinyMp3("poczta", 3, true));
        SetText(Item(IDC_SETNAME), u"Mój zestaw");
        SetCell(0, u"%error%");
        SetCell(3, sounds + u"start.wav");
        SetCell(29, sounds + u"poczta ż.mp3");
        Command(IDC_GENERATE);
        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
        m_responder.messageBoxes.clear();
    }

    // "Spakuj zestaw..." from the list's menu opened by the keyboard, with
    // no row selected.
    void PackByMenu() {
        m_responder.messageBoxes.clear();
        m_responder.fileDialogs.clear();
        // Under Wine the first popup menu of a window (and, seen here, the
        // first after a message box closed) can end on the first key posted
        // to it (a menu's Escape aside); one menu opened and left with Escape
        // just before lets the keys reach the menu as a user's do.
        SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));
        m_responder.menus.clear();
        m_responder.PlanMenuLastItem();
        SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));
    }

    std::u16string m_packs;
};

TEST_F(PackFromWindow, PacksTheGeneratedSetToThePathPicked) {
    GenerateASet();
    const std::u16string target = m_packs + u"Mój zestaw.zip";
    // While the dialog is open the window's commands are ignored: a
    // generation would ask whether to replace the set.
    PopupResponder::FileAnswer answer(target);
    answer.whileOpen = [this] { Command(IDC_GENERATE); };
    m_responder.PlanFileAnswer(answer);
    PackByMenu();

    ASSERT_FALSE(m_responder.menus.empty());
    const auto& items = m_responder.menus.back().items;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().id, static_cast<UINT>(IDM_PACK));
    EXPECT_EQ(items.back().text, u"S&pakuj zestaw...");
    EXPECT_TRUE(items.back().enabled);
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    ExpectOneMessageBox(u"Zestaw „Mój_zestaw” spakowano do pliku:\n" + target, u"Tonvaro", false);

    const Win32OemCodePage oem;
    const Extracted pack = ReadWholeZip(ReadBytes(target), oem);
    ASSERT_EQ(pack.problem, ZipProblem::None);
    std::map<std::u16string, std::string> files;
    for (const ExtractedEntry& entry : pack.entries) {
        files[entry.name] = entry.content;
    }
    const std::map<std::u16string, std::string> expected = {
        {u"Mój_zestaw.xml", ReadBytes(m_apps + u"Mój_zestaw.xml")},
        {u"Mój_zestaw/start.wav", TinyWav("start")},
        {u"Mój_zestaw/poczta ż.mp3", TinyMp3("poczta", 3, true)},
    };
    EXPECT_EQ(files, expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(NativePath(m_packs)),
                            std::filesystem::directory_iterator()),
              1);
}

// Without the window's set saved beside the program the user is asked
// first, "Tak" the default; "Nie" opens no dialog and writes nothing.
TEST_F(PackFromWindow, WithoutASavedSetAsksAndNieChangesNothing) {
    const struct {
        const char* what;
        bool generate;
    } cases[] = {{"a fresh window", false}, {"work changed after the set was saved", true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Reopen();
        if (test.generate) {
            GenerateASet();
            SetCell(5, u"%info%");
        }
        const FolderSnapshot before = SnapshotFolder(m_apps);
        m_responder.PlanMessageBoxAnswer(IDNO);
        PackByMenu();

        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
        EXPECT_EQ(m_responder.messageBoxes[0].text, kSaveAndPack);
        EXPECT_EQ(m_responder.messageBoxes[0].caption, u"Tonvaro");
        EXPECT_EQ(m_responder.messageBoxes[0].defaultButton, IDYES);
        EXPECT_TRUE(m_responder.fileDialogs.empty());
        EXPECT_TRUE(std::filesystem::is_empty(NativePath(m_packs)));
        EXPECT_EQ(SnapshotFolder(m_apps), before);
        EXPECT_EQ(Cell(5, 1), test.generate ? u"%info%" : u"");
    }
}

// A set opened from another folder is not the one beside the program:
// "Tak" to the question saves it there through "Generuj" and goes on to the
// pack's dialog; the pack holds what a pack made after "Generuj" by hand
// holds.
TEST_F(PackFromWindow, ASetOpenedFromElsewhereIsSavedAndPackedAfterTak) {
    GenerateASet();
    const std::u16string elsewhere = m_temp.Path() + u"\\Inny folder\\";
    std::filesystem::create_directories(NativePath(elsewhere));
    std::filesystem::rename(NativePath(m_apps + u"Mój_zestaw.xml"),
                            NativePath(elsewhere + u"Mój_zestaw.xml"));
    std::filesystem::rename(NativePath(m_apps + u"Mój_zestaw"),
                            NativePath(elsewhere + u"Mój_zestaw"));
    const std::u16string descriptor = elsewhere + u"Mój_zestaw.xml";
    const auto loadFromElsewhere = [&] {
        Reopen();
        const RECT author = ClientRect(Item(IDC_AUTHOR));
        DropAt({author.left + 3, author.top + 3}, {descriptor});
        m_responder.messageBoxes.clear();
    };
    const auto packed = [](const std::u16string& pack) {
        const Win32OemCodePage oem;
        const Extracted read = ReadWholeZip(ReadBytes(pack), oem);
        EXPECT_EQ(read.problem, ZipProblem::None);
        std::map<std::u16string, std::string> files;
        for (const ExtractedEntry& entry : read.entries) {
            files[entry.name] = entry.content;
        }
        return files;
    };

    loadFromElsewhere();
    const std::u16string asked = m_packs + u"po pytaniu.zip";
    m_responder.PlanMessageBoxAnswer(IDYES);
    m_responder.PlanFileAnswer(PopupResponder::FileAnswer(asked));
    PackByMenu();
    ASSERT_EQ(m_responder.messageBoxes.size(), 3u);
    EXPECT_EQ(m_responder.messageBoxes[0].text, kSaveAndPack);
    EXPECT_EQ(m_responder.messageBoxes[1].text, u"Poprawnie wygenerowano zestaw!");
    EXPECT_EQ(m_responder.messageBoxes[2].text,
              u"Zestaw „Mój_zestaw” spakowano do pliku:\n" + asked);
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(NativePath(m_apps + u"Mój_zestaw.xml")));

    // Opened from there again, it is still not the set beside the program,
    // though a set of its name is there now: the question comes again.
    loadFromElsewhere();
    m_responder.PlanMessageBoxAnswer(IDNO);
    PackByMenu();
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    EXPECT_EQ(m_responder.messageBoxes[0].text, kSaveAndPack);
    EXPECT_TRUE(m_responder.fileDialogs.empty());

    // By hand: "Generuj" (replacing the set the question saved), then
    // "Spakuj zestaw..." asks nothing.
    m_responder.PlanMessageBoxAnswer(IDYES);
    Command(IDC_GENERATE);
    m_responder.messageBoxes.clear();
    const std::u16string byHand = m_packs + u"ręcznie.zip";
    m_responder.PlanFileAnswer(PopupResponder::FileAnswer(byHand));
    PackByMenu();
    ExpectOneMessageBox(u"Zestaw „Mój_zestaw” spakowano do pliku:\n" + byHand, u"Tonvaro", false);

    const auto expected = packed(byHand);
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(packed(asked), expected);
}

TEST_F(PackFromWindow, CancellingTheDialogDoesNothing) {
    GenerateASet();
    m_responder.PlanFileAnswer(PopupResponder::FileAnswer(u""));
    PackByMenu();

    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(NativePath(m_packs)));
}

}  // namespace
