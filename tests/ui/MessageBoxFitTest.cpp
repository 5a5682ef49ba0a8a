#include <string>

#include "tests/ui/MainDialogFixture.h"
#include "ui/DialogWindowOperations.h"

namespace {

constexpr char16_t kSkipped[] =
    u"Pominięto pliki, które nie są dźwiękami MP3 ani WAV albo nie zmieściły się na liście:";

RECT WorkArea(HWND window) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

std::string Place(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " to " +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

void ExpectInside(const RECT& box, const RECT& area) {
    EXPECT_TRUE(box.left >= area.left && box.top >= area.top && box.right <= area.right &&
                box.bottom <= area.bottom)
        << "box " << Place(box) << ", work area " << Place(area);
}

std::u16string WithoutLineBreaks(const std::u16string& text) {
    std::u16string joined;
    for (const char16_t c : text) {
        if (c != u'\n') {
            joined += c;
        }
    }
    return joined;
}

// A text file whose path is as long as Windows allows a file's path to be,
// of folders that each fit a line, so the box can show all of it.
class MessageBoxFit : public MainDialogFixture {
protected:
    MessageBoxFit() {
        m_path = m_temp.Path() + u"\\";
        const std::u16string folder = u"Dźwięki_powiadomień_komunikatora\\";
        const std::u16string name = u"notatka.txt";
        while (m_path.size() + folder.size() + name.size() + 1 <= 259) {
            m_path += folder;
        }
        m_path += std::u16string(259 - name.size() - 1 - m_path.size(), u'W') + u"\\" + name;
        WriteBytesTo(m_path, "x");
    }

    std::u16string m_path;
};

// Dropped on a row, the file is named in the message; the box stays on the
// screen and shows the whole path, broken into lines after its backslashes.
TEST_F(MessageBoxFit, ADroppedFileWithTheLongestPathIsNamedInsideTheScreen) {
    ASSERT_EQ(m_path.size(), 259u);
    DropOnRow(4, {m_path});
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    const auto& seen = m_responder.messageBoxes[0];
    ExpectInside(seen.place, WorkArea(Main()));
    const std::u16string heading = std::u16string(kSkipped) + u"\n";
    ASSERT_TRUE(seen.text.starts_with(heading));
    const std::u16string shownPath = seen.text.substr(heading.size());
    EXPECT_NE(shownPath, m_path);
    EXPECT_EQ(WithoutLineBreaks(shownPath), m_path);
    EXPECT_TRUE(seen.errorIcon);
}

// Every box and question of the program, its owner the window or nobody (at
// start), keeps a line with the longest path inside the screen: at its
// start, in the middle of a sentence and with no separator at all.
TEST_F(MessageBoxFit, EveryBoxAndQuestionStaysInsideTheScreen) {
    const std::u16string noSeparator(300, u'W');
    const std::u16string texts[] = {
        u"Nie udało się przenieść istniejącego zestawu (być może jego plik jest otwarty w "
        u"innym programie):\n" +
            m_path + u"\n\nZestaw nie został zapisany.",
        u"W folderze programu jest już plik lub folder „" + m_path +
            u"”, który nie jest zestawem dźwięków. Podaj inną nazwę.",
        u"Zestaw „" + noSeparator + u"” już istnieje w folderze programu. Zastąpić go?",
    };
    for (const HWND owner : {Main(), HWND{nullptr}}) {
        for (const std::u16string& text : texts) {
            m_responder.messageBoxes.clear();
            ShowMessageBox(owner, text, u"Błąd", MessageIcon::Error);
            m_responder.PlanMessageBoxAnswer(IDNO);
            EXPECT_FALSE(AskYesNo(owner, text, u"Tonvaro"));
            ASSERT_EQ(m_responder.messageBoxes.size(), 2u);
            for (const auto& seen : m_responder.messageBoxes) {
                ExpectInside(seen.place, WorkArea(Main()));
                EXPECT_NE(seen.text, text);
                EXPECT_EQ(seen.owner, owner);
            }
        }
    }
}

}  // namespace
