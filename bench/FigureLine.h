#pragma once

#include <cstdio>

// One result for the table scripts/bench.sh prints, on a line of its own:
//
//   figure<TAB>name<TAB>value<TAB>reference<TAB>compared<TAB>budget
//
// "value" and "reference" are what was measured, units included; "compared"
// is the number the budget applies to (a ratio, or a difference in MB) and
// "budget" its upper limit as "<=N", so that the script can tell whether it
// was met without knowing what the figure is.
inline void PrintFigure(const char* name, const char* value, const char* reference, double compared,
                        double budget) {
    std::printf("figure\t%s\t%s\t%s\t%.3f\t<=%.2f\n", name, value, reference, compared, budget);
}

// A time against a reference time: the ratio is the median of per-round
// ratios, given by the caller.
inline void PrintTimeFigure(const char* name, double seconds, const char* referenceName,
                            double referenceSeconds, double ratio, double budget) {
    char value[64];
    char reference[160];
    std::snprintf(value, sizeof(value), "%.1f ms", seconds * 1000);
    std::snprintf(reference, sizeof(reference), "%s %.1f ms", referenceName,
                  referenceSeconds * 1000);
    PrintFigure(name, value, reference, ratio, budget);
}

// Memory against a reference amount: compared is the excess in MB, given by
// the caller (a median of per-round differences, or one difference).
inline void PrintMemoryFigure(const char* name, double bytes, const char* referenceName,
                              double referenceBytes, double excessBytes, double budgetMegabytes) {
    constexpr double kMegabyte = 1048576.0;
    char value[64];
    char reference[160];
    std::snprintf(value, sizeof(value), "%.2f MB", bytes / kMegabyte);
    std::snprintf(reference, sizeof(reference), "%s %.2f MB", referenceName,
                  referenceBytes / kMegabyte);
    PrintFigure(name, value, reference, excessBytes / kMegabyte, budgetMegabytes);
}
