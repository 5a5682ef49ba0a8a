/*
 * Drops files and folders on the main dialog and checks what they leave behind: the file column,
 * the selection and the message boxes that the fixture's responder records. Most tests go through
 * the fixture's drop helpers, while two hand WM_DROPFILES to the window themselves to control the
 * handle. The message filter is tested apart from this, by passing AcceptDrops a recording
 * function that writes to a global list, which has to be cleared before each use.
 */
#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"
#include "ui/FileDrop.h"

namespace {

// Heads the files in the message. Each path follows on a line of its own, and a blank line
// separates them from the folders.
constexpr char16_t kSkipped[] =
    u"Pominięto pliki, które nie są dźwiękami MP3 ani WAV albo nie zmieściły się na liście:";
constexpr char16_t kFolders[] = u"Pominięto foldery:";
constexpr char16_t kNotOnARow[] =
    u"Upuść pliki dźwiękowe na wiersz zdarzenia, od którego mają zostać przypisane.";

// Provides sounds, other files and folders on disk, made afresh for each test.
class Drop : public MainDialogFixture {
protected:
    Drop() {
        const std::u16string sounds = m_temp.Path() + u"\\Dźwięki\\";
        m_wav = sounds + u"ćma.wav";
        // Capital letters in the extension, here and in the next sound, show that its case does
        // not matter.
        m_mp3 = sounds + u"dzwonek.MP3";
        m_upper = sounds + u"KONIEC.WAV";
        m_text = sounds + u"notatka.txt";
        m_set = sounds + u"zestaw.xml";
        // A folder with the extension of a sound, and m_setFolder with that of a set: what the
        // path is on disk has to decide, not its name.
        m_folder = sounds + u"katalog.wav";
        m_plainFolder = sounds + u"Nowy folder";
        m_setFolder = sounds + u"zestaw-folder.xml";
        WriteBytesTo(m_wav, TinyWav("wav"));
        WriteBytesTo(m_mp3, TinyMp3("mp3"));
        WriteBytesTo(m_upper, TinyWav("upper"));
        for (const auto& file : {m_text, m_set}) {
            WriteBytesTo(file, "x");
        }
        for (const auto& folder : {m_folder, m_plainFolder, m_setFolder}) {
            std::filesystem::create_directories(NativePath(folder));
        }
    }

    // The selected row, or -1 when there is none.
    int Selected() const {
        return static_cast<int>(
            SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }

    // Covers all 32 rows, so that comparing it with 32 empty strings shows that no row was filled
    // anywhere.
    std::vector<std::u16string> FileColumn() const {
        std::vector<std::u16string> cells;
        for (int row = 0; row < 32; ++row) {
            cells.push_back(Cell(row, 1));
        }
        return cells;
    }

    std::u16string m_wav, m_mp3, m_upper, m_text, m_set, m_folder, m_plainFolder, m_setFolder;
};

TEST_F(Drop, SoundFilesFillTheRowAndTheRowsBelowInTheirOrder) {
    // Starts with another row selected, to show that a drop moves the selection to the row it
    // landed on.
    SelectRow(2);
    DropOnRow(5, {m_mp3, m_wav, m_upper});
    EXPECT_EQ(Cell(5, 1), m_mp3);
    EXPECT_EQ(Cell(6, 1), m_wav);
    EXPECT_EQ(Cell(7, 1), m_upper);
    EXPECT_EQ(Cell(4, 1), u"");
    EXPECT_EQ(Cell(8, 1), u"");
    EXPECT_EQ(Selected(), 5);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

TEST_F(Drop, OtherFilesAndFoldersAreSkippedAndNamed) {
    // Skipped entries use up no row: the text file comes first, yet the WAV file lands on row 10
    // and the MP3 on row 11. A set among other files is not loaded but named as skipped. The
    // message keeps the order of the drop within the files and within the folders.
    DropOnRow(10, {m_text, m_wav, m_folder, m_set, m_mp3});
    EXPECT_EQ(Cell(10, 1), m_wav);
    EXPECT_EQ(Cell(11, 1), m_mp3);
    EXPECT_EQ(Cell(12, 1), u"");
    EXPECT_EQ(Selected(), 10);
    ExpectOneMessageBox(std::u16string(kSkipped) + u"\n" + m_text + u"\n" + m_set + u"\n\n" +
                            kFolders + u"\n" + m_folder,
                        u"Błąd", true);
}

TEST_F(Drop, FoldersAreNamedUnderTheirOwnHeadingAfterTheFiles) {
    const struct {
        const char* what;
        int row;
        std::vector<std::u16string> paths;
        std::u16string text;
    } cases[] = {
        {"folders only",
         4,
         {m_plainFolder, m_folder},
         std::u16string(kFolders) + u"\n" + m_plainFolder + u"\n" + m_folder},
        {"a folder named like a set, alone",
         4,
         {m_setFolder},
         std::u16string(kFolders) + u"\n" + m_setFolder},
        {"a folder before a file",
         4,
         {m_plainFolder, m_text},
         std::u16string(kSkipped) + u"\n" + m_text + u"\n\n" + kFolders + u"\n" + m_plainFolder},
        {"a folder and a file past the last row",
         31,
         {m_wav, m_folder, m_mp3},
         std::u16string(kSkipped) + u"\n" + m_mp3 + u"\n\n" + kFolders + u"\n" + m_folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one dialog, so the box of the previous case has to go before exactly one
        // can be expected.
        m_responder.messageBoxes.clear();
        DropOnRow(c.row, c.paths);
        ExpectOneMessageBox(c.text, u"Błąd", true);
    }
    // In the last case the WAV file takes row 31, the folder takes none, and the MP3 file would
    // need a row 32, so it is reported with the skipped files.
    EXPECT_EQ(Cell(31, 1), m_wav);
    EXPECT_EQ(Cell(4, 1), u"");
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"");  // no set was loaded
}

TEST_F(Drop, FilesPastTheLastRowAreNamed) {
    // Two sounds fill rows 30 and 31. The third has no row left and shares a heading with the text
    // file, though the reasons differ.
    DropOnRow(30, {m_wav, m_mp3, m_upper, m_text});
    EXPECT_EQ(Cell(30, 1), m_wav);
    EXPECT_EQ(Cell(31, 1), m_mp3);
    EXPECT_EQ(Selected(), 30);
    ExpectOneMessageBox(std::u16string(kSkipped) + u"\n" + m_upper + u"\n" + m_text, u"Błąd", true);
}

// Without a sound to assign, the selection stays on row 1 instead of moving to the drop's row 3.
TEST_F(Drop, NothingButSkippedFilesChangesNoRowAndNoSelection) {
    SelectRow(1);
    DropOnRow(3, {m_text, m_folder});
    EXPECT_EQ(FileColumn(), std::vector<std::u16string>(32));
    EXPECT_EQ(Selected(), 1);
    ExpectOneMessageBox(
        std::u16string(kSkipped) + u"\n" + m_text + u"\n\n" + kFolders + u"\n" + m_folder, u"Błąd",
        true);
}

TEST_F(Drop, ADropBesideTheListChangesNothingAndSaysSo) {
    const RECT author = ClientRect(Item(IDC_AUTHOR));
    // Two pixels inside the author field's corner, a point that belongs to no row.
    DropAt({author.left + 2, author.top + 2}, {m_wav});
    EXPECT_EQ(FileColumn(), std::vector<std::u16string>(32));
    ExpectOneMessageBox(kNotOnARow, u"Błąd", true);
}

TEST_F(Drop, AHandleThatIsNoDropOfThisProcessIsIgnored) {
    // What another process's drop handle looks like here: no memory of ours.
    const HGLOBAL freed = GlobalAlloc(GHND, 64);
    GlobalFree(freed);
    // Null, a handle that was valid until it was freed, and an arbitrary number.
    for (const WPARAM handle : {WPARAM{0}, reinterpret_cast<WPARAM>(freed), WPARAM{0x00ABCDEF}}) {
        m_responder.messageBoxes.clear();
        // Posting returns before the message is handled, so the checks have to wait for Pump.
        PostMessageW(Main(), WM_DROPFILES, handle, 0);
        Pump(100);
        EXPECT_TRUE(m_responder.messageBoxes.empty());
    }
    EXPECT_TRUE(IsWindow(Main()));
    EXPECT_EQ(FileColumn(), std::vector<std::u16string>(32));
}

TEST_F(Drop, TheWindowAcceptsFiles) {
    EXPECT_TRUE(GetWindowLongPtrW(Main(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// What the window asks of the system's message filter, recorded.
struct FilterCall {
    HWND window;
    UINT message;
    DWORD action;
    // Lets whole vectors be compared, which also fixes the number and the order of the calls.
    bool operator==(const FilterCall&) const = default;
};
// Global because RecordFilter is passed as a plain function and has no parameter through which a
// test could hand it a place to record.
std::vector<FilterCall> g_filterCalls;

// Has the form of ChangeWindowMessageFilterEx, so it can take that function's place. It returns
// TRUE to report success and changes no real filter.
BOOL WINAPI RecordFilter(HWND window, UINT message, DWORD action, void*) {
    g_filterCalls.push_back({window, message, action});
    return TRUE;
}

TEST_F(Drop, DropsFromLessTrustedProgramsAreLetThroughTheMessageFilter) {
    g_filterCalls.clear();
    AcceptDrops(Main(), RecordFilter);
    // The drop itself and the two messages a drag sends before it, allowed
    // (MSGFLT_ALLOW) for this window only.
    const std::vector<FilterCall> expected = {
        {Main(), WM_DROPFILES, 1}, {Main(), WM_COPYDATA, 1}, {Main(), 0x0049, 1}};
    EXPECT_EQ(g_filterCalls, expected);
    // Without one (before Windows 7, or not elevated: see DropFilterTest.cpp)
    // only the style is set.
    g_filterCalls.clear();
    AcceptDrops(Main(), nullptr);
    EXPECT_TRUE(g_filterCalls.empty());
}

TEST_F(Drop, AHandledDropIsFinished) {
    SetCell(6, u"");
    const std::u16string sound = m_temp.Path() + u"\\Muzyka\\koniec.wav";
    WriteBytesTo(sound, TinyWav("end"));
    // Row 6 has to be in view first, or its middle could lie outside the visible part of the list.
    SendMessageW(List(), LVM_ENSUREVISIBLE, 6, FALSE);
    POINT point = RowMiddle(6);
    // A drop carries its point in client coordinates of the window that receives it, so the list's
    // point is converted to the dialog's.
    MapWindowPoints(List(), Main(), &point, 1);
    const HDROP drop = MakeDrop(point, {sound});
    // Sent rather than posted, so the drop has been handled when the call returns. The dialog
    // takes over the handle and the test must not free it.
    SendMessageW(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(Cell(6, 1), sound);
    // DragFinish freed the handle's memory.
    EXPECT_EQ(GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

}  // namespace
