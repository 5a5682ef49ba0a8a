#include <windows.h>

#include <filesystem>
#include <map>

#include "platform/Win32OemCodePage.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/ZipTesting.h"
#include "tests/ui/MainDialogFixture.h"
#include "xml/Utf8.h"

namespace {

constexpr char16_t kSaveFirst[] =
    u"Najpierw zapisz zestaw przyciskiem „Generuj”, a potem go spakuj.";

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

// Without a saved set there is nothing to pack: the user is told to save it
// first, and no dialog opens.
TEST_F(PackFromWindow, WithoutASavedSetTellsToSaveFirstAndAsksNothing) {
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
        PackByMenu();

        ExpectOneMessageBox(kSaveFirst, u"Błąd", true);
        EXPECT_TRUE(m_responder.fileDialogs.empty());
        EXPECT_TRUE(std::filesystem::is_empty(NativePath(m_packs)));
    }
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
