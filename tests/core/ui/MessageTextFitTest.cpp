/*
 * Checks that FitMessageText changes only runs of text too wide for a message box, by breaking
 * paths after separators and, where that is not enough, by putting an ellipsis in the middle of a
 * piece. Widths come from FakeMeasure, so the results depend on no font. The fitted text is
 * compared with a literal and then measured again run by run, while BrokenPair watches both the
 * text being measured and the result for split surrogate pairs.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/MessageTextFit.h"

namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Where text holds half a surrogate pair; npos when it holds none.
size_t BrokenPair(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The end of the text is tested first, so text[i + 1] is never read past it. In D800 D800
        // DC00 the first unit is the broken one, since another high half follows it.
        if (IsHighSurrogate(text[i]) && (i + 1 == text.size() || !IsLowSurrogate(text[i + 1]))) {
            return i;
        }
        if (IsLowSurrogate(text[i]) && (i == 0 || !IsHighSurrogate(text[i - 1]))) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

// One pixel a character, two for one outside the basic plane (a pair), none
// for a combining accent: widths that differ from a count of code units. It
// remembers being handed half a pair.
class FakeMeasure : public TextMeasure {
public:
    int Width(std::u16string_view text) const override {
        if (BrokenPair(text) != std::u16string_view::npos) {
            m_brokenPairMeasured = true;
        }
        int width = 0;
        for (const char16_t c : text) {
            // Units are simply added up, so a pair gets its two pixels from its two halves, and
            // "a" with U+0328 gets 1 + 0.
            width += c >= 0x0300 && c <= 0x036F ? 0 : 1;
        }
        return width;
    }

    // Mutable because Width is const in the interface. Once set it stays set, so each case needs a
    // fresh object.
    mutable bool m_brokenPairMeasured = false;
};

// The table is counted against this: "C:\Dźwięki\ąóśźż.wav" is 3 + 8 + 9 = 20 pixels and stays
// whole, and one more letter forces a break.
constexpr int kMaxWidth = 20;

// The runs between spaces and line breaks, as the box would lay them out.
std::vector<std::u16string> Runs(const std::u16string& text) {
    // Starts with one empty run, so empty text gives one run, and two line breaks in a row give an
    // empty run of width 0.
    std::vector<std::u16string> runs(1);
    for (const char16_t c : text) {
        if (c == u' ' || c == u'\n') {
            runs.emplace_back();
        } else {
            runs.back() += c;
        }
    }
    return runs;
}

std::u16string Repeated(std::u16string_view piece, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct FitCase {
    const char* what;
    std::u16string text;
    std::u16string fitted;
};

// "C:\Muzyka\Dźwięki\" is 18 wide and "Powiadomienia\" 14, so they cannot share a line of 20. A
// piece too wide by itself loses its middle: ten pixels, the ellipsis and nine more make 20. With
// the two-pixel notes, five and four are kept (10 + 1 + 8 = 19), as one more would give 21.
TEST(FitMessageText, BreaksOrShortensOnlyRunsWiderThanTheBox) {
    const FitCase cases[] = {
        {"empty", u"", u""},
        {"short sentence", u"Poprawnie wygenerowano zestaw!", u"Poprawnie wygenerowano zestaw!"},
        {"long line of short words: the box breaks it itself",
         u"Nie udało się zapisać pliku, bo dysk jest pełny; zwolnij miejsce i spróbuj ponownie.",
         u"Nie udało się zapisać pliku, bo dysk jest pełny; zwolnij miejsce i spróbuj ponownie."},
        {"path exactly as wide as the box", u"Plik:\nC:\\Dźwięki\\ąóśźż.wav",
         u"Plik:\nC:\\Dźwięki\\ąóśźż.wav"},
        {"path one pixel wider", u"Plik:\nC:\\Dźwięki\\ąęóśźż.wav",
         u"Plik:\nC:\\Dźwięki\\\nąęóśźż.wav"},
        {"long path broken after its separators",
         u"Nie udało się:\nC:\\Muzyka\\Dźwięki\\Powiadomienia\\dzwonek.wav",
         u"Nie udało się:\nC:\\Muzyka\\Dźwięki\\\nPowiadomienia\\\ndzwonek.wav"},
        {"forward slashes and a network path", u"\\\\serwer\\udział/Dźwięki/Powiadomienia/a.wav",
         u"\\\\serwer\\udział/\nDźwięki/\nPowiadomienia/a.wav"},
        {"a folder too long alone: shortened beside the drive",
         u"C:\\Folder_o_bardzo_długiej_nazwie_zestawu\\a.wav", u"C:\\Folder_o…zestawu\\\na.wav"},
        {"a file name too long alone: its start and extension stay",
         u"C:\\Zestaw\\dźwięk_nowej_wiadomości_od_znajomych.wav",
         u"C:\\Zestaw\\\ndźwięk_now…omych.wav"},
        {"a name without a separator in a sentence",
         u"Plik lub folder „Zestaw_o_nazwie_dłuższej_niż_linia”, który nie jest zestawem.",
         u"Plik lub folder „Zestaw_o_…ż_linia”, który nie jest zestawem."},
        {"several long lines",
         u"Nie udało się skopiować plików:\nC:\\Muzyka\\Dźwięki\\Powiadomienia\\dzwonek.wav\n"
         u"D:\\Nagrania\\Rozmowy\\Przychodzące\\sygnał.mp3\n\nZestaw nie został zapisany.",
         u"Nie udało się skopiować plików:\nC:\\Muzyka\\Dźwięki\\\nPowiadomienia\\\ndzwonek.wav\n"
         u"D:\\Nagrania\\Rozmowy\\\nPrzychodzące\\\nsygnał.mp3\n\nZestaw nie został zapisany."},
        {"a path with a space: each run on its own",
         u"C:\\Moje dokumenty\\Dźwięki_zestawu_Powiadomienia\\a.wav",
         u"C:\\Moje dokumenty\\\nDźwięki_ze…domienia\\\na.wav"},
        {"surrogate pairs are never split", Repeated(u"\U0001F3B5", 15),
         Repeated(u"\U0001F3B5", 5) + u"…" + Repeated(u"\U0001F3B5", 4)},
        {"an accent stays with its letter", Repeated(u"a\u0328", 25),
         Repeated(u"a\u0328", 10) + u"…" + Repeated(u"a\u0328", 9)},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeMeasure measure;
        const std::u16string fitted = FitMessageText(c.text, kMaxWidth, measure);
        EXPECT_EQ(fitted, c.fitted);
        // Has to come before the loop below, which measures with the same object and could raise
        // the flag itself.
        EXPECT_FALSE(measure.m_brokenPairMeasured);
        EXPECT_EQ(BrokenPair(fitted), std::u16string_view::npos);
        for (const std::u16string& run : Runs(fitted)) {
            // Also guards the table: an expected text with a run that is too wide fails here even
            // when the function returns exactly that.
            EXPECT_LE(measure.Width(run), kMaxWidth) << testing::PrintToString(run);
        }
    }
}

// A real path of the longest kind, in a narrow box: every line fits, the
// drive starts the first and the file name ends the last, and without
// shortening the lines put together are the path again.
TEST(FitMessageText, ALongPathKeepsItsDriveAndFileName) {
    std::u16string path = u"C:\\Użytkownicy\\Jan\\";
    // Each folder added is 20 units and the ending "\sygnał.wav" is 11. From 19 units the loop
    // adds eleven folders and stops at 239, leaving 259 - 11 - 239 = 9 for the filler. The bound
    // keeps that unsigned subtraction from wrapping round.
    while (path.size() + 20 + 11 <= 259) {
        path += u"Dźwięki_powiadomień\\";
    }
    path += std::u16string(259 - 11 - path.size(), u'x') + u"\\sygnał.wav";
    ASSERT_EQ(path.size(), 259u);
    const FakeMeasure measure;
    // No piece between separators is wider than 30, so line breaks alone are enough and nothing
    // may be shortened.
    const std::u16string fitted = FitMessageText(u"Plik:\n" + path, 30, measure);
    // Fatal on failure, because substr(6) below skips "Plik:" and its line break and would throw
    // on a shorter text.
    ASSERT_TRUE(fitted.starts_with(u"Plik:\nC:\\Użytkownicy\\"));
    EXPECT_TRUE(fitted.ends_with(path.substr(path.rfind(u'\\') + 1)));
    std::u16string joined;
    for (const char16_t c : fitted.substr(6)) {
        if (c != u'\n') {
            joined += c;
        }
    }
    EXPECT_EQ(joined, path);
    for (const std::u16string& run : Runs(fitted)) {
        EXPECT_LE(measure.Width(run), 30) << testing::PrintToString(run);
    }
}

}  // namespace
