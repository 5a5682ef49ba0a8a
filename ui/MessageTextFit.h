#pragma once

#include <string>
#include <string_view>

// How wide a piece of text is drawn, in pixels, in the font it is shown in.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int Width(std::u16string_view text) const = 0;
};

// The text of a message box made to fit a box whose text may be at most
// maxWidth pixels wide. Windows' message box breaks lines only at spaces, so
// a run without a space (a path, a long name) wider than that is broken
// after its path separators ('\\' or '/') into lines that fit; a part
// between separators too wide alone is shortened in the middle with "…",
// keeping its start and its end (on one line with a short start before it,
// such as the drive). Every other run, and so every text whose runs fit, is
// returned exactly as it came.
std::u16string FitMessageText(const std::u16string& text, int maxWidth, const TextMeasure& measure);
