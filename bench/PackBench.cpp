// Packing and installing a set against their limits. Two steps, with a
// pack made by Info-ZIP's "zip -6" in between (by scripts/bench.sh):
//
//   tonvaro_pack_bench make <work folder>
//       32 sound files of 16 MB and the set "zestaw" generated from them in
//       <work>\program.
//   tonvaro_pack_bench run <rounds> <work folder>
//       Packing: A PackSet of that set against B a loop that copies each of
//       the same files and computes its zlib CRC-32. Installing
//       <work>\zip6.zip: A InstallSet into a fresh program folder against B a
//       loop that inflates each of the same archive's entries with zlib,
//       checks its CRC-32, writes and flushes it. The sides take turns round
//       by round; medians, the medians of the per-round ratios (the figures
//       for the table) and the process's peak working set over what it held
//       before the first round are printed. Memory against the idle window
//       is tonvaro_pack_memory_bench's.
#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchWindow.h"
#include "bench/FigureLine.h"
#include "bench/PackReferences.h"
#include "bench/Stopwatch.h"
#include "bench/TimedSystem.h"
#include "packs/InstallSet.h"
#include "packs/PackSet.h"
#include "platform/Win32OemCodePage.h"
#include "tests/support/WinePath.h"
#include "zip/ZipReader.h"

namespace {

std::size_t WorkingSet(bool peak) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

void Report(const char* label, const std::vector<double>& a, const std::vector<double>& b,
            const char* sideA, const char* sideB, const char* figure) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size(); ++i) {
        ratios.push_back(a[i] / b[i]);
    }
    std::printf("%-10s A %s %9.2f ms   B %s %9.2f ms   A/B %.3f\n", label, sideA, Median(a) * 1000,
                sideB, Median(b) * 1000, Median(ratios));
    PrintTimeFigure(figure, Median(a), sideB, Median(b), Median(ratios), 1.10);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tonvaro_pack_bench make <work> | run <rounds> <work>\n");
        return 2;
    }
    const std::string step = argv[1];
    const std::u16string work = U(WindowsPathFromLinux(argv[argc - 1]));
    const std::u16string program = work + u"\\program";
    TimedSystem system;
    system.programPath = program + u"\\Tonvaro.exe";
    BenchWindow window(u"bench");
    if (step == "make") {
        CreateDirectoryW(W(work), nullptr);
        CreateDirectoryW(W(program), nullptr);
        window.rows = MakeSources(work + u"\\sources", 16u << 20);
        GenerateSet(window, system);
        if (window.message != u"Poprawnie wygenerowano zestaw!") {
            Fail("generation");
        }
        return 0;
    }
    const int rounds = std::atoi(argv[2]);
    const Win32OemCodePage oem;
    const SetPaths paths = SetPathsFor(program + u"\\", u"zestaw");
    std::vector<std::u16string> sounds;
    for (int i = 0; i < 32; ++i) {
        sounds.push_back(paths.folder + u"\\sound" + U(std::to_wstring(i)) + u".wav");
    }
    FileSource zip6(work + u"\\zip6.zip");
    const ZipListing listing = ReadZipListing(zip6, oem);
    if (listing.problem != ZipProblem::None) {
        Fail("reading zip6.zip");
    }

    const std::size_t idle = WorkingSet(false);
    std::vector<double> pack, copy, install, inflate;
    for (int round = -1; round < rounds; ++round) {
        for (int turn = 0; turn < 4; ++turn) {
            const int side = (round + 4 + turn) % 4;
            const double start = Now();
            if (side == 0) {
                window.message.clear();
                if (!PackSet(window, system, oem, paths, work + u"\\packed.zip")) {
                    Fail("packing");
                }
            } else if (side == 1) {
                if (!CopyWithCrcLoop(sounds, work + u"\\copies")) {
                    Fail("copying");
                }
            } else if (side == 2) {
                TimedSystem friendSystem;
                friendSystem.programPath = work + u"\\friend\\Tonvaro.exe";
                CreateDirectoryW(W(work + u"\\friend"), nullptr);
                if (!InstallSet(window, friendSystem, oem, work + u"\\zip6.zip").installed) {
                    Fail("installing");
                }
            } else if (!InflateCheckAndFlushLoop(zip6, listing.entries, work + u"\\inflated")) {
                Fail("inflating");
            }
            const double seconds = Now() - start;
            if (round >= 0) {
                (side == 0   ? pack
                 : side == 1 ? copy
                 : side == 2 ? install
                             : inflate)
                    .push_back(seconds);
            }
            DeleteFileW(W(work + u"\\packed.zip"));
            RemoveTree(work + u"\\copies");
            RemoveTree(work + u"\\friend");
            RemoveTree(work + u"\\inflated");
        }
    }
    std::printf("medians of %d alternating rounds after one warm-up round\n", rounds);
    Report("packing", pack, copy, "PackSet", "copy-and-CRC-32 loop",
           "packing 32 x 16 MB, PackSet in process");
    Report("installing", install, inflate, "InstallSet", "inflate-CRC-32-write-flush loop",
           "installing a zip -6 pack of 32 x 16 MB, InstallSet in process");
    std::printf("peak working set %.1f MB over the %.1f MB held before the first round\n",
                (static_cast<double>(WorkingSet(true)) - static_cast<double>(idle)) / 1048576.0,
                static_cast<double>(idle) / 1048576.0);
    // What the CRC-32 that every ZIP entry carries costs alone: zlib's
    // crc32 over the same amount of bytes, from memory.
    std::vector<unsigned char> block(16u << 20, 0x5A);
    std::vector<double> crcs;
    for (int round = 0; round < rounds; ++round) {
        const double start = Now();
        uLong crc = crc32(0, nullptr, 0);
        for (int i = 0; i < 32; ++i) {
            crc = crc32(crc, block.data(), static_cast<uInt>(block.size()));
        }
        crcs.push_back(Now() - start + (crc == 1 ? 1 : 0));
    }
    std::printf("zlib crc32 over 32 x 16 MB in memory: %.2f ms\n", Median(crcs) * 1000);
    return 0;
}
