/*
 * Works the assign and clear commands of the main window through MainDialogFixture and reads the
 * outcome back from the list's cells. A test selects a row, plans what the responder is to answer,
 * issues the command and then checks the cell and the dialogs and boxes recorded. The answer has
 * to be planned before the command, since the file dialog opens and closes while the command runs.
 * The reported Windows version in s_version decides between the modern and the classic file
 * dialog, and FilePicking repeats its tests for several versions.
 */
#include "catalogue/Catalogue.h"
#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"
#include "ui/SoundFilePicker.h"

namespace {

using Commands = MainDialogFixture;
using FileDialogKind = PopupResponder::FileDialogKind;

constexpr char16_t kAssignWithoutRow[] =
    u"Musisz zaznaczyć na liście element do którego chcesz przypisać plik!";
constexpr char16_t kClearWithoutRow[] =
    u"Musisz zaznaczyć na liście element w którym chcesz usunąć plik!";

TEST_F(Commands, WithoutASelectedRowBothCommandsExplainAndChangeNothing) {
    const struct {
        int command;
        const char16_t* message;
    } cases[] = {{IDC_ASSIGN, kAssignWithoutRow}, {IDC_CLEAR, kClearWithoutRow}};
    for (const auto& c : cases) {
        // Both commands share one window and one responder, so the first command's box must go
        // before the second is counted.
        m_responder.messageBoxes.clear();
        Command(c.command);
        ExpectOneMessageBox(c.message, u"Błąd", true);
    }
    // The missing row is noticed before a file is asked for: the user gets no dialog whose answer
    // would have nowhere to go.
    EXPECT_TRUE(m_responder.fileDialogs.empty());
    for (int row = 0; row < 32; ++row) {
        EXPECT_EQ(Cell(row, 1), u"");
    }
}

TEST_F(Commands, PlaceholdersAreAssignedWithoutADialog) {
    const std::u16string placeholders[] = {u"%beep%", u"%warning%", u"%error%", u"%info%"};
    // Each placeholder goes to a row of its own, so no assignment hides another: position 2 puts
    // placeholders[1], %warning%, in row 10. Row 0 is never selected and must stay empty.
    for (int position = 1; position <= 4; ++position) {
        SelectRow(position * 5);
        SetSource(position);
        Command(IDC_ASSIGN);
        EXPECT_EQ(Cell(position * 5, 1), placeholders[position - 1]);
    }
    EXPECT_TRUE(m_responder.fileDialogs.empty());
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    EXPECT_EQ(Cell(0, 1), u"");
}

struct PickCase {
    const char* name;
    WindowsVersion version;
    FileDialogKind dialog;
};

class FilePicking : public MainDialogFixture, public testing::WithParamInterface<PickCase> {};

TEST_P(FilePicking, PickedFileReplacesTheOldValueAndCancelKeepsIt) {
    // Has to be set before the command, which chooses its dialog by it.
    s_version = GetParam().version;
    const std::u16string first = m_temp.Path() + u"\\Muzyka\\dzwięk pierwszy.wav";
    const std::u16string second = m_temp.Path() + u"\\Muzyka\\żółw.mp3";
    // The files must really exist, because the dialog itself refuses a name that is no file.
    WriteBytesTo(first, TinyWav("1"));
    WriteBytesTo(second, TinyMp3("2"));
    // No source is chosen here, so the window's initial one stands, and that one asks for a file.
    SelectRow(29);

    // The dialog says which event the sound is for.
    std::u16string title;
    // inspect runs while the dialog is open and writes to title by reference, so title has to live
    // until the command returns.
    PopupResponder::FileAnswer withTitle(first);
    withTitle.inspect = [&title](HWND dialog) { title = WindowText(dialog); };
    m_responder.PlanFileAnswer(withTitle);
    Command(IDC_ASSIGN);
    EXPECT_EQ(Cell(29, 1), first);
    EXPECT_EQ(title, u"Wybierz dźwięk: " + EventLabel(29));

    m_responder.PlanFileAnswer({second, nullptr});
    Command(IDC_ASSIGN);
    EXPECT_EQ(Cell(29, 1), second);

    m_responder.PlanFileAnswer({u"", nullptr});  // cancel
    Command(IDC_ASSIGN);
    EXPECT_EQ(Cell(29, 1), second);

    EXPECT_EQ(m_responder.fileDialogs, std::vector<FileDialogKind>(3, GetParam().dialog));
    // Each planned answer was used up, so all three commands did open a dialog, the cancelled one
    // too.
    EXPECT_EQ(m_responder.PlannedLeft(), 0u);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

// The versions given from 6.1 up get the modern dialog, 5.1 and 4.10 the classic one. A version
// that could not be found out counts as old and gets the classic dialog.
INSTANTIATE_TEST_SUITE_P(
    Versions, FilePicking,
    // Windows 8.1 and later report their true versions to a program whose
    // manifest names them.
    testing::Values(PickCase{"Windows7", {true, 6, 1}, FileDialogKind::Modern},
                    PickCase{"Windows81", {true, 6, 3}, FileDialogKind::Modern},
                    PickCase{"Windows10", {true, 10, 0}, FileDialogKind::Modern},
                    PickCase{"WindowsXP", {true, 5, 1}, FileDialogKind::Classic},
                    PickCase{"Windows98", {true, 4, 10}, FileDialogKind::Classic},
                    PickCase{"VersionUnknown", {false, 0, 0}, FileDialogKind::Classic}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST_P(FilePicking, ATypedNameThatIsNoFileIsRefusedByTheDialog) {
    s_version = GetParam().version;
    // An earlier value in the row makes it visible that the refusal leaves the cell alone.
    SetCell(29, u"%beep%");
    SelectRow(29);
    PopupResponder::FileAnswer missing;
    missing.path = m_temp.Path() + u"\\Muzyka\\nie ma takiego.wav";
    // After the refusal the dialog is still waiting; without this cancel the command would not
    // return.
    missing.cancelIfStillOpen = true;
    m_responder.PlanFileAnswer(missing);

    Command(IDC_ASSIGN);

    EXPECT_EQ(Cell(29, 1), u"%beep%");
    ASSERT_EQ(m_responder.fileDialogs.size(), 1u);
    // The dialog said so itself, in a box of its own, and stayed open.
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    // The owner tells whose box it is: the program's own messages belong to the main window, this
    // one to the file dialog.
    EXPECT_NE(m_responder.messageBoxes[0].owner, Main());
    EXPECT_NE(m_responder.messageBoxes[0].owner, nullptr);
}

TEST(ShellPickerOptions, AddOnlyFileSystemFilesToWhatTheDialogHad) {
    const struct {
        FILEOPENDIALOGOPTIONS had;
    } cases[] = {{0}, {FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR}};
    // Kept and added bits are checked apart. Starting from 0 the result is the added bits alone;
    // starting from three set flags, those must survive and the same bits be added.
    for (const auto& c : cases) {
        const FILEOPENDIALOGOPTIONS set = ShellPickerOptions(c.had);
        EXPECT_EQ(set & c.had, c.had);
        EXPECT_EQ(set & ~c.had, FILEOPENDIALOGOPTIONS{FOS_OVERWRITEPROMPT | FOS_STRICTFILETYPES |
                                                      FOS_FORCEFILESYSTEM});
    }
}

TEST_F(Commands, ClassicDialogLibraryStaysLoadedAfterItsDialogCloses) {
    // Its shell threads may still run its code after the dialog has closed.
    const bool loadedBefore = GetModuleHandleW(L"comdlg32.dll") != nullptr;
    s_version = {true, 5, 1};
    SelectRow(1);
    // Cancelling is enough here, as the library is needed as soon as the dialog opens.
    m_responder.PlanFileAnswer({u"", nullptr});
    Command(IDC_ASSIGN);
    ASSERT_EQ(m_responder.fileDialogs, std::vector<FileDialogKind>{FileDialogKind::Classic});
    EXPECT_NE(GetModuleHandleW(L"comdlg32.dll"), nullptr) << "loaded before: " << loadedBefore;
}

// The row is fixed when the command starts: it begins on row 2, the selection moves to row 10
// while the dialog is open, and the file must still land in row 2.
TEST_F(Commands, FileGoesToTheRowSelectedWhenTheCommandStarted) {
    const std::u16string sound = m_temp.Path() + u"\\a.wav";
    WriteBytesTo(sound, TinyWav("a"));
    SelectRow(2);
    m_responder.PlanFileAnswer({sound, [this] {
                                    // The main window stays usable while the
                                    // modern dialog is open.
                                    EXPECT_TRUE(IsWindowEnabled(Main()));
                                    SelectRow(10);
                                }});
    Command(IDC_ASSIGN);
    EXPECT_EQ(Cell(2, 1), sound);
    EXPECT_EQ(Cell(10, 1), u"");
}

// Row 5 and the label in column 0 are checked too, so clearing may touch neither a neighbour nor
// the event's name.
TEST_F(Commands, ClearEmptiesOnlyTheSelectedRowsFile) {
    SetCell(4, u"%beep%");
    SetCell(5, u"C:\\x.wav");
    SelectRow(4);
    Command(IDC_CLEAR);
    EXPECT_EQ(Cell(4, 1), u"");
    EXPECT_EQ(Cell(4, 0), u"Rozmowa (okno aktywne)");
    EXPECT_EQ(Cell(5, 1), u"C:\\x.wav");
    // Clearing an empty row is quiet.
    Command(IDC_CLEAR);
    EXPECT_EQ(Cell(4, 1), u"");
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

TEST_F(Commands, ListKeysAndClicksNeitherEditNorSort) {
    SetCell(0, u"%info%");
    SelectRow(0);
    SendMessageW(List(), WM_KEYDOWN, VK_F2, 0);
    // Builds the notification a list sends its parent when a column header is clicked, and sends
    // it to the main window directly; iSubItem is the column.
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = List();
    click.hdr.idFrom = IDC_EVENTS;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = 0;
    SendMessageW(Main(), WM_NOTIFY, IDC_EVENTS, reinterpret_cast<LPARAM>(&click));
    // The list returns its edit box here, or 0 when no label is being edited.
    EXPECT_EQ(SendMessageW(List(), LVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_EQ(Cell(0, 1), u"%info%");
    // Sorting would move the labels, so each row is compared with the label that belongs at its
    // index.
    for (unsigned row = 0; row < 32; ++row) {
        EXPECT_EQ(Cell(static_cast<int>(row), 0), EventLabel(row));
    }
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

}  // namespace
