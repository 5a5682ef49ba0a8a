// The list of sets beside the program, against the reads it cannot do
// without. A program folder of <sets> sets ("zestaw 0001" on), each a
// descriptor naming 32 small real WAV files in its own folder, is made in
// the work folder. The sides take turns, round by round:
//   A: ListSets over that folder;
//   B: a plain loop that reads every descriptor whole and the first
//      kSoundReadLimit bytes of each sound (the bytes the reader needs),
//      each file opened and closed once.
// Then the real dialog "Zestawy w folderze programu" lists the same folder,
// once per round, while another thread sends its owner window (on the
// dialog's thread) WM_NULL again and again, from just before the dialog
// opens until every set shows: the longest wait for an answer is how long
// the window was held.
//
//   tonvaro_set_list_bench <rounds> [work folder [sets]]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/FigureLine.h"
#include "bench/Stopwatch.h"
#include "catalogue/Catalogue.h"
#include "platform/Win32SystemOperations.h"
#include "sound/SoundContent.h"
#include "store/SetList.h"
#include "tests/support/WinePath.h"
#include "ui/SetListDialog.h"
#include "ui/SetListView.h"

namespace {

constexpr size_t kSoundBytes = 2048;
constexpr double kTimeoutSeconds = 300;
constexpr wchar_t kTitle[] = L"Zestawy w folderze programu";

void Fail(const char* what) {
    std::fprintf(stderr, "set list bench: %s\n", what);
    std::exit(1);
}

std::u16string SetName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), "zestaw %04d", number);
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());  // ASCII names only
}

bool WriteFileBytes(const std::u16string& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The sets, each a descriptor and a folder of 32 WAVs; every file's path for
// the reference loop.
void MakeSets(const std::u16string& apps, int count, std::vector<std::u16string>& descriptors,
              std::vector<std::u16string>& sounds) {
    for (int number = 1; number <= count; ++number) {
        const std::u16string name = SetName(number);
        const std::vector<std::u16string> made = MakeSources(apps + name, kSoundBytes);
        std::string xml =
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<zykChimes author=\"Bench\" description=\"\">\n";
        for (unsigned event = 0; event < kEventCount; ++event) {
            xml += "\t<item type=\"" + Narrow(EventId(event)) + "\" file=\"" + Narrow(name) +
                   "\\sound" + std::to_string(event) + ".wav\"/>\n";
        }
        xml += "</zykChimes>\n";
        const std::u16string descriptor = apps + name + u".xml";
        if (made.size() != kEventCount || !WriteFileBytes(descriptor, xml)) {
            Fail("sets not made");
        }
        descriptors.push_back(descriptor);
        sounds.insert(sounds.end(), made.begin(), made.end());
    }
}

// Reads up to limit bytes of a file opened once; false when it cannot be.
bool ReadStart(const std::u16string& path, DWORD limit, std::string& buffer) {
    const HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size = {};
    DWORD got = 0;
    bool ok = GetFileSizeEx(file, &size) != FALSE;
    if (ok) {
        const DWORD wanted = static_cast<DWORD>(std::min<LONGLONG>(size.QuadPart, limit));
        buffer.resize(wanted);
        ok = wanted == 0 || (ReadFile(file, buffer.data(), wanted, &got, nullptr) && got == wanted);
    }
    CloseHandle(file);
    return ok;
}

// Set by set, as the reader goes: the descriptor, then its 32 sounds.
bool ReferenceLoop(const std::vector<std::u16string>& descriptors,
                   const std::vector<std::u16string>& sounds) {
    std::string buffer;
    for (size_t set = 0; set < descriptors.size(); ++set) {
        if (!ReadStart(descriptors[set], 1u << 20, buffer)) {
            return false;
        }
        for (size_t event = 0; event < kEventCount; ++event) {
            if (!ReadStart(sounds[set * kEventCount + event], static_cast<DWORD>(kSoundReadLimit),
                           buffer)) {
                return false;
            }
        }
    }
    return true;
}

// The dialog's reading as the program's own: the store's two steps over
// the folder; nothing else is done to a set.
class BenchActions : public SetListActions {
public:
    BenchActions(SystemOperations& system, std::u16string folder)
        : m_system(system), m_folder(std::move(folder)) {}
    bool FindSets(std::vector<std::u16string>& names) override {
        return FindSetNames(m_system, m_folder, names);
    }
    void ReadSets(const std::vector<std::u16string>& names, std::vector<ListedSet>& sets,
                  const std::atomic<bool>& stop) override {
        ReadListedSets(m_system, m_folder, names, sets, &stop);
    }
    void Pack(HWND, const std::u16string&) override {}
    std::u16string Rename(HWND, const std::u16string&, const std::u16string&) override {
        return {};
    }
    bool Delete(HWND, const std::u16string&) override { return false; }
    void ShowInFolder(HWND, const std::u16string&) override {}

private:
    SystemOperations& m_system;
    std::u16string m_folder;
};

std::atomic<HWND> g_dialog{nullptr};

LRESULT CALLBACK NoticeDialog(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        if (lstrcmpW(title, kTitle) == 0) {
            g_dialog = window;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct DialogRound {
    double longestAnswer = 0;  // seconds
    double listed = 0;         // seconds from opening until every set showed
    double longestAt = 0;      // seconds from opening until the longest wait began
    int answers = 0;
};

struct Pinger {
    HWND owner;
    int count;
    double opened;
    DialogRound round;
};

// Sends the owner WM_NULL again and again, a millisecond apart, until the dialog shows count
// rows, then closes it with "Zamknij".
DWORD WINAPI Ping(void* data) {
    auto& pinger = *static_cast<Pinger*>(data);
    DialogRound& round = pinger.round;
    for (;;) {
        const double sent = Now();
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(pinger.owner, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer)) {
            return 1;
        }
        if (Now() - sent > round.longestAnswer) {
            round.longestAnswer = Now() - sent;
            round.longestAt = sent - pinger.opened;
        }
        ++round.answers;
        const HWND dialog = g_dialog;
        if (dialog == nullptr) {
            continue;
        }
        if (SendMessageW(GetDlgItem(dialog, IDC_SETS), LVM_GETITEMCOUNT, 0, 0) >= pinger.count) {
            round.listed = Now() - pinger.opened;
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
        if (Now() - pinger.opened > kTimeoutSeconds) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // listed stays 0: a failure
            return 1;
        }
        // A pause between two messages, so that the pings themselves (each a
        // round trip to Wine's server) do not slow the reading they watch.
        Sleep(1);
    }
}

// One opening of the dialog over the folder, pinged from another thread
// from just before it opens until it shows count rows.
DialogRound ListInDialog(HWND owner, BenchActions& actions, int count) {
    g_dialog = nullptr;
    Pinger pinger{owner, count, Now(), {}};
    const HANDLE thread = CreateThread(nullptr, 0, Ping, &pinger, 0, nullptr);
    if (thread == nullptr) {
        Fail("no thread to ping from");
    }
    SetListDialog dialog(actions, nullptr, 96);
    dialog.DoModal(owner);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return pinger.round;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tonvaro_set_list_bench <rounds> [work folder [sets]]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring work = temp;
    if (argc > 2) {
        work = WindowsPathFromLinux(argv[2]) + L"\\";
    }
    const int count = argc > 3 ? std::atoi(argv[3]) : 1000;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    const std::u16string root =
        U(work) + u"tonvaro-set-list-bench-" + U(std::to_wstring(GetCurrentProcessId()));
    const std::u16string apps = root + u"\\Apps\\";
    CreateDirectoryW(W(root), nullptr);
    CreateDirectoryW(W(apps), nullptr);
    std::vector<std::u16string> descriptors;
    std::vector<std::u16string> sounds;
    const double making = Now();
    MakeSets(apps, count, descriptors, sounds);
    std::printf("%d sets of 32 x %zu-byte WAVs made in %.1f s\n", count, kSoundBytes,
                Now() - making);

    Win32SystemOperations system;
    std::vector<double> listSeconds;
    std::vector<double> loopSeconds;
    std::vector<double> ratios;
    // Round -1 warms the caches after the sets were written and is not counted.
    for (int round = -1; round < rounds; ++round) {
        double a = 0;
        double b = 0;
        for (int turn = 0; turn < 2; ++turn) {
            // The sides take turns going first.
            if ((round + 2 + turn) % 2 == 0) {
                std::vector<ListedSet> sets;
                const double start = Now();
                const bool listed = ListSets(system, apps, sets);
                a = Now() - start;
                if (!listed || static_cast<int>(sets.size()) != count ||
                    sets.front().sounds != static_cast<int>(kEventCount) ||
                    StateText(sets.front()) != u"w porządku") {
                    Fail("ListSets did not list every set whole");
                }
            } else {
                const double start = Now();
                if (!ReferenceLoop(descriptors, sounds)) {
                    Fail("reference loop failed");
                }
                b = Now() - start;
            }
        }
        if (round >= 0) {
            listSeconds.push_back(a);
            loopSeconds.push_back(b);
            ratios.push_back(a / b);
        }
    }

    // The dialog's thread owns this window: while it answers, so does the
    // dialog.
    const HWND owner = CreateWindowExW(0, L"Static", L"Tonvaro", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                       100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HHOOK hook = SetWindowsHookExW(WH_CBT, NoticeDialog, nullptr, GetCurrentThreadId());
    BenchActions actions(system, apps);
    std::vector<double> longest;
    std::vector<double> listedInDialog;
    std::vector<double> longestAt;
    double worst = 0;
    int answers = 0;
    for (int round = -1; round < rounds; ++round) {
        const DialogRound measured = ListInDialog(owner, actions, count);
        if (measured.listed == 0) {
            Fail("the dialog did not list every set");
        }
        if (round >= 0) {
            longest.push_back(measured.longestAnswer);
            listedInDialog.push_back(measured.listed);
            longestAt.push_back(measured.longestAt);
            worst = std::max(worst, measured.longestAnswer);
            answers += measured.answers;
        }
    }
    UnhookWindowsHookEx(hook);

    // What the window's thread does itself: the folder's one listing as the
    // dialog opens, and showing the sets once read.
    std::vector<double> finding;
    std::vector<double> filling;
    std::vector<ListedSet> read;
    ListSets(system, apps, read);
    const HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 600, 400,
                                      owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    InitSetListView(list, 96);
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::u16string> names;
        double start = Now();
        FindSetNames(system, apps, names);
        finding.push_back(Now() - start);
        start = Now();
        FillSetListView(list, read, kNameColumn, true);
        filling.push_back(Now() - start);
    }
    DestroyWindow(owner);
    RemoveTree(root);

    std::printf("%d sets, medians of %d rotating rounds after one warm-up round\n", count, rounds);
    std::printf("  A ListSets                          %9.1f ms\n", Median(listSeconds) * 1000);
    std::printf("  B descriptors and sound headers read %8.1f ms\n", Median(loopSeconds) * 1000);
    std::printf("  A/B                                 %9.3f\n", Median(ratios));
    std::printf("  the dialog until every set shows    %9.1f ms\n", Median(listedInDialog) * 1000);
    std::printf(
        "  longest answer of its window        %9.1f ms (median of rounds; %.1f ms at "
        "worst, %d answers)\n",
        Median(longest) * 1000, worst * 1000, answers);
    std::printf("  the longest wait began              %9.1f ms after the dialog began to open\n",
                Median(longestAt) * 1000);
    std::printf(
        "  of which on the window's thread: the folder listed %.1f ms, the rows shown "
        "(on a hidden list) %.1f ms\n",
        Median(finding) * 1000, Median(filling) * 1000);
    const std::string name = "the list of " + std::to_string(count) + " sets of 32 WAVs, ListSets";
    PrintTimeFigure(name.c_str(), Median(listSeconds), "descriptors and sound headers read",
                    Median(loopSeconds), Median(ratios), 1.5);
    char value[64];
    char reference[160];
    std::snprintf(value, sizeof(value), "%.1f ms", Median(longest) * 1000);
    std::snprintf(reference, sizeof(reference), "the dialog listing them in %.1f ms",
                  Median(listedInDialog) * 1000);
    const std::string answered =
        "the window answers while the list of " + std::to_string(count) + " sets is read";
    PrintFigure(answered.c_str(), value, reference, Median(longest) * 1000, 100);
    return 0;
}
