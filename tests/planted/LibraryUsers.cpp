// Every place in the program that loads a library while it runs, called once
// through the program's own code, each checked to still work:
//
//   tonvaro_library_users <sound.wav> <sound.mp3 | -> <file to pick | ->
//
// the explorer-style questions (comctl32, uxtheme), a WAV preview and, when
// an MP3 is named, an MP3 opened through MCI (winmm), a drop read (shell32),
// a control's accessible name asked for (oleacc, oleaut32),
// and, when a file is named, the classic file dialog (comdlg32), filled in
// from a second thread. tests/planted/planted-libraries.sh runs it from a
// folder that holds planted copies of those libraries. Prints one "ok:" or
// "FAILED:" line a check; the exit code is the number of failures.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ui/ExplorerStyle.h"
#include "ui/FileDrop.h"
#include "ui/SoundSystem.h"
#include "win/AccessibleName.h"
#include "win/ClassicFileDialog.h"

namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    g_failures += ok ? 0 : 1;
}

std::u16string U16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

void AskThemeQuestions() {
    SystemThemeFacts facts;
    // Wine's comctl32 says 5.81 whatever the manifest asks, Windows 7's v6 says
    // 6: either way an answer from the library that is loaded.
    std::printf("note: common controls above 5: %d\n", facts.CommonControlsAbove5());
    Check(facts.ThemeActive(), "the theme library answers IsThemeActive");
    Check(facts.AppThemed(), "the theme library answers IsAppThemed");
    // A window of a class of its own: Wine's common controls load the theme
    // library for their windows themselves, by bare name, from the program's
    // folder first, whatever the program does (measured under Wine 8).
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TonvaroPlainWindow";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 100, 100,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
    Check(window != nullptr, "a window to style");
    ApplyExplorerStyle(window);
    DestroyWindow(window);
}

void PlaySounds(const std::wstring& wav, const std::wstring& mp3) {
    Win32SoundSystem sound;
    std::ifstream in(wav.c_str(), std::ios::binary);
    const std::string wave{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Check(!wave.empty(), "the WAV read");
    Check(sound.PlayWaveFromMemory(wave), "the WAV plays from memory");
    sound.StopWave();
    if (mp3 == L"-") {
        return;
    }
    const DWORD opened =
        sound.SendMciString(u"open \"" + U16(mp3) + u"\" type mpegvideo alias planted", nullptr);
    Check(opened == 0, "the MP3 opens through MCI (error " + std::to_string(opened) + ")");
    sound.SendMciString(u"close planted", nullptr);
}

// A drop of one file as the shell makes it, read back through the program.
void ReadOneDrop(const std::wstring& path) {
    const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = {12, 34};
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(),
                path.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    POINT point = {};
    std::vector<std::u16string> paths;
    Check(ReadDrop(static_cast<HDROP>(memory), point, paths), "the drop read");
    Check(paths.size() == 1 && paths[0] == U16(path), "the drop names the file");
    Check(point.x == 12 && point.y == 34, "the drop's point");
}

// A named control asked for its accessible object, as a screen reader's
// accessibility library asks: the answer is made with the system's
// accessibility library. (The object is not taken back: that would need the
// library in this program's own imports, loaded from beside it.)
void AskForAnAccessibleName() {
    const HWND window = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    Check(window != nullptr, "a control to name");
    SetAccessibleName(window, L"Zdarzenia i dźwięki");
    const LRESULT answer =
        SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<LONG>(OBJID_CLIENT)));
    Check(answer > 0, "the control answers with an accessible object");
    DestroyWindow(window);
}

BOOL CALLBACK FindOurDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        lstrcmpW(className, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Waits for the dialog, types the path into its name box and presses OK;
// gives up when the dialog has ended without it.
void FillFileDialog(const std::wstring& path, const std::atomic<bool>& ended) {
    for (int tries = 0; tries < 600 && !ended; ++tries) {
        HWND dialog = nullptr;
        EnumWindows(FindOurDialog, reinterpret_cast<LPARAM>(&dialog));
        if (dialog != nullptr) {
            HWND name = GetDlgItem(dialog, 0x47C);
            if (name == nullptr) {
                name = GetDlgItem(dialog, 0x480);
            }
            Sleep(300);
            SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        Sleep(100);
    }
}

void PickWithClassicDialog(const std::wstring& path) {
    ClassicFileDialog dialog;
    dialog.filterName = L"Dźwięki";
    dialog.filterPattern = L"*.mp3;*.wav";
    dialog.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    std::atomic<bool> ended = false;
    std::thread filler(FillFileDialog, path, std::cref(ended));
    const std::u16string picked = dialog.Open(nullptr);
    ended = true;
    filler.join();
    Check(picked == U16(path), "the classic dialog gives the typed file");
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count != 4) {
        std::fprintf(stderr, "usage: tonvaro_library_users <wav> <mp3 | -> <file to pick | ->\n");
        return 100;
    }
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    AskThemeQuestions();
    PlaySounds(arguments[1], arguments[2]);
    ReadOneDrop(arguments[1]);
    AskForAnAccessibleName();
    if (std::wstring(arguments[3]) != L"-") {
        PickWithClassicDialog(arguments[3]);
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return g_failures;
}
