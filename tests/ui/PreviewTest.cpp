#include "tests/ui/MainDialogFixture.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "tests/support/WinePath.h"

namespace {

using MenuItemSeen = PopupResponder::MenuItemSeen;

constexpr char16_t kCannotPlay[] = u"Nie można odtworzyć pliku:\n";
constexpr char16_t kGone[] = u"\nPliku nie ma na dysku.";
constexpr char16_t kNotASound[] = u"\nPlik nie jest dźwiękiem MP3 ani WAV.";
const std::string kWaveStop = "PlaySoundW(nullptr)";
const std::string kMciClose = "mciSendStringW(close TonvaroPreview)";

// A RIFF/WAVE file of 1 s of silence: 8 kHz, 8 bits, mono.
std::string SilentWave() {
    std::string data(8000, '\x80');
    std::string wave = "RIFF";
    const auto put32 = [&wave](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            wave += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    const auto put16 = [&wave](std::uint16_t value) {
        wave += static_cast<char>(value & 0xFF);
        wave += static_cast<char>(value >> 8);
    };
    put32(static_cast<std::uint32_t>(36 + data.size()));
    wave += "WAVEfmt ";
    put32(16);
    put16(1);     // PCM
    put16(1);     // mono
    put32(8000);  // samples per second
    put32(8000);  // bytes per second
    put16(1);     // block align
    put16(8);     // bits per sample
    wave += "data";
    put32(static_cast<std::uint32_t>(data.size()));
    return wave + data;
}

class Preview : public MainDialogFixture {
protected:
    explicit Preview(bool realSound = false) : MainDialogFixture(realSound) {
        m_wave = m_temp.Path() + u"\\Muzyka\\cisza ćma.wav";
        m_mp3 = m_temp.Path() + u"\\Muzyka\\dzwonek żółw.mp3";
        WriteBytesTo(m_wave, SilentWave());
        WriteBytesTo(m_mp3, std::string("\xFF\xFB\x90\xC4", 4) + std::string(413, '\0'));
    }

    std::vector<MenuItemSeen> ExpectedItems(bool canPlay, bool canStop, bool hasRow) {
        return {{IDM_PLAY, u"&Odtwórz", canPlay},
                {IDM_STOP, u"&Zatrzymaj", canStop},
                {0, u"", false},
                {IDC_ASSIGN, u"U&staw...", hasRow},
                {IDC_CLEAR, u"&Usuń zaznaczenie", hasRow},
                {0, u"", false},
                {IDM_NEW, u"&Nowy zestaw", true},
                {IDM_SETS, u"&Lista zestawów...", true},
                {IDM_LOAD, u"&Wczytaj zestaw...", true},
                {IDM_PACK, u"S&pakuj zestaw...", true}};
    }

    void ExpectLastMenu(bool canPlay, bool canStop, bool hasRow = true) {
        ASSERT_FALSE(m_responder.menus.empty());
        const auto& items = m_responder.menus.back().items;
        const auto expected = ExpectedItems(canPlay, canStop, hasRow);
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].id, expected[i].id) << i;
            EXPECT_EQ(items[i].text, expected[i].text) << i;
            if (expected[i].id != 0) {
                EXPECT_EQ(items[i].enabled, expected[i].enabled) << i;
            }
        }
    }

    std::string MciOpen(const std::u16string& path) {
        return "mciSendStringW(open \"" + ToUtf8(path) + "\" type mpegvideo alias TonvaroPreview)";
    }

    std::u16string m_wave;
    std::u16string m_mp3;
};

TEST_F(Preview, MenuItemsFollowTheRowAndWhatPlays) {
    SetCell(4, m_mp3);

    RightClick(3);  // empty row
    ASSERT_EQ(m_responder.menus.size(), 1u);
    ExpectLastMenu(false, false);
    // The right-clicked row became the selected one.
    EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);

    RightClick(4);
    ExpectLastMenu(true, false);

    Choose(4, L'o');
    RightClick(3);
    ExpectLastMenu(false, true);
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

TEST_F(Preview, RightClickWhereThereIsNoRowShowsNothing) {
    // A window tall enough for space below the last row.
    const RECT list = MakeRoomBelowTheRows();
    const LPARAM below = MAKELPARAM(list.right / 2, list.bottom - 5);
    POINT screen = {list.right / 2, list.bottom - 5};
    ClientToScreen(List(), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(List(), WM_RBUTTONDOWN, MK_RBUTTON, below);
    PostMessageW(List(), WM_RBUTTONUP, 0, below);
    Pump(300);
    EXPECT_TRUE(m_responder.menus.empty());
}

TEST_F(Preview, KeyboardMenuOpensAtTheSelectedRowNotAtTheMouse) {
    SetCursorPos(1, 1);
    SelectRow(12);
    RECT label = {};
    label.left = LVIR_LABEL;
    SendMessageW(List(), LVM_GETITEMRECT, 12, reinterpret_cast<LPARAM>(&label));
    POINT expected = {label.left, label.bottom};
    ClientToScreen(List(), &expected);

    SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));

    ASSERT_EQ(m_responder.menus.size(), 1u);
    EXPECT_EQ(m_responder.menus[0].place.left, expected.x);
    EXPECT_EQ(m_responder.menus[0].place.top, expected.y);
    ExpectLastMenu(false, false);

    // Without a selected row the keyboard still brings the menu, at the row
    // with the focus mark, with what needs a row disabled.
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&none));
    SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));
    ASSERT_EQ(m_responder.menus.size(), 2u);
    EXPECT_EQ(m_responder.menus[1].place.left, expected.x);
    EXPECT_EQ(m_responder.menus[1].place.top, expected.y);
    ExpectLastMenu(false, false, false);
}

TEST_F(Preview, EachValuePlaysThroughItsOwnCall) {
    const struct {
        const char* name;
        std::u16string value;
        std::vector<std::string> calls;
    } cases[] = {
        {"beep", u"%beep%", {"MessageBeep(0xFFFFFFFF)"}},
        {"warning", u"%warning%", {"MessageBeep(0x30)"}},
        {"error", u"%error%", {"MessageBeep(0x10)"}},
        {"info", u"%info%", {"MessageBeep(0x40)"}},
        {"wave, non-ASCII name",
         m_wave,
         {"PlaySoundW(memory of " + std::to_string(SilentWave().size()) +
          " bytes, SND_MEMORY|SND_ASYNC|SND_NODEFAULT)"}},
        {"mp3", m_mp3, {MciOpen(m_mp3), "mciSendStringW(play TonvaroPreview notify, window)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_sound.calls.clear();
        SetCell(20, c.value);
        Choose(20, L'o');
        EXPECT_EQ(m_sound.calls, c.calls);
        // What played stops before the next one starts.
        m_sound.calls.clear();
        Choose(20, L'o');
        ASSERT_FALSE(m_sound.calls.empty());
        if (c.calls[0].starts_with("PlaySoundW")) {
            EXPECT_EQ(m_sound.calls[0], kWaveStop);
        } else if (c.calls[0].starts_with("mci")) {
            EXPECT_EQ(m_sound.calls[0], kMciClose);
        } else {
            EXPECT_EQ(m_sound.calls, c.calls);  // a beep has nothing to stop
        }
        Choose(20, L'z');
    }
    EXPECT_EQ(m_sound.lastWave, SilentWave());
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

TEST_F(Preview, StopEndsWhatPlaysAndTheEndOfAnMp3TurnsStopOff) {
    SetCell(0, m_mp3);
    Choose(0, L'o');
    m_sound.calls.clear();
    Choose(0, L'z');
    EXPECT_EQ(m_sound.calls, std::vector<std::string>{kMciClose});

    Choose(0, L'o');
    m_sound.calls.clear();
    // A late notice about another device changes nothing.
    SendMessageW(Main(), MM_MCINOTIFY, MCI_NOTIFY_ABORTED, m_sound.device + 1);
    RightClick(0);
    ExpectLastMenu(true, true);
    SendMessageW(Main(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, m_sound.device);
    EXPECT_EQ(m_sound.calls, std::vector<std::string>{kMciClose});
    RightClick(0);
    ExpectLastMenu(true, false);
}

TEST_F(Preview, AWaveTurnsStopOffWhenItHasPlayed) {
    SetCell(0, m_wave);
    Choose(0, L'o');
    RightClick(0);
    ExpectLastMenu(true, true);
    m_sound.calls.clear();
    Pump(1600);  // 1 s of sound and the allowance
    EXPECT_EQ(m_sound.calls, std::vector<std::string>{kWaveStop});
    RightClick(0);
    ExpectLastMenu(true, false);
}

TEST_F(Preview, GenerateStopsThePreviewBeforeTheSetIsSaved) {
    // A sound played from a set is held open inside the folder that a save
    // renames: the preview stops before anything is published.
    SetCell(0, m_mp3);
    Choose(0, L'o');
    m_sound.calls.clear();
    SetText(Item(IDC_SETNAME), u"zestaw");
    Command(IDC_GENERATE);
    EXPECT_EQ(m_sound.calls, std::vector<std::string>{kMciClose});
    m_sound.calls.clear();
    DestroyWindow(Main());
    EXPECT_TRUE(m_sound.calls.empty());
}

TEST_F(Preview, InstallingAPackStopsThePreviewBeforeAnythingIsPublished) {
    // As before "Generuj": the sound played may lie in the set that the
    // install replaces. The pack here is refused, so nothing after the
    // install's start can have stopped it.
    SetCell(0, m_mp3);
    Choose(0, L'o');
    m_sound.calls.clear();
    const std::u16string pack = m_temp.Path() + u"\\obca paczka.zip";
    WriteBytesTo(pack, "not a pack");
    m_responder.PlanMessageBoxAnswer(IDYES);  // the question about unsaved work
    DropOnRow(1, {pack});
    EXPECT_EQ(m_sound.calls, std::vector<std::string>{kMciClose});
}

TEST_F(Preview, ClosingTheWindowStopsThePreview) {
    SetCell(0, m_mp3);
    Choose(0, L'o');
    m_sound.calls.clear();
    DestroyWindow(Main());
    EXPECT_EQ(m_sound.calls, std::vector<std::string>{kMciClose});
}

TEST_F(Preview, WhatCannotPlayIsReportedNeverSilently) {
    const std::u16string missing = m_temp.Path() + u"\\brak.mp3";
    const struct {
        const char* name;
        std::u16string value;
        const char* failingCommand;  // MCI command word that fails, or nullptr
        bool waveFails;
        std::u16string message;
        std::vector<std::string> calls;
    } cases[] = {
        {"missing file", missing, nullptr, false, kCannotPlay + missing + kGone, {}},
        {"folder", m_temp.Path(), nullptr, false, kCannotPlay + m_temp.Path() + kNotASound, {}},
        {"MCI cannot open",
         m_mp3,
         "open",
         false,
         kCannotPlay + m_mp3 + u"\nreason 7",
         {MciOpen(m_mp3)}},
        {"MCI cannot play",
         m_mp3,
         "play",
         false,
         kCannotPlay + m_mp3 + u"\nreason 7",
         {MciOpen(m_mp3), "mciSendStringW(play TonvaroPreview notify, window)", kMciClose}},
        {"wave refused",
         m_wave,
         nullptr,
         true,
         kCannotPlay + m_wave,
         {"PlaySoundW(memory of " + std::to_string(SilentWave().size()) +
          " bytes, SND_MEMORY|SND_ASYNC|SND_NODEFAULT)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_sound.calls.clear();
        m_sound.mciErrors.clear();
        if (c.failingCommand != nullptr) {
            m_sound.mciErrors[c.failingCommand] = 277;
        }
        m_sound.waveStarts = !c.waveFails;
        m_responder.messageBoxes.clear();
        SetCell(9, c.value);
        Choose(9, L'o');
        ExpectOneMessageBox(c.message, u"Błąd", true);
        EXPECT_EQ(m_sound.calls, c.calls);
        RightClick(9);
        ExpectLastMenu(true, false);
    }
}

// A WAV is read whole once, and those very bytes are checked and played. The
// file changes right after its first read, as another program may change it
// between the check and the play: what plays is what was read and checked,
// and what is no sound then never plays.
TEST_F(Preview, AWavePlaysTheBytesItChecked) {
    std::string otherWave = SilentWave();
    std::fill(otherWave.begin() + 44, otherWave.end(), '\x7F');
    const struct {
        const char* name;
        std::string swappedIn;
        bool plays;
    } cases[] = {
        {"swapped for a text file", "To nie jest dźwięk, tylko tekst.", false},
        {"swapped for a WAV cut inside its data header", SilentWave().substr(0, 40), false},
        {"swapped for another WAV", otherWave, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytesTo(m_wave, SilentWave());
        SetCell(9, m_wave);
        m_sound.calls.clear();
        m_sound.lastWave.clear();
        m_responder.messageBoxes.clear();
        m_files.wholeReads.clear();
        int reads = 0;
        m_files.afterRead = [&](const std::u16string& path) {
            if (path == m_wave && ++reads == 1) {
                WriteBytesTo(m_wave, c.swappedIn);
            }
        };
        Choose(9, L'o');
        m_files.afterRead = nullptr;
        EXPECT_EQ(m_files.wholeReads, std::vector<std::u16string>{m_wave});
        if (c.plays) {
            EXPECT_TRUE(m_responder.messageBoxes.empty());
            EXPECT_EQ(m_sound.lastWave, c.swappedIn);
            Choose(9, L'z');
        } else {
            ExpectOneMessageBox(kCannotPlay + m_wave + kNotASound, u"Błąd", true);
            EXPECT_EQ(m_sound.calls, std::vector<std::string>{});
        }
    }
}

// Every item of the menu has a letter no other item has: under Wine a
// letter two items share runs the first of them at once.
TEST_F(Preview, EveryMenuItemHasALetterOfItsOwn) {
    RightClick(2);
    ASSERT_EQ(m_responder.menus.size(), 1u);
    std::set<char16_t> letters;
    for (const auto& item : m_responder.menus[0].items) {
        if (item.id == 0) {
            continue;
        }
        const size_t mark = item.text.find(u'&');
        ASSERT_NE(mark, std::u16string::npos) << testing::PrintToString(item.text);
        ASSERT_LT(mark + 1, item.text.size());
        const char16_t letter = static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(
            CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(item.text[mark + 1])))));
        EXPECT_TRUE(letters.insert(letter).second) << testing::PrintToString(item.text);
    }
    // "P" packs: with nothing saved beside the program it asks whether to
    // save first ("Nie" answered), and the row keeps its value, which
    // "Ustaw..." would have replaced.
    SetSource(2);
    m_responder.menus.clear();
    m_responder.PlanMessageBoxAnswer(IDNO);
    Choose(2, L'p');
    EXPECT_EQ(Cell(2, 1), u"");
    ASSERT_EQ(m_responder.menus.size(), 1u);
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    EXPECT_EQ(m_responder.messageBoxes[0].text,
              u"Zestaw nie jest zapisany w folderze programu. Zapisać go teraz i spakować?");
}

TEST_F(Preview, MenuSetAndClearDoWhatTheButtonsDo) {
    SetSource(2);
    Choose(6, L's');
    EXPECT_EQ(Cell(6, 1), u"%warning%");
    Choose(6, L'u');
    EXPECT_EQ(Cell(6, 1), u"");
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

// The real sound calls under Wine, with a sound device (ALSA's null device,
// set by the test script) and the decoders of the system.
class RealPlayback : public Preview {
protected:
    RealPlayback() : Preview(true) {
        const char* folder = std::getenv("TONVARO_SOUND_FIXTURES");
        if (folder != nullptr) {
            const std::wstring windows = WindowsPathFromLinux(folder);
            m_spokenWave = std::u16string(windows.begin(), windows.end()) + u"\\dzwonek ćma.wav";
            m_spokenMp3 = std::u16string(windows.begin(), windows.end()) + u"\\dzwonek ćma.mp3";
        }
    }

    void SetUp() override {
        ASSERT_FALSE(m_spokenMp3.empty())
            << "TONVARO_SOUND_FIXTURES names no folder; scripts/test.sh makes the fixtures";
        ASSERT_GT(waveOutGetNumDevs(), 0u) << "no sound device: ALSA_CONFIG_PATH as in test.sh";
    }

    static std::wstring Mode() {
        wchar_t mode[64] = {};
        const MCIERROR error = mciSendStringW(L"status TonvaroPreview mode", mode, 64, nullptr);
        return error == 0 ? mode : L"error " + std::to_wstring(error);
    }

    std::u16string m_spokenWave;
    std::u16string m_spokenMp3;
};

TEST_F(RealPlayback, AnMp3PlaysThroughMciAndTheWindowLearnsWhenItEnds) {
    SetCell(0, m_spokenMp3);
    Choose(0, L'o');
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    EXPECT_EQ(Mode(), L"playing");
    RightClick(0);
    ExpectLastMenu(true, true);

    // The notice of the end closes the device; "Zatrzymaj" is off then.
    const DWORD start = GetTickCount();
    while (Mode() == L"playing" && GetTickCount() - start < 20000) {
        Pump(100);
    }
    EXPECT_NE(Mode(), L"playing");
    RightClick(0);
    ExpectLastMenu(true, false);
}

TEST_F(RealPlayback, StopEndsAnMp3AtOnce) {
    SetCell(0, m_spokenMp3);
    Choose(0, L'o');
    ASSERT_EQ(Mode(), L"playing");
    Choose(0, L'z');
    EXPECT_NE(Mode(), L"playing");
    // Playing it again opens the same alias again.
    Choose(0, L'o');
    EXPECT_EQ(Mode(), L"playing");
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

TEST_F(RealPlayback, AWaveWithPolishLettersInItsNamePlays) {
    SetCell(0, m_spokenWave);
    Choose(0, L'o');
    EXPECT_TRUE(m_responder.messageBoxes.empty());
    RightClick(0);
    ExpectLastMenu(true, true);
}

TEST_F(RealPlayback, AFileTheSystemCannotDecodeIsReportedWithItsReason) {
    const std::u16string fake = m_temp.Path() + u"\\tekst.mp3";
    WriteBytesTo(fake, "to nie jest dźwięk, tylko tekst");
    SetCell(0, fake);
    Choose(0, L'o');
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    const std::u16string& text = m_responder.messageBoxes[0].text;
    const std::u16string start = kCannotPlay + fake + u"\n";
    EXPECT_EQ(text.rfind(start, 0), 0u) << testing::PrintToString(text);
    EXPECT_GT(text.size(), start.size());  // the system's reason follows
    RightClick(0);
    ExpectLastMenu(true, false);
}

}  // namespace
