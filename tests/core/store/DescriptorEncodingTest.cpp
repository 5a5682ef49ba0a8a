/*
 * Checks which encodings of a descriptor load and what the user reads when one is refused. The
 * fixture writes raw bytes to one descriptor path and passes it to LoadSet. Accepted encodings are
 * compared as a whole with the result of a UTF-8 reference, so a difference in any field, row or
 * summary line shows. Refused ones must give the exact failure text, including the line number.
 * The last test pins the size limit to the bytes of the file, not to its length after conversion.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/Catalogue.h"
#include "store/LoadSet.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "xml/Utf8Decode.h"

namespace {

// Begins with a line break because it follows the reason. It is expected only after invalid UTF-8
// and zero bytes; the UTF-16, syntax, declaration and size failures come without it.
constexpr char16_t kSaveAsUtf8[] =
    u"\nOtwórz plik w Notatniku i zapisz go ponownie, wybierając kodowanie „UTF-8”.";

// UTF-8 text as UTF-16 bytes in either order, with or without the mark.
std::string Utf16(const std::string& utf8, bool little, bool mark = true) {
    std::u16string units;
    // The text has to be valid UTF-8 here, so broken UTF-16 cannot be made by this helper; the
    // tests splice it in with Unit.
    EXPECT_TRUE(FromUtf8Strict(utf8, units));
    if (mark) {
        // The mark goes in as an ordinary unit, so the loop below gives it the right order too: FF
        // FE for little endian, FE FF for big endian.
        units.insert(units.begin(), u'\uFEFF');
    }
    std::string bytes;
    for (const char16_t unit : units) {
        // For example, the letter A is 0x0041 and becomes 41 00 in little endian, 00 41 in big
        // endian.
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

// One UTF-16 code unit as bytes.
std::string Unit(char16_t unit, bool little) {
    // No check of the unit: a lone surrogate is allowed, so 0xD83C becomes 3C D8 in little endian.
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    return little ? std::string{low, high} : std::string{high, low};
}

// A descriptor as Notepad shows it: CR LF line ends, Polish letters, a
// character beyond the Basic Multilingual Plane (a surrogate pair in UTF-16),
// a sound beside it, a placeholder, an unknown entry. The declaration is
// given by the case.
std::string Document(const std::string& declaration) {
    return declaration +
           "\r\n<zykChimes author=\"Zażółć gęślą jaźń \xF0\x9F\x8E\xB5\" description=\"opis "
           "&amp; uwagi\">\r\n"
           "\t<item type=\"message.error\" file=\"%error%\"/>\r\n"
           "\t<item type=\"misc.alert\" file=\"dźwięki\\ćma.wav\"/>\r\n"
           "\t<item type=\"misc.newMail\" file=\"dźwięki\\brak.mp3\"/>\r\n"
           "\t<item type=\"żółw\" file=\"%beep%\"/>\r\n"
           "</zykChimes>\r\n";
}

constexpr char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Everything a load gives the window and the user.
struct Loaded {
    std::u16string name, author, description;
    std::vector<std::u16string> rows;
    std::u16string summary;
    // Compares all the members, so a field added here joins the comparison by itself.
    bool operator==(const Loaded&) const = default;
};

// GoogleTest finds this through the argument's namespace and uses it to print both sides when a
// comparison fails.
void PrintTo(const Loaded& loaded, std::ostream* out) {
    *out << testing::PrintToString(loaded.author) << " "
         << testing::PrintToString(loaded.description) << " " << testing::PrintToString(loaded.rows)
         << " " << testing::PrintToString(loaded.summary);
}

class DescriptorEncodingTest : public testing::Test {
protected:
    // The program's path is in the temporary folder itself and the descriptor in a subfolder, so a
    // relative sound path resolved against the wrong one gives a different row. Only ćma.wav is
    // written; brak.mp3 stays absent to bring out the report of missing files.
    DescriptorEncodingTest()
        : m_folder(m_temp.Path() + u"\\Pobrane\\"), m_system(m_temp.Path() + u"\\Tonvaro.exe") {
        WriteBytesTo(m_folder + u"dźwięki\\ćma.wav", TinyWav("cma"));
    }

    // The path is the same for each load, so the set's name, which comes from the file name, stays
    // Zestaw and cannot cause a difference between cases.
    LoadResult Load(const std::string& bytes) {
        WriteBytesTo(m_folder + u"Zestaw.xml", bytes);
        return LoadSet(m_folder + u"Zestaw.xml", m_system);
    }

    // The full text of a refusal: a heading, the descriptor's path, then the reason, each starting
    // on its own line.
    std::u16string Failure(const std::u16string& reason) {
        return u"Nie udało się wczytać zestawu:\n" + m_folder + u"Zestaw.xml\n" + reason;
    }

    static Loaded Shown(const LoadResult& result) {
        return {result.set.name, result.set.author, result.set.description, result.set.rows,
                LoadSummary(result.set)};
    }

    // Declared first because the other two members are initialised from its path, and members are
    // initialised in the order of declaration.
    TempFolder m_temp;
    std::u16string m_folder;
    TestSystem m_system;
};

TEST_F(DescriptorEncodingTest, UnicodeAsNotepadSavesItLoadsAsUtf8Does) {
    // What the UTF-8 descriptor gives, checked in itself first.
    const LoadResult reference = Load("\xEF\xBB\xBF" + Document(kUtf8Declaration));
    ASSERT_TRUE(reference.loaded) << testing::PrintToString(reference.failure);
    const Loaded expected = Shown(reference);
    EXPECT_EQ(expected.name, u"Zestaw");
    EXPECT_EQ(expected.author, u"Zażółć gęślą jaźń \U0001F3B5");
    EXPECT_EQ(expected.description, u"opis & uwagi");
    // Rows start empty and are indexed by event, not by position in the file: misc.alert comes
    // before misc.newMail in the document but has the higher row.
    std::vector<std::u16string> rows(kEventCount);
    rows[0] = u"%error%";
    rows[30] = m_folder + u"dźwięki\\ćma.wav";
    // A missing sound still fills its row with the full path; the summary is what reports it. The
    // unknown entry fills no row and appears only in the summary.
    rows[29] = m_folder + u"dźwięki\\brak.mp3";
    EXPECT_EQ(expected.rows, rows);
    EXPECT_EQ(expected.summary,
              u"Zestaw został wczytany.\n\nTych plików dźwiękowych nie ma na "
              u"dysku:\n" +
                  m_folder +
                  u"dźwięki\\brak.mp3\n\nPominięte wpisy (nieznane lub "
                  u"powtórzone):\n„żółw”");

    // With a UTF-16 mark, a declaration left at utf-8 is accepted, as is one naming UTF-16 or the
    // byte order the mark shows, in upper or lower case.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 without a mark", Document(kUtf8Declaration)},
        {"UTF-8 without a declaration", Document("")},
        {"UTF-16 LE keeping the UTF-8 declaration", Utf16(Document(kUtf8Declaration), true)},
        {"UTF-16 BE keeping the UTF-8 declaration", Utf16(Document(kUtf8Declaration), false)},
        {"UTF-16 LE without a declaration", Utf16(Document(""), true)},
        {"UTF-16 LE declared",
         Utf16(Document("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), true)},
        {"UTF-16 BE declared", Utf16(Document("<?xml version='1.0' encoding='utf-16'?>"), false)},
        {"UTF-16LE declared", Utf16(Document("<?xml version='1.0' encoding='UTF-16LE'?>"), true)},
        {"UTF-16BE declared", Utf16(Document("<?xml version='1.0' encoding='utf-16be'?>"), false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadResult result = Load(c.bytes);
        ASSERT_TRUE(result.loaded) << testing::PrintToString(result.failure);
        EXPECT_EQ(Shown(result), expected);
    }
}

TEST_F(DescriptorEncodingTest, OtherEncodingsAndBrokenUtf16AreRefusedWithTheirReason) {
    // "Zażółć" in Windows-1250, as Notepad saves "ANSI" on a Polish system.
    const std::string ansi = "Za\xBF\xF3\xB3\xE6";
    const std::string head = std::string(kUtf8Declaration) + "\r\n";
    const std::string good = Document(kUtf8Declaration);
    // The surrogate cases are joined from pieces, of which only the first carries the mark. The
    // pair for U+1F3B5 is D83C DFB5; in the case of two high surrogates the second one has its
    // partner, but the first does not, and that is enough for a refusal.
    const struct {
        const char* what;
        std::string bytes;
        std::u16string reason;
    } cases[] = {
        {"Windows-1250 under a UTF-8 declaration",
         head + "<zykChimes author=\"" + ansi + "\"/>\r\n",
         u"nieprawidłowy zapis UTF-8 w wierszu 2" + std::u16string(kSaveAsUtf8)},
        {"Windows-1250 without a declaration",
         "<zykChimes\r\n description=\"\"\r\n author=\"" + ansi + "\"/>",
         u"nieprawidłowy zapis UTF-8 w wierszu 3" + std::u16string(kSaveAsUtf8)},
        {"UTF-16 LE without a mark", Utf16(good, true, false),
         u"bajt zerowy w wierszu 1: plik nie jest zapisany w UTF-8 (może w UTF-16 bez "
         u"znacznika BOM)" +
             std::u16string(kSaveAsUtf8)},
        {"UTF-16 BE without a mark", Utf16(good, false, false),
         u"bajt zerowy w wierszu 1: plik nie jest zapisany w UTF-8 (może w UTF-16 bez "
         u"znacznika BOM)" +
             std::u16string(kSaveAsUtf8)},
        {"a zero byte in UTF-8", head + "<zykChimes/>\r\n\r\n" + std::string(1, '\0'),
         u"bajt zerowy w wierszu 4: plik nie jest zapisany w UTF-8 (może w UTF-16 bez "
         u"znacznika BOM)" +
             std::u16string(kSaveAsUtf8)},
        {"UTF-16 LE, a high surrogate alone",
         Utf16(head + "<zykChimes\r\n author=\"", true) + Unit(0xD83C, true) + Unit(u'"', true) +
             Utf16("/>", true, false),
         u"nieprawidłowy zapis UTF-16 w wierszu 3 (surogat bez pary)"},
        {"UTF-16 BE, a low surrogate alone",
         Utf16(head + "<zykChimes author=\"", false) + Unit(0xDFB5, false) +
             Utf16("\"/>", false, false),
         u"nieprawidłowy zapis UTF-16 w wierszu 2 (surogat bez pary)"},
        {"UTF-16 LE, two high surrogates",
         Utf16(head + "<zykChimes author=\"", true) + Unit(0xD83C, true) + Unit(0xD83C, true) +
             Unit(0xDFB5, true) + Utf16("\"/>", true, false),
         u"nieprawidłowy zapis UTF-16 w wierszu 2 (surogat bez pary)"},
        {"UTF-16 LE ending on a high surrogate", Utf16(good, true) + Unit(0xD83C, true),
         u"nieprawidłowy zapis UTF-16 w wierszu 8 (surogat bez pary)"},
        {"UTF-16 LE, an odd number of bytes", Utf16(good, true) + "\n",
         u"nieprawidłowy zapis UTF-16 w wierszu 8 (niepełny znak na końcu pliku)"},
        {"UTF-16 BE, the mark and one byte", "\xFE\xFF<",
         u"nieprawidłowy zapis UTF-16 w wierszu 1 (niepełny znak na końcu pliku)"},
        // The reader's own rules stand, with lines counted in the text.
        {"UTF-16 LE, the mark only", "\xFF\xFE", u"błąd składni w wierszu 1"},
        {"UTF-16 LE cut short", Utf16(good.substr(0, good.size() - 30), true),
         u"błąd składni w wierszu 6"},
        {"UTF-16 BE, a document type on line 3",
         Utf16(head + "\r<!DOCTYPE zykChimes>\n<zykChimes/>", false),
         u"niedozwolona deklaracja typu dokumentu (DOCTYPE) w wierszu 3"},
        {"UTF-16 LE, U+0000 on line 2",
         Utf16(head, true) + Unit(0, true) + Utf16("<zykChimes/>", true, false),
         u"błąd składni w wierszu 2"},
        {"UTF-16 LE declaring the other order",
         Utf16(Document("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>"), true),
         u"kodowanie inne niż UTF-8 w wierszu 1"},
        {"UTF-16 BE declaring Windows-1250",
         Utf16(Document("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"), false),
         u"kodowanie inne niż UTF-8 w wierszu 1"},
        {"UTF-8 declaring UTF-16", Document("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"),
         u"kodowanie inne niż UTF-8 w wierszu 1"},
        {"UTF-8 mark, then UTF-16 LE", "\xEF\xBB\xBF" + Utf16(good, true),
         u"bajt zerowy w wierszu 1: plik nie jest zapisany w UTF-8 (może w UTF-16 bez "
         u"znacznika BOM)" +
             std::u16string(kSaveAsUtf8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadResult result = Load(c.bytes);
        EXPECT_FALSE(result.loaded);
        // The whole text is compared, so a case refused for another reason, or at another line,
        // fails as well.
        EXPECT_EQ(result.failure, Failure(c.reason));
    }
}

TEST_F(DescriptorEncodingTest, TheLimitIsOnTheFileNotOnItsUtf8) {
    // Polish letters take two bytes in UTF-16 and in UTF-8, CJK ones two and
    // three: a UTF-16 file of exactly 1 MB that grows to 1.5 MB as UTF-8.
    const std::string head = Utf16("<zykChimes author=\"", true);
    // No mark here, since this is joined to the end of text that already has one.
    const std::string tail = Utf16("\"/>", true, false);
    // The head is 20 units with its mark and the tail 3, so 46 bytes go to markup and the rest is
    // filled at two bytes a letter.
    const size_t letters = (kMaxDescriptorBytes - head.size() - tail.size()) / 2;
    std::string filler;
    for (size_t i = 0; i < letters; ++i) {
        filler += Unit(u'\u4E00', true);
    }
    const std::string exactly = head + filler + tail;
    // Confirms that the division lost no byte; otherwise the load below would not be testing the
    // limit itself.
    ASSERT_EQ(exactly.size(), kMaxDescriptorBytes);
    // A file of exactly the limit is still accepted, and the author comes back with all its
    // letters.
    const LoadResult loaded = Load(exactly);
    ASSERT_TRUE(loaded.loaded) << testing::PrintToString(loaded.failure);
    EXPECT_EQ(loaded.set.author, std::u16string(letters, u'\u4E00'));

    // One more space adds two bytes, the smallest step over the limit that keeps whole UTF-16
    // units, so size is the only ground for refusal.
    const LoadResult refused = Load(head + filler + Unit(u' ', true) + tail);
    EXPECT_FALSE(refused.loaded);
    EXPECT_EQ(refused.failure, Failure(u"plik jest większy niż 1 MB"));
}

}  // namespace
