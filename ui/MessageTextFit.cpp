#include "ui/MessageTextFit.h"

#include <vector>

namespace {

constexpr char16_t kEllipsis = u'\u2026';

// Where the box may break a line by itself.
bool IsBreak(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// A code unit that belongs to the one before it: the second half of a
// surrogate pair, or a combining mark (a letter written as its base and its
// accent, such as "a" and U+0328 for "ą").
bool ContinuesPrevious(char16_t c) {
    return (c >= 0xDC00 && c <= 0xDFFF) || (c >= 0x0300 && c <= 0x036F);
}

// The first `keep` code units of a run, or fewer so that no character is cut.
size_t StartCut(std::u16string_view text, size_t keep) {
    while (keep > 0 && keep < text.size() && ContinuesPrevious(text[keep])) {
        --keep;
    }
    return keep;
}

// Where the last `keep` code units begin, or later so that no character is cut.
size_t EndCut(std::u16string_view text, size_t keep) {
    size_t from = text.size() - keep;
    while (from < text.size() && ContinuesPrevious(text[from])) {
        ++from;
    }
    return from;
}

std::u16string Shortened(std::u16string_view text, size_t keep) {
    const size_t start = StartCut(text, keep - keep / 2);
    const size_t end = EndCut(text, keep / 2);
    std::u16string shortened(text.substr(0, start));
    shortened += kEllipsis;
    shortened += text.substr(end);
    return shortened;
}

// The part with as much of its start and end as fits around "…" after
// prefix (more of the start when the two differ by one). Keeping more never
// makes it narrower, so the most that fits is found by halving.
std::u16string ShortenInMiddle(const std::u16string& prefix, std::u16string_view part, int maxWidth,
                               const TextMeasure& measure) {
    size_t fits = 0;
    size_t tooWide = part.size();
    while (tooWide - fits > 1) {
        const size_t middle = fits + (tooWide - fits) / 2;
        if (measure.Width(prefix + Shortened(part, middle)) <= maxWidth) {
            fits = middle;
        } else {
            tooWide = middle;
        }
    }
    return prefix + Shortened(part, fits);
}

// A run without a break, too wide for one line: its parts, each ending after
// a separator (the last one may not), gathered into lines as long as they fit.
std::u16string WrapRun(std::u16string_view run, int maxWidth, const TextMeasure& measure) {
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t begin = 0;
    while (begin < run.size()) {
        size_t end = begin;
        while (end < run.size() && !IsSeparator(run[end])) {
            ++end;
        }
        end = end < run.size() ? end + 1 : end;
        const std::u16string_view part = run.substr(begin, end - begin);
        begin = end;
        std::u16string longer = line + std::u16string(part);
        if (measure.Width(longer) <= maxWidth) {
            line = std::move(longer);
            continue;
        }
        // A part too wide alone is shortened; after a short start such as
        // the drive, on the same line.
        const bool tooWide = measure.Width(part) > maxWidth;
        if (!line.empty() && !(tooWide && measure.Width(line) <= maxWidth / 4)) {
            lines.push_back(std::move(line));
            line.clear();
        }
        line = tooWide ? ShortenInMiddle(line, part, maxWidth, measure) : std::u16string(part);
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    std::u16string wrapped;
    for (const std::u16string& each : lines) {
        wrapped += wrapped.empty() ? u"" : u"\n";
        wrapped += each;
    }
    return wrapped;
}

}  // namespace

// Invariant: every run of the result between spaces and line breaks is at
// most maxWidth wide (as long as a quarter of it and "…" fit in it), so the
// box never has to grow past it.
std::u16string FitMessageText(const std::u16string& text, int maxWidth,
                              const TextMeasure& measure) {
    std::u16string fitted;
    fitted.reserve(text.size());
    size_t begin = 0;
    while (begin < text.size()) {
        if (IsBreak(text[begin])) {
            fitted += text[begin++];
            continue;
        }
        size_t end = begin;
        while (end < text.size() && !IsBreak(text[end])) {
            ++end;
        }
        const std::u16string_view run = std::u16string_view(text).substr(begin, end - begin);
        if (measure.Width(run) <= maxWidth) {
            fitted += run;
        } else {
            fitted += WrapRun(run, maxWidth, measure);
        }
        begin = end;
    }
    return fitted;
}
