// Set generation against the file-copy limit. Side A: GenerateSet with the
// real Win32 side and a window stand-in whose message box only records.
// Side B: the reference loop over the same files to fresh destinations: a
// bare CopyFileW loop, or with "flushed" (for a folder on a disk) a loop
// that copies and flushes each file, since a save that must survive a power
// cut flushes what the bare loop leaves to the system's write-back.
// Side C: side A with the flushes of the copies, the descriptor and the
// journal left out (a seam of the benchmark's own system side), to show what
// they cost. The sides take turns round by round; medians, their ratios and
// where side A spends its time are printed, and the figures for the table.
//
//   tonvaro_generate_bench [rounds [work folder [bare|flushed]]]
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/FigureLine.h"
#include "bench/Stopwatch.h"
#include "bench/BenchWindow.h"
#include "bench/TimedSystem.h"
#include "tests/support/WinePath.h"
#include "generate/GenerateSet.h"

namespace {

// The loop side B runs, and how the table names it.
struct Reference {
    bool (*loop)(const std::vector<std::u16string>&, const std::u16string&);
    const char* name;
};

struct Result {
    double generate;
    double copy;
    double ratio;
};

Result Measure(const std::u16string& root, const std::vector<std::u16string>& sources, int rounds,
               const Reference& reference, const char* label) {
    std::vector<double> generate;
    std::vector<double> unflushed;
    std::vector<double> copy;
    std::vector<std::array<double, TimedSystem::kPartCount>> parts;
    std::vector<double> rest;
    std::vector<std::array<double, TimedSystem::kPartCount>> unflushedParts;
    // Round -1 warms the caches after the sources were written and is not counted.
    for (int round = -1; round < rounds; ++round) {
        // The sides take turns going first, so none always meets a warmer cache.
        for (int turn = 0; turn < 3; ++turn) {
            const int side = (round + 3 + turn) % 3;
            const std::u16string folder = root + (side == 1 ? u"\\B" : u"\\A");
            CreateDirectoryW(W(folder), nullptr);
            double seconds = 0;
            if (side != 1) {
                BenchWindow window(u"bench");
                window.rows = sources;
                TimedSystem system;
                system.programPath = folder + u"\\Tonvaro.exe";
                system.flush = side == 0;
                const double start = Now();
                GenerateSet(window, system);
                seconds = Now() - start;
                if (window.message != u"Poprawnie wygenerowano zestaw!") {
                    std::fprintf(stderr, "generation failed\n");
                    std::exit(1);
                }
                if (round >= 0) {
                    (side == 0 ? generate : unflushed).push_back(seconds);
                    (side == 0 ? parts : unflushedParts).push_back(system.spent);
                    if (side == 0) {
                        double timed = 0;
                        for (const double part : system.spent) {
                            timed += part;
                        }
                        rest.push_back(seconds - timed);
                    }
                }
            } else {
                const double start = Now();
                if (!reference.loop(sources, folder + u"\\zestaw")) {
                    std::fprintf(stderr, "copy failed\n");
                    std::exit(1);
                }
                seconds = Now() - start;
                if (round >= 0) {
                    copy.push_back(seconds);
                }
            }
            RemoveTree(folder);
        }
    }
    // The ratio is taken round by round, A against the B run right beside it,
    // so that a slow spell of the machine hits both sides of one ratio.
    std::vector<double> ratios;
    std::vector<double> unflushedRatios;
    std::vector<double> flushCosts;
    for (size_t i = 0; i < generate.size(); ++i) {
        ratios.push_back(generate[i] / copy[i]);
        unflushedRatios.push_back(unflushed[i] / copy[i]);
        flushCosts.push_back(generate[i] - unflushed[i]);
    }
    const Result result{Median(generate), Median(copy), Median(ratios)};
    std::printf("%-22s A GenerateSet %9.2f ms   B %s %9.2f ms   A/B %.3f\n", label,
                result.generate * 1000, reference.name, result.copy * 1000, result.ratio);
    std::printf("%-22s C A without flushes %9.2f ms   C/B %.3f   flushes cost A-C %.2f ms\n", "",
                Median(unflushed) * 1000, Median(unflushedRatios), Median(flushCosts) * 1000);
    PrintParts("  A spends", parts);
    std::printf(
        "  A outside the system side (building the descriptor, the checks of names) %.1f ms\n",
        Median(rest) * 1000);
    PrintParts("  C spends", unflushedParts);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring work = temp;
    if (argc > 2) {
        work = WindowsPathFromLinux(argv[2]) + L"\\";
    }
    const std::u16string root =
        U(work) + u"tonvaro-bench-" + U(std::to_wstring(GetCurrentProcessId()));
    CreateDirectoryW(W(root), nullptr);

    const bool flushed = argc > 3 && std::strcmp(argv[3], "flushed") == 0;
    const Reference bare{CopyLoop, "CopyFileW loop"};
    const Reference reference = flushed ? Reference{CopyAndFlushLoop, "copy-and-flush loop"} : bare;

    std::printf("medians of %d alternating rounds after one warm-up round\n", rounds);
    const Result large = Measure(root, MakeSources(root + u"\\large", 16u << 20), rounds, reference,
                                 "32 x 16 MB sounds");
    PrintTimeFigure("generation 32 x 16 MB, GenerateSet in process", large.generate, reference.name,
                    large.copy, large.ratio, flushed ? 1.05 : 1.10);
    // A small set is a matter of fixed costs, which the flushes of a disk
    // would hide: it is measured where the copies go to memory.
    if (!flushed) {
        const Result small = Measure(root, MakeSources(root + u"\\small", 50u << 10), rounds * 3,
                                     bare, "32 x 50 KB sounds");
        PrintTimeFigure("generation 32 x 50 KB, GenerateSet in process", small.generate, bare.name,
                        small.copy, small.ratio, 1.5);
    }
    RemoveTree(root);
    return 0;
}
