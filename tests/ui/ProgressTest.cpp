#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/FolderSnapshot.h"
#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"
#include "xml/Utf8.h"

namespace {

constexpr wchar_t kProgressClass[] = L"TonvaroWorkProgress";

// What the progress window shows at one moment of the work.
struct Seen {
    DWORD at = 0;  // milliseconds since "Generuj"
    HWND window = nullptr;
    HWND owner = nullptr;
    bool mainEnabled = true;
    std::u16string caption;
    int bar = 0;
    std::u16string heading;
    std::u16string file;
};

// "Generuj" through the real window with copies made slow on demand; what
// the progress window shows is looked at each time the work reports.
class Progress : public MainDialogFixture {
protected:
    Progress() {
        m_a = Sound(u"a.wav", TinyWav(std::string(40000, 'a')));
        m_b = Sound(u"b.mp3", TinyMp3(std::string(30000, 'b')));
    }

    std::u16string Sound(const std::u16string& name, const std::string& bytes) {
        const std::u16string path = m_temp.Path() + u"\\Muzyka\\" + name;
        WriteBytesTo(path, bytes);
        return path;
    }

    static HWND ProgressWindow() {
        for (HWND window = FindWindowExW(nullptr, nullptr, kProgressClass, nullptr);
             window != nullptr; window = FindWindowExW(nullptr, window, kProgressClass, nullptr)) {
            if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
                IsWindowVisible(window)) {
                return window;
            }
        }
        return nullptr;
    }

    // The window's static texts and bar, as they are now.
    Seen Look() const {
        Seen seen;
        seen.at = GetTickCount() - m_start;
        seen.window = ProgressWindow();
        seen.mainEnabled = IsWindowEnabled(Main()) != FALSE;
        if (seen.window == nullptr) {
            return seen;
        }
        seen.owner = GetWindow(seen.window, GW_OWNER);
        seen.caption = WindowText(seen.window);
        std::vector<std::u16string> texts;
        for (HWND child = GetWindow(seen.window, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (std::wstring(name) == L"Static") {
                texts.push_back(WindowText(child));
            } else if (std::wstring(name) == PROGRESS_CLASSW) {
                seen.bar = static_cast<int>(SendMessageW(child, PBM_GETPOS, 0, 0));
            }
        }
        if (texts.size() == 2) {
            seen.heading = texts[0];
            seen.file = texts[1];
        }
        return seen;
    }

    // Fills two rows and presses "Generuj" with copies of stepMs per part;
    // during is called at each part of each copy and before each rename.
    void Generate(const std::u16string& name, int stepMs, const std::function<void()>& during,
                  int answer = 0) {
        SetText(Item(IDC_SETNAME), name);
        SetCell(0, m_a);
        SetCell(1, m_b);
        m_responder.messageBoxes.clear();
        if (answer != 0) {
            m_responder.PlanMessageBoxAnswer(answer);
        }
        m_files.Reset();
        m_files.copyStepMs = stepMs;
        m_files.duringWork = during;
        m_start = GetTickCount();
        Command(IDC_GENERATE);
        m_files.Reset();
    }

    std::vector<std::u16string> Shown() const {
        std::vector<std::u16string> shown = {WindowText(Item(IDC_SETNAME))};
        for (int row = 0; row < 32; ++row) {
            shown.push_back(Cell(row, 1));
        }
        return shown;
    }

    std::u16string m_a;
    std::u16string m_b;
    DWORD m_start = 0;
};

// Work shows nothing for its first half second; then a window owned by the
// main window names what is going on and the file, and its bar only grows.
TEST_F(Progress, AfterHalfASecondAWindowFollowsTheWork) {
    const std::u16string descriptor = m_apps + u"Długi.xml";
    std::vector<Seen> seen;
    Generate(u"Długi", 60, [&] { seen.push_back(Look()); });
    ExpectOneMessageBox(u"Poprawnie wygenerowano zestaw!", u"Tonvaro", false);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(Main()));
    int bar = 0;
    bool shown = false;
    for (const Seen& moment : seen) {
        if (moment.window == nullptr) {
            EXPECT_FALSE(shown) << "the window went away during the work, at " << moment.at;
            continue;
        }
        // Not before half a second of work, then owned by the main window,
        // which it keeps disabled.
        EXPECT_GE(moment.at, 500u);
        shown = true;
        EXPECT_EQ(moment.owner, Main());
        EXPECT_FALSE(moment.mainEnabled);
        EXPECT_EQ(moment.caption, u"Tonvaro");
        EXPECT_EQ(moment.heading, u"Zapisywanie zestawu „Długi”…");
        EXPECT_TRUE(moment.file == m_a || moment.file == m_b || moment.file == descriptor)
            << ToUtf8(moment.file);
        EXPECT_GE(moment.bar, bar);
        bar = moment.bar;
    }
    EXPECT_TRUE(shown);
    // The renames come once every byte was written: the bar is full there.
    EXPECT_EQ(bar, 1000);
    EXPECT_EQ(seen.back().file, descriptor);
}

// "Anuluj" while copying, while the descriptor is written and among the
// renames of a replace: the program folder is as it was, the window keeps
// its work, unsaved, and nothing is said.
TEST_F(Progress, AnulujAtEachPhaseLeavesEverythingAsItWas) {
    Generate(u"Zestaw", 0, nullptr);
    ExpectOneMessageBox(u"Poprawnie wygenerowano zestaw!", u"Tonvaro", false);
    m_a = Sound(u"c.wav", TinyWav(std::string(40000, 'c')));  // a change to save
    const FolderSnapshot before = SnapshotFolder(m_apps);
    const auto pressEsc = [] {
        const HWND window = ProgressWindow();
        if (window != nullptr) {
            PostMessageW(GetFocus() ? GetFocus() : window, WM_KEYDOWN, VK_ESCAPE, 0);
        }
    };
    const auto clickAnuluj = [] {
        const HWND window = ProgressWindow();
        if (window != nullptr) {
            SendMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
        }
    };
    struct Phase {
        const char* what;
        std::function<void(int& parts)> during;
    } const phases[] = {
        {"copying the second sound, Esc",
         [&](int& parts) {
             if (++parts == 15) {
                 pressEsc();
             }
         }},
        {"the last part of the copies, the button",
         [&](int& parts) {
             if (++parts == 20) {
                 clickAnuluj();
             }
         }},
        {"the first rename of the replace",
         [&](int& parts) {
             if (++parts == 21) {
                 clickAnuluj();
             }
         }},
        {"the third rename of the replace",
         [&](int& parts) {
             if (++parts == 23) {
                 clickAnuluj();
             }
         }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.what);
        const std::vector<std::u16string> shown = {WindowText(Item(IDC_SETNAME))};
        int parts = 0;
        Generate(
            u"Zestaw", 60, [&] { phase.during(parts); }, IDYES);
        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);  // the question only
        EXPECT_EQ(m_responder.messageBoxes[0].text,
                  u"Zestaw „Zestaw” już istnieje w folderze programu. Zastąpić go?");
        EXPECT_EQ(SnapshotFolder(m_apps), before);
        EXPECT_EQ(Cell(0, 1), m_a);
        EXPECT_EQ(ProgressWindow(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(Main()));
        // Still unsaved: closing asks.
        m_responder.messageBoxes.clear();
        m_responder.PlanMessageBoxAnswer(IDNO);
        SendMessageW(Main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(m_responder.messageBoxes.size(), 1u);
    }
}

// A close and a drop arriving while the work runs are ignored, as behind a
// box; the work goes on to its end.
TEST_F(Progress, ACloseAndADropDuringTheWorkAreIgnored) {
    const std::u16string other = Sound(u"inny.wav", TinyWav("inny"));
    int parts = 0;
    Generate(u"Zamykany", 60, [&] {
        if (++parts == 12) {
            PostMessageW(Main(), WM_CLOSE, 0, 0);
            PostMessageW(Main(), WM_DROPFILES,
                         reinterpret_cast<WPARAM>(MakeDrop(RowMiddle(5), {other})), 0);
        }
    });
    ExpectOneMessageBox(u"Poprawnie wygenerowano zestaw!", u"Tonvaro", false);
    EXPECT_TRUE(IsWindow(Main()));
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_EQ(Cell(5, 1), u"");
}

}  // namespace
