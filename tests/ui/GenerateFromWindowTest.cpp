#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"

namespace {

using GenerateFromWindow = MainDialogFixture;

// A set's descriptor, as an earlier "Generuj" left it: no sounds.
constexpr char kEarlierSet[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<zykChimes author=\"\" description=\"an earlier set\"/>\n";

TEST_F(GenerateFromWindow, WorkedExampleWritesTheSetBesideTheProgram) {
    const std::u16string start = m_temp.Path() + u"\\Muzyka\\start.wav";
    WriteBytesTo(start, TinyWav("start"));
    SetText(Item(IDC_SETNAME), u"Mój zestaw!");
    SetText(Item(IDC_AUTHOR), u"R&B Studio");

    SelectRow(0);
    SetSource(3);
    Command(IDC_ASSIGN);
    SelectRow(3);
    SetSource(0);
    m_responder.PlanFileAnswer({start, nullptr});
    Command(IDC_ASSIGN);
    Command(IDC_GENERATE);

    ExpectOneMessageBox(u"Poprawnie wygenerowano zestaw!", u"Tonvaro", false);
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"Mój_zestaw_");
    EXPECT_EQ(ReadBytes(m_apps + u"Mój_zestaw_.xml"), TestDataFile("worked-example.xml"));
    EXPECT_EQ(ReadBytes(m_apps + u"Mój_zestaw_\\start.wav"), TinyWav("start"));
    // The rows show the set as saved: the sound is the set's own copy, as
    // after loading the set, so the next save never needs the source again.
    EXPECT_EQ(Cell(3, 1), m_apps + u"Mój_zestaw_\\start.wav");
    EXPECT_EQ(Cell(0, 1), u"%error%");
    std::filesystem::remove(NativePath(start));
    m_responder.messageBoxes.clear();
    m_responder.PlanMessageBoxAnswer(IDYES);
    Command(IDC_GENERATE);
    ASSERT_EQ(m_responder.messageBoxes.size(), 2u);
    EXPECT_EQ(m_responder.messageBoxes[1].text, u"Poprawnie wygenerowano zestaw!");
    EXPECT_EQ(ReadBytes(m_apps + u"Mój_zestaw_.xml"), TestDataFile("worked-example.xml"));
    EXPECT_EQ(ReadBytes(m_apps + u"Mój_zestaw_\\start.wav"), TinyWav("start"));
    // Nothing is unsaved: closing asks nothing.
    m_responder.messageBoxes.clear();
    SendMessageW(Main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

TEST_F(GenerateFromWindow, RefusalsShowTheirMessage) {
    const struct {
        std::u16string name;
        std::u16string shown;
        std::u16string message;
    } cases[] = {
        {u"", u"", u"Musisz podać nazwę folderu docelowego!"},
        {u"con", u"con", u"Nazwa „con” jest zarezerwowana przez system Windows. Podaj inną nazwę."},
        // The longest name the program folder allows, with everything a
        // replace needs beside it, is shorter than this.
        {std::u16string(240, u'z'), std::u16string(240, u'z'),
         u"Nazwa zestawu jest za długa dla folderu programu. Podaj krótszą nazwę."},
    };
    for (const auto& c : cases) {
        m_responder.messageBoxes.clear();
        SetText(Item(IDC_SETNAME), c.name);
        Command(IDC_GENERATE);
        ExpectOneMessageBox(c.message, u"Błąd", true);
        EXPECT_EQ(WindowText(Item(IDC_SETNAME)), c.shown);
    }
    EXPECT_TRUE(std::filesystem::is_empty(NativePath(m_apps)));
}

TEST_F(GenerateFromWindow, FailuresAreReportedNeverAsSuccess) {
    const std::u16string gone = m_temp.Path() + u"\\gone.wav";
    const std::u16string kept = m_temp.Path() + u"\\kept.wav";
    WriteBytesTo(gone, TinyWav("gone"));
    WriteBytesTo(kept, TinyWav("kept"));
    SelectRow(1);
    m_responder.PlanFileAnswer({gone, nullptr});
    Command(IDC_ASSIGN);
    SelectRow(2);
    m_responder.PlanFileAnswer({kept, nullptr});
    Command(IDC_ASSIGN);
    // Its copy fails (a file missing before the copy stops "Generuj" before
    // anything is copied), and so does the descriptor.
    m_files.failingCopies = {gone};
    m_files.failCreate = true;

    SetText(Item(IDC_SETNAME), u"Zestaw");
    Command(IDC_GENERATE);

    ExpectOneMessageBox(u"Nie udało się skopiować plików:\n" + gone +
                            u"\n\nNie udało się zapisać pliku opisu zestawu:\n" + m_apps +
                            u"Zestaw.xml\n\nZestaw nie został zapisany.",
                        u"Błąd", true);
    EXPECT_EQ(Cell(2, 1), kept);
    // Nothing of the set is left, not even the sound that was copied.
    EXPECT_TRUE(std::filesystem::is_empty(NativePath(m_apps)));
}

TEST_F(GenerateFromWindow, ExistingSetIsNamedWithTheSanitizedName) {
    WriteBytesTo(m_apps + u"Mój_zestaw_.xml", kEarlierSet);
    SetText(Item(IDC_SETNAME), u"Mój zestaw!");
    m_responder.PlanMessageBoxAnswer(IDNO);
    Command(IDC_GENERATE);
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    const auto& box = m_responder.messageBoxes[0];
    EXPECT_EQ(box.text, u"Zestaw „Mój_zestaw_” już istnieje w folderze programu. Zastąpić go?");
    EXPECT_EQ(box.caption, u"Tonvaro");
    EXPECT_TRUE(box.warningIcon);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(box.defaultButton, IDNO);
    EXPECT_EQ(box.owner, Main());
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"Mój_zestaw_");
    EXPECT_EQ(ReadBytes(m_apps + u"Mój_zestaw_.xml"), kEarlierSet);
    EXPECT_FALSE(Exists(m_apps + u"Mój_zestaw_"));
}

// A source gone since it was assigned stops "Generuj" before the question
// about the existing set: one box, the failure, and the old set as it was.
TEST_F(GenerateFromWindow, AMissingSourceIsToldBeforeTheReplaceQuestion) {
    const std::u16string sound = m_temp.Path() + u"\\dzwonek.wav";
    WriteBytesTo(sound, TinyWav("dzwonek"));
    SelectRow(1);
    m_responder.PlanFileAnswer({sound, nullptr});
    Command(IDC_ASSIGN);
    SetText(Item(IDC_SETNAME), u"Zestaw");
    Command(IDC_GENERATE);
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    m_responder.messageBoxes.clear();
    const std::string oldDescriptor = ReadBytes(m_apps + u"Zestaw.xml");
    const std::u16string gone = m_temp.Path() + u"\\gone.wav";
    WriteBytesTo(gone, TinyWav("gone"));
    SelectRow(2);
    m_responder.PlanFileAnswer({gone, nullptr});
    Command(IDC_ASSIGN);
    std::filesystem::remove(NativePath(gone));

    Command(IDC_GENERATE);

    ExpectOneMessageBox(
        u"Nie udało się zastąpić zestawu „Zestaw”. Poprzedni zestaw pozostał bez "
        u"zmian.\n\nNie udało się skopiować plików:\n" +
            gone,
        u"Błąd", true);
    EXPECT_EQ(ReadBytes(m_apps + u"Zestaw.xml"), oldDescriptor);
}

}  // namespace
