#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"
#include "tests/ui/ModalRun.h"
#include "ui/SetListReading.h"

namespace {

constexpr wchar_t kTitle[] = L"Zestawy w folderze programu";

// Plays steps on the dialog "Zestawy w folderze programu" while it is open,
// one per timer tick and only while no box of its own is open over it, and
// closes it with Esc's command once they are done.
class SetListDriver {
public:
    SetListDriver() {
        s_driver = this;
        m_timer = SetTimer(nullptr, 0, 40, Tick);
    }
    ~SetListDriver() {
        KillTimer(nullptr, m_timer);
        s_driver = nullptr;
    }
    SetListDriver(const SetListDriver&) = delete;
    SetListDriver& operator=(const SetListDriver&) = delete;

    void Plan(std::function<void(HWND)> step) { m_steps.push_back({nullptr, std::move(step)}); }
    // A step that waits (a few seconds at most) until ready says the dialog
    // is ready for it: long work of a command answers messages while it
    // runs, this timer's included.
    void PlanWhen(std::function<bool(HWND)> ready, std::function<void(HWND)> step) {
        m_steps.push_back({std::move(ready), std::move(step)});
    }
    int opened = 0;  // dialogs seen

private:
    static BOOL CALLBACK Find(HWND window, LPARAM found) {
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        if (IsWindowVisible(window) && wcscmp(title, kTitle) == 0) {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        SetListDriver* self = s_driver;
        if (self == nullptr || self->m_busy) {
            return;
        }
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), Find, reinterpret_cast<LPARAM>(&dialog));
        if (dialog == nullptr || !IsWindowEnabled(dialog)) {
            return;
        }
        if (dialog != self->m_seen) {
            self->m_seen = dialog;
            ++self->opened;
        }
        self->m_busy = true;
        if (self->m_steps.empty()) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        } else if (!self->m_steps.front().ready || self->m_steps.front().ready(dialog) ||
                   ++self->m_waited > 100) {
            auto step = std::move(self->m_steps.front().step);
            self->m_steps.pop_front();
            self->m_waited = 0;
            step(dialog);
        }
        self->m_busy = false;
    }

    static SetListDriver* s_driver;
    UINT_PTR m_timer = 0;
    struct Step {
        std::function<bool(HWND)> ready;
        std::function<void(HWND)> step;
    };
    std::deque<Step> m_steps;
    int m_waited = 0;
    HWND m_seen = nullptr;
    bool m_busy = false;
};

SetListDriver* SetListDriver::s_driver = nullptr;

HWND SetsList(HWND dialog) {
    return GetDlgItem(dialog, IDC_SETS);
}

std::u16string SetsCell(HWND list, int row, int column) {
    wchar_t buffer[512] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return reinterpret_cast<const char16_t*>(buffer);
}

std::vector<std::u16string> Names(HWND list) {
    std::vector<std::u16string> names;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        names.push_back(SetsCell(list, row, 0));
    }
    return names;
}

int SelectedOf(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Key(HWND window, UINT key) {
    SendMessageW(window, WM_KEYDOWN, key, 0);
    SendMessageW(window, WM_KEYUP, key, 0);
}

// Holds the first sound header the list reads until released, as a slow
// disk would, and counts the headers read.
class HeldRead {
public:
    explicit HeldRead(FailingSystem& files) : m_files(files) {
        m_files.afterRead = [this](const std::u16string&) {
            ++m_reads;
            if (!m_held.exchange(true)) {
                SetEvent(m_reached);
                // At most a while, so that a read on the window's own
                // thread ends the test in failures, not in a hang.
                WaitForSingleObject(m_release, 5000);
            }
        };
    }
    ~HeldRead() {
        Release();
        m_files.afterRead = nullptr;
        CloseHandle(m_reached);
        CloseHandle(m_release);
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    bool Reached() const { return WaitForSingleObject(m_reached, 0) == WAIT_OBJECT_0; }
    void Release() { SetEvent(m_release); }
    int Reads() const { return m_reads; }

private:
    FailingSystem& m_files;
    HANDLE m_reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> m_held{false};
    std::atomic<int> m_reads{0};
};

// The rows of the list the moment the dialog "Zestawy w folderze programu"
// is first activated, as it shows.
class RowsWhenShown {
public:
    RowsWhenShown() {
        s_self = this;
        m_hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~RowsWhenShown() {
        UnhookWindowsHookEx(m_hook);
        s_self = nullptr;
    }
    RowsWhenShown(const RowsWhenShown&) = delete;
    RowsWhenShown& operator=(const RowsWhenShown&) = delete;

    int rows = -1;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && s_self != nullptr && s_self->rows < 0) {
            const HWND window = reinterpret_cast<HWND>(wParam);
            wchar_t title[64] = {};
            GetWindowTextW(window, title, 64);
            if (wcscmp(title, kTitle) == 0) {
                s_self->rows = static_cast<int>(
                    SendMessageW(GetDlgItem(window, IDC_SETS), LVM_GETITEMCOUNT, 0, 0));
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static RowsWhenShown* s_self;
    HHOOK m_hook = nullptr;
};

RowsWhenShown* RowsWhenShown::s_self = nullptr;

class SetList : public MainDialogFixture {
protected:
    // A set generated through the window with sounds placeholders in its
    // first rows; the window is then emptied as a fresh start.
    void MakeSet(const std::u16string& name, const std::u16string& author, int sounds) {
        SetText(Item(IDC_SETNAME), name);
        SetText(Item(IDC_AUTHOR), author);
        for (int row = 0; row < 32; ++row) {
            SetCell(row, row < sounds ? u"%beep%" : u"");
        }
        if (sounds > 0) {
            const std::u16string sound = m_temp.Path() + u"\\Muzyka\\dźwięk.wav";
            WriteBytesTo(sound, TinyWav("d"));
            SetCell(31, sound);
        }
        m_responder.messageBoxes.clear();
        Command(IDC_GENERATE);
        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
        m_responder.messageBoxes.clear();
    }

    // Chooses an item of the list's menu by its letter. Under Wine the first
    // popup menu after a message box can end on the first key posted to it;
    // one menu opened and left with Escape just before lets the letter
    // reach it.
    // Alfa, made as MakeSet makes it, and more sets beside it, "Zestaw 01"
    // on, copies of its descriptor naming its sound: every set's name.
    std::vector<std::u16string> MakeSets(int count) {
        MakeSet(u"Alfa", u"Ola", 2);
        std::vector<std::u16string> names{u"Alfa"};
        for (int number = 1; number < count; ++number) {
            const std::u16string name = std::u16string(u"Zestaw ") +
                                        static_cast<char16_t>(u'0' + number / 10) +
                                        static_cast<char16_t>(u'0' + number % 10);
            std::filesystem::copy_file(NativePath(m_apps + u"Alfa.xml"),
                                       NativePath(m_apps + name + u".xml"));
            names.push_back(name);
        }
        return names;
    }

    void ChooseFromMenu(wchar_t letter) {
        SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));
        m_responder.menus.clear();
        Choose(0, letter);
    }
    void OpenByMenu() { ChooseFromMenu(L'l'); }

    bool AsksBeforeClosing() {
        m_responder.messageBoxes.clear();
        m_responder.PlanMessageBoxAnswer(IDNO);
        SendMessageW(Main(), WM_CLOSE, 0, 0);
        return !m_responder.messageBoxes.empty();
    }

    SetListDriver m_driver;
};

// The list shows every set with its columns, names in the order of the
// user's language (Ć before D, which plain code units would not give), and a
// header click sorts by that column.
TEST_F(SetList, ShowsTheSetsInTheUsersOrderAndSortsByAHeaderClick) {
    MakeSet(u"Dudek", u"Ala", 3);
    MakeSet(u"Ćma", u"Bolek", 1);
    MakeSet(u"Cis", u"", 0);
    MakeSet(u"Alfa", u"Ola", 5);
    std::filesystem::create_directories(NativePath(m_apps + u"Samotny folder"));
    WriteBytesTo(m_apps + u"obcy.xml", "nie zestaw");

    std::vector<std::u16string> shown, bySounds, headers;
    std::u16string caption, state, sounds;
    HWND owner = nullptr;
    bool grip = false;
    int columnsWidth = 0;
    RECT listClient = {};
    bool crossBar = true;
    m_driver.Plan([&](HWND dialog) {
        owner = GetWindow(dialog, GW_OWNER);
        grip = GetDlgItem(dialog, kSizeGripId) != nullptr;
        const HWND list = SetsList(dialog);
        GetClientRect(list, &listClient);
        crossBar = (GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) != 0;
        for (int column = 0; column < 5; ++column) {
            columnsWidth += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        }
        const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        for (int column = 0; column < Header_GetItemCount(header); ++column) {
            wchar_t text[64] = {};
            HDITEMW item = {};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
            headers.push_back(reinterpret_cast<const char16_t*>(text));
        }
        shown = Names(list);
        sounds = SetsCell(list, 0, 2);
        state = SetsCell(list, 0, 4);
        caption = SetsCell(list, 0, 3);
        NMLISTVIEW click = {};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = IDC_SETS;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = 2;
        SendMessageW(dialog, WM_NOTIFY, IDC_SETS, reinterpret_cast<LPARAM>(&click));
        bySounds = Names(list);
    });
    OpenByMenu();

    EXPECT_EQ(m_driver.opened, 1);
    EXPECT_EQ(owner, Main());
    EXPECT_TRUE(grip);
    // At the size it opens with, the five columns show whole, with no
    // scroll bar across the list.
    EXPECT_LE(columnsWidth, listClient.right);
    EXPECT_FALSE(crossBar);
    EXPECT_EQ(headers,
              (std::vector<std::u16string>{u"Nazwa", u"Autor", u"Dźwięki", u"Zmieniony", u"Stan"}));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Alfa", u"Cis", u"Ćma", u"Dudek"}));
    EXPECT_EQ(sounds, u"6 z 32");  // five placeholders and a sound
    EXPECT_EQ(state, u"w porządku");
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(bySounds, (std::vector<std::u16string>{u"Cis", u"Ćma", u"Dudek", u"Alfa"}));
}

// The arrows move through the list and Enter opens the set there, as
// "Wczytaj zestaw..." does: the list closes, the window shows the set.
TEST_F(SetList, ArrowsAndEnterOpenTheSet) {
    MakeSet(u"Alfa", u"Ola", 2);
    MakeSet(u"Beta", u"Bolek", 4);
    ChooseFromMenu(L'n');  // "Nowy zestaw": the window shows no set
    ASSERT_EQ(WindowText(Item(IDC_SETNAME)), u"");
    std::u16string selectedAtStart;
    m_driver.Plan([&](HWND dialog) {
        const HWND list = SetsList(dialog);
        EXPECT_EQ(GetFocus(), list);
        selectedAtStart = SetsCell(list, SelectedOf(list), 0);
        Key(list, VK_DOWN);
        Key(list, VK_RETURN);
    });
    OpenByMenu();
    EXPECT_EQ(selectedAtStart, u"Alfa");
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"Beta");
    EXPECT_EQ(WindowText(Item(IDC_AUTHOR)), u"Bolek");
    EXPECT_EQ(Cell(3, 1), u"%beep%");
    EXPECT_EQ(Cell(4, 1), u"");
    EXPECT_FALSE(AsksBeforeClosing());
}

// F2 edits the name in place; Enter gives the set its new name, the window
// that shows it follows with nothing unsaved, and the list stays at it.
TEST_F(SetList, F2RenamesTheSetInPlaceAndTheWindowFollows) {
    MakeSet(u"Alfa", u"Ola", 2);
    MakeSet(u"Beta", u"Bolek", 4);  // the window shows Beta, saved
    const std::string betaSound = ReadBytes(m_apps + u"Beta\\dźwięk.wav");
    std::vector<std::u16string> after;
    std::u16string selected;
    HWND focus = nullptr, list = nullptr;
    m_driver.Plan([&](HWND dialog) {
        list = SetsList(dialog);
        Key(list, VK_DOWN);
        Key(list, VK_F2);
        const HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
        SetText(edit, u"Gamma nowa");
        Key(edit, VK_RETURN);
    });
    m_driver.PlanWhen(
        [](HWND dialog) {
            const auto names = Names(SetsList(dialog));
            return !names.empty() && names.back() != u"Beta";
        },
        [&](HWND dialog) {
            after = Names(SetsList(dialog));
            selected = SetsCell(SetsList(dialog), SelectedOf(SetsList(dialog)), 0);
            focus = GetFocus();
        });
    OpenByMenu();
    EXPECT_EQ(after, (std::vector<std::u16string>{u"Alfa", u"Gamma_nowa"}));
    EXPECT_EQ(selected, u"Gamma_nowa");
    EXPECT_EQ(focus, list);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    EXPECT_FALSE(std::filesystem::exists(NativePath(m_apps + u"Beta.xml")));
    EXPECT_EQ(ReadBytes(m_apps + u"Gamma_nowa\\dźwięk.wav"), betaSound);
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"Gamma_nowa");
    EXPECT_EQ(Cell(31, 1), m_apps + u"Gamma_nowa\\dźwięk.wav");
    EXPECT_FALSE(AsksBeforeClosing());
}

// Delete asks; "Nie" keeps the set, "Tak" sends it away, the list goes on
// at its neighbour, and the window that showed it holds unsaved work.
TEST_F(SetList, DeleteAndTakRemoveTheSetAndTheWindowsWorkBecomesUnsaved) {
    MakeSet(u"Alfa", u"Ola", 2);
    MakeSet(u"Beta", u"Bolek", 4);  // shown in the window
    std::vector<std::u16string> afterNie, afterTak;
    std::u16string selected;
    m_driver.Plan([&](HWND dialog) {
        const HWND list = SetsList(dialog);
        Key(list, VK_END);
        m_responder.PlanMessageBoxAnswer(IDNO);
        Key(list, VK_DELETE);
        afterNie = Names(list);
        m_responder.PlanMessageBoxAnswer(IDYES);
        Key(list, VK_DELETE);
        afterTak = Names(list);
        selected = SetsCell(list, SelectedOf(list), 0);
    });
    OpenByMenu();
    ASSERT_EQ(m_responder.messageBoxes.size(), 2u);
    for (const auto& box : m_responder.messageBoxes) {
        EXPECT_EQ(box.text, u"Usunąć zestaw „Beta”? Trafi do Kosza, skąd można go przywrócić.");
        EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
        EXPECT_EQ(box.defaultButton, IDNO);
    }
    EXPECT_EQ(afterNie, (std::vector<std::u16string>{u"Alfa", u"Beta"}));
    EXPECT_EQ(afterTak, (std::vector<std::u16string>{u"Alfa"}));
    EXPECT_EQ(selected, u"Alfa");
    EXPECT_FALSE(std::filesystem::exists(NativePath(m_apps + u"Beta.xml")));
    EXPECT_FALSE(std::filesystem::exists(NativePath(m_apps + u"Beta")));
    EXPECT_EQ(WindowText(Item(IDC_SETNAME)), u"Beta");  // nothing in the window is lost
    EXPECT_TRUE(AsksBeforeClosing());
}

// "Spakuj..." packs the selected set as "Spakuj zestaw..." does, into the
// file picked; the window's own set plays no part.
TEST_F(SetList, SpakujPacksTheSelectedSet) {
    MakeSet(u"Alfa", u"Ola", 2);
    MakeSet(u"Beta", u"Bolek", 4);  // the window shows Beta
    const std::u16string target = m_temp.Path() + u"\\paczka Alfa.zip";
    m_responder.PlanFileAnswer({target});
    m_driver.Plan([](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDC_SET_PACK, 0); });
    OpenByMenu();
    EXPECT_EQ(m_responder.fileDialogs.size(), 1u);
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    EXPECT_EQ(m_responder.messageBoxes[0].text, u"Zestaw „Alfa” spakowano do pliku:\n" + target);
    EXPECT_FALSE(ReadBytes(target).empty());
    EXPECT_FALSE(AsksBeforeClosing());
}

// As many sets as are read at once are all in the list when it shows,
// never an empty list filled a moment later; Esc closes it.
TEST_F(SetList, AFewSetsAreInTheListWhenItShows) {
    const auto names = MakeSets(static_cast<int>(SetListReading::kReadAtOnce));
    std::vector<std::u16string> shown;
    m_driver.Plan([&](HWND dialog) { shown = Names(SetsList(dialog)); });
    const RowsWhenShown atShow;
    OpenByMenu();
    EXPECT_EQ(atShow.rows, static_cast<int>(names.size()));
    EXPECT_EQ(shown, names);
}

// More sets are read beside the window: while their reading is held, the
// dialog answers its messages, shows no row and refuses its commands; once
// the reading ends, every set shows, the first one selected.
TEST_F(SetList, ManySetsAreReadWhileTheDialogAnswers) {
    const auto names = MakeSets(13);
    std::u16string selected;
    std::vector<std::u16string> shown;
    int rowsWhileHeld = -1;
    bool heldWhileAnswering = false, openEnabledWhileHeld = true, openEnabledAfter = false;
    HWND focus = nullptr, list = nullptr;
    {
        HeldRead held(m_files);
        m_driver.PlanWhen(
            [&](HWND) { return held.Reached(); },
            [&](HWND dialog) {
                heldWhileAnswering = held.Reached() && held.Reads() == 1;
                list = SetsList(dialog);
                rowsWhileHeld = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                openEnabledWhileHeld = IsWindowEnabled(GetDlgItem(dialog, IDC_SET_OPEN));
                Key(list, VK_DELETE);  // no question: refused
                SendMessageW(dialog, WM_COMMAND, IDC_SET_PACK, 0);
                held.Release();
            });
        m_driver.PlanWhen(
            [](HWND dialog) { return SendMessageW(SetsList(dialog), LVM_GETITEMCOUNT, 0, 0) > 0; },
            [&](HWND dialog) {
                shown = Names(SetsList(dialog));
                selected = SetsCell(SetsList(dialog), SelectedOf(SetsList(dialog)), 0);
                openEnabledAfter = IsWindowEnabled(GetDlgItem(dialog, IDC_SET_OPEN));
                focus = GetFocus();
            });
        OpenByMenu();
    }
    EXPECT_TRUE(heldWhileAnswering);
    EXPECT_EQ(rowsWhileHeld, 0);
    EXPECT_FALSE(openEnabledWhileHeld);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    EXPECT_TRUE(m_responder.fileDialogs.empty());
    EXPECT_EQ(shown, names);
    EXPECT_EQ(selected, u"Alfa");
    EXPECT_TRUE(openEnabledAfter);
    EXPECT_EQ(focus, list);
}

// Esc while many sets are read closes the list at once: the reading stops
// before its next set and has ended when the dialog is gone, holding no
// file open.
TEST_F(SetList, EscWhileManySetsAreReadStopsTheReading) {
    MakeSets(13);
    HWND seen = nullptr;
    int readsAtClose = -1;
    {
        HeldRead held(m_files);
        std::thread releaser;
        m_driver.PlanWhen([&](HWND) { return held.Reached(); },
                          [&](HWND dialog) {
                              seen = dialog;
                              // Released once the dialog has ended, as Esc
                              // hides it: the reading then goes on only
                              // until it sees that it is to stop.
                              releaser = std::thread([&held, dialog] {
                                  for (int wait = 0; wait < 500 && IsWindowVisible(dialog);
                                       ++wait) {
                                      Sleep(10);
                                  }
                                  held.Release();
                              });
                              PostMessageW(SetsList(dialog), WM_KEYDOWN, VK_ESCAPE, 0);
                          });
        OpenByMenu();
        readsAtClose = held.Reads();
        if (releaser.joinable()) {
            releaser.join();
        }
        EXPECT_EQ(held.Reads(), readsAtClose);
    }
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(readsAtClose, 1);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(NativePath(m_apps + u"Alfa\\dźwięk.wav"), error));
    EXPECT_FALSE(AsksBeforeClosing());
}

// After a command the sets are read again the same way: with many, beside
// the window, and the list then goes on at the deleted set's neighbour.
TEST_F(SetList, AfterDeletingFromManySetsTheListGoesOnAtTheNeighbour) {
    auto names = MakeSets(13);
    std::vector<std::u16string> after;
    std::u16string selected;
    const auto listed = [](int rows) {
        return [rows](HWND dialog) {
            return SendMessageW(SetsList(dialog), LVM_GETITEMCOUNT, 0, 0) == rows;
        };
    };
    m_driver.PlanWhen(listed(13), [&](HWND dialog) {
        m_responder.PlanMessageBoxAnswer(IDYES);
        Key(SetsList(dialog), VK_END);
        Key(SetsList(dialog), VK_DELETE);
    });
    m_driver.PlanWhen(listed(12), [&](HWND dialog) {
        after = Names(SetsList(dialog));
        selected = SetsCell(SetsList(dialog), SelectedOf(SetsList(dialog)), 0);
    });
    OpenByMenu();
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    EXPECT_EQ(m_responder.messageBoxes[0].text,
              u"Usunąć zestaw „Zestaw 12”? Trafi do Kosza, skąd można go przywrócić.");
    names.pop_back();
    EXPECT_EQ(after, names);
    EXPECT_EQ(selected, u"Zestaw 11");
}

// Tab pressed in the open dialog, as its own message loop takes it: from the
// list through the buttons in reading order and back to the list; Shift+Tab
// the other way round.
TEST_F(SetList, TabVisitsTheListAndTheButtonsInReadingOrderBothWays) {
    MakeSet(u"Alfa", u"Ola", 2);
    const std::vector<int> order = {IDC_SETS,       IDC_SET_OPEN, IDC_SET_PACK, IDC_SET_RENAME,
                                    IDC_SET_DELETE, IDC_SET_SHOW, IDCANCEL};
    std::vector<int> forward, backward;
    const auto press = [](bool shift) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 0);
    };
    // One press a tick: the next tick reads where the focus went.
    for (size_t step = 0; step < order.size(); ++step) {
        m_driver.Plan([&, press](HWND) {
            forward.push_back(GetDlgCtrlID(GetFocus()));
            press(false);
        });
    }
    for (size_t step = 0; step < order.size(); ++step) {
        m_driver.Plan([&, press](HWND) {
            backward.push_back(GetDlgCtrlID(GetFocus()));
            press(true);
        });
    }
    m_driver.Plan([&, press](HWND) {
        backward.push_back(GetDlgCtrlID(GetFocus()));
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    });
    OpenByMenu();
    EXPECT_EQ(forward, order);
    // Shift+Tab from the list goes to "Zamknij", then up the buttons.
    const std::vector<int> reversed = {IDC_SETS,       IDCANCEL,     IDC_SET_SHOW, IDC_SET_DELETE,
                                       IDC_SET_RENAME, IDC_SET_PACK, IDC_SET_OPEN, IDC_SETS};
    EXPECT_EQ(backward, reversed);
}

// What the accessibility layer (Wine's oleacc, asked as a screen reader asks
// it) names every control of the dialog: the list the name it gives itself,
// having no label; each button its text without the "&".
TEST_F(SetList, ScreenReadersNameEveryControlOfTheDialog) {
    MakeSet(u"Alfa", u"Ola", 2);
    const struct {
        int id;
        const wchar_t* name;
    } controls[] = {
        {IDC_SETS, L"Zestawy"},       {IDC_SET_OPEN, L"Otwórz"},
        {IDC_SET_PACK, L"Spakuj..."}, {IDC_SET_RENAME, L"Zmień nazwę..."},
        {IDC_SET_DELETE, L"Usuń"},    {IDC_SET_SHOW, L"Pokaż w folderze"},
        {IDCANCEL, L"Zamknij"},
    };
    struct Heard {
        HRESULT found = E_FAIL;
        HRESULT named = E_FAIL;
        std::wstring name;
    };
    std::vector<Heard> heard;
    m_driver.Plan([&](HWND dialog) {
        const HRESULT com = CoInitialize(nullptr);
        for (const auto& control : controls) {
            Heard one;
            IAccessible* accessible = nullptr;
            one.found = AccessibleObjectFromWindow(
                GetDlgItem(dialog, control.id), static_cast<DWORD>(OBJID_CLIENT),
                __uuidof(IAccessible), reinterpret_cast<void**>(&accessible));
            if (one.found == S_OK && accessible != nullptr) {
                VARIANT self = {};
                self.vt = VT_I4;
                self.lVal = CHILDID_SELF;
                BSTR name = nullptr;
                one.named = accessible->get_accName(self, &name);
                one.name = name != nullptr ? name : L"";
                SysFreeString(name);
                accessible->Release();
            }
            heard.push_back(one);
        }
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
    });
    OpenByMenu();
    ASSERT_EQ(heard.size(), std::size(controls));
    for (size_t at = 0; at < heard.size(); ++at) {
        SCOPED_TRACE(controls[at].id);
        EXPECT_EQ(heard[at].found, S_OK);
        EXPECT_EQ(heard[at].named, S_OK);
        EXPECT_EQ(heard[at].name, controls[at].name);
    }
}

// The width of a button's label in the button's own font, its "&" taking
// no room.
int ButtonTextWidth(HWND button) {
    wchar_t text[64] = {};
    GetWindowTextW(button, text, 64);
    const HDC context = GetDC(button);
    const HGDIOBJ old =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    RECT bounds = {};
    DrawTextW(context, text, -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(context, old);
    ReleaseDC(button, context);
    return bounds.right - bounds.left;
}

RECT PlaceInDialog(HWND dialog, int id) {
    RECT place = {};
    GetWindowRect(GetDlgItem(dialog, id), &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Dragged as small as it goes, the dialog is smaller than at start, as its
// controls allow: every button whole, inside the window and apart from the
// others, "Zamknij" just the gap below "Pokaż w folderze", the list still
// as wide as its first column. Made large again, everything is back.
TEST_F(SetList, AtItsLeastSizeEveryButtonShowsWholeAndApart) {
    MakeSet(u"Alfa", u"Ola", 2);
    const int buttons[] = {IDC_SET_OPEN,   IDC_SET_PACK, IDC_SET_RENAME,
                           IDC_SET_DELETE, IDC_SET_SHOW, IDCANCEL};
    RECT start = {}, least = {}, client = {};
    MINMAXINFO limits = {};
    std::map<int, RECT> before, at, after;
    int gap = 0, firstColumn = 0, listInside = 0;
    m_driver.Plan([&](HWND dialog) {
        GetWindowRect(dialog, &start);
        for (HWND child = GetWindow(dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            before[GetDlgCtrlID(child)] = PlaceInDialog(dialog, GetDlgCtrlID(child));
        }
        SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        SetWindowPos(dialog, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);
        GetWindowRect(dialog, &least);
        GetClientRect(dialog, &client);
        for (const auto& [id, place] : before) {
            at[id] = PlaceInDialog(dialog, id);
        }
        RECT units = {0, 0, 0, 4};
        MapDialogRect(dialog, &units);
        gap = units.bottom;
        const HWND list = SetsList(dialog);
        firstColumn = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        RECT inside = {};
        GetClientRect(list, &inside);
        listInside = inside.right;
        for (const int id : buttons) {
            const HWND button = GetDlgItem(dialog, id);
            SCOPED_TRACE(id);
            EXPECT_GE(at[id].right - at[id].left,
                      ButtonTextWidth(button) + 2 * GetSystemMetrics(SM_CXEDGE));
        }
        SetWindowPos(dialog, nullptr, 0, 0, start.right - start.left, start.bottom - start.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        for (const auto& [id, place] : before) {
            after[id] = PlaceInDialog(dialog, id);
        }
    });
    OpenByMenu();
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(least.right - least.left, limits.ptMinTrackSize.x);
    EXPECT_EQ(least.bottom - least.top, limits.ptMinTrackSize.y);
    EXPECT_LT(least.right - least.left, start.right - start.left);
    EXPECT_LT(least.bottom - least.top, start.bottom - start.top);
    EXPECT_EQ(at[IDCANCEL].top - at[IDC_SET_SHOW].bottom, gap);
    EXPECT_GE(listInside, firstColumn);
    for (const auto& [id, place] : at) {
        SCOPED_TRACE(id);
        if (id == kSizeGripId) {
            continue;  // it sits in the corner over whatever is there
        }
        EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                    place.bottom <= client.bottom);
        for (const auto& [other, otherPlace] : at) {
            RECT common = {};
            if (other != id && other != kSizeGripId) {
                EXPECT_FALSE(IntersectRect(&common, &place, &otherPlace)) << "over " << other;
            }
        }
        EXPECT_TRUE(EqualRect(&after[id], &before[id]));
    }
}

// "Pokaż w folderze" asks Explorer, at its full path, for the program's
// folder with the set's folder selected, the path quoted whole: a name with
// spaces, a comma and Polish letters comes through the system's own
// splitting of a command line as one argument. Programs are not started
// here (the start is recorded), so no Explorer window shows.
TEST_F(SetList, PokazWFolderzeAsksExplorerToSelectTheSetsFolder) {
    MakeSet(u"Alfa", u"Ola", 2);
    const std::u16string name = u"Łąka, wiosna ćma";
    std::filesystem::rename(NativePath(m_apps + u"Alfa"), NativePath(m_apps + name));
    std::filesystem::rename(NativePath(m_apps + u"Alfa.xml"), NativePath(m_apps + name + u".xml"));
    ChooseFromMenu(L'n');
    m_files.failStart = true;
    std::vector<std::u16string> shown;
    m_driver.Plan([&](HWND dialog) {
        shown = Names(SetsList(dialog));
        SendMessageW(dialog, WM_COMMAND, IDC_SET_SHOW, 0);
    });
    OpenByMenu();
    ASSERT_EQ(shown, std::vector<std::u16string>{name});
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::u16string explorer =
        reinterpret_cast<const char16_t*>(windows) + std::u16string(u"\\explorer.exe");
    const std::u16string folder = m_apps + name;
    ASSERT_EQ(m_files.started.size(), 1u);
    EXPECT_EQ(m_files.started[0], u"\"" + explorer + u"\" /select,\"" + folder + u"\"");
    int count = 0;
    LPWSTR* arguments =
        CommandLineToArgvW(reinterpret_cast<LPCWSTR>(m_files.started[0].c_str()), &count);
    ASSERT_NE(arguments, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(arguments[0]), explorer);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(arguments[1]), u"/select," + folder);
    LocalFree(arguments);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

// Ctrl+O in the main window, run as the program runs it, opens the list.
TEST(SetListKey, CtrlOOpensTheListOfSets) {
    TempFolder temp;
    TestSystem system{temp.Path() + u"\\Apps\\Tonvaro.exe"};
    std::filesystem::create_directories(NativePath(temp.Path() + u"\\Apps"));
    SystemThemeFacts facts;
    Win32SoundSystem sound;
    MainDialog dialog{system, [] { return WindowsVersion{true, 6, 1}; }, facts, sound};
    PopupResponder responder;
    SetListDriver driver;
    HWND owner = nullptr;
    driver.Plan([&](HWND sets) {
        owner = GetWindow(sets, GW_OWNER);
        PostMessageW(sets, WM_COMMAND, IDCANCEL, 0);
    });
    ModalRun run;
    run.steps.push_back([](HWND main) {
        SetFocus(GetDlgItem(main, IDC_AUTHOR));
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        PostMessageW(GetDlgItem(main, IDC_AUTHOR), WM_KEYDOWN, 'O', 0);
    });
    run.steps.push_back([](HWND) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    });
    run.Run(dialog);
    EXPECT_EQ(driver.opened, 1);
    EXPECT_NE(owner, nullptr);
    EXPECT_TRUE(responder.messageBoxes.empty());
}

}  // namespace
