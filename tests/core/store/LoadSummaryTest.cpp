#include <gtest/gtest.h>

#include "catalogue/Catalogue.h"
#include "store/LoadSet.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "text/ShownText.h"

namespace {

constexpr char16_t kHidden = u'\uFFFD';

TEST(ShownText, HidesWhatBreaksOrReordersLinesAndCutsLongTexts) {
    const std::u16string a78(78, u'a');
    const struct {
        const char* what;
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {"plain", u"misc.alert", u"misc.alert"},
        {"empty", u"", u""},
        {"Polish and beyond the BMP", u"żółw \U0001F3B5", u"żółw \U0001F3B5"},
        {"C0 controls",
         std::u16string(u"a\tb\nc\rd\x01"
                        u"e\x1F",
                        10),
         std::u16string{u'a', kHidden, u'b', kHidden, u'c', kHidden, u'd', kHidden, u'e', kHidden}},
        {"DEL and C1", u"\x7F\x80\x85\x9F\xA0", std::u16string(4, kHidden) + u"\xA0"},
        {"line and paragraph separators", u"a\u2028b\u2029",
         std::u16string{u'a', kHidden, u'b', kHidden}},
        {"direction marks, embeddings, overrides, isolates",
         u"\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u061C",
         std::u16string(12, kHidden)},
        {"neighbours left alone", u"\u200D\u2027\u202F\u2065\u206A",
         u"\u200D\u2027\u202F\u2065\u206A"},
        {"80 units whole", std::u16string(80, u'x'), std::u16string(80, u'x')},
        {"81 units cut", std::u16string(81, u'x'), std::u16string(79, u'x') + u"…"},
        {"a pair ending at 80 whole", a78 + u"\U0001F3B5", a78 + u"\U0001F3B5"},
        {"a pair across the cut dropped whole", a78 + u"\U0001F3B5b", a78 + u"…"},
        {"a pair before the cut kept", std::u16string(77, u'a') + u"\U0001F3B5bc",
         std::u16string(77, u'a') + u"\U0001F3B5…"},
        {"controls past the cut", std::u16string(100, u'\n'), std::u16string(79, kHidden) + u"…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownText(c.text), c.shown);
        EXPECT_LE(ShownText(c.text).size(), kMaxShownLength);
    }
}

class LoadSummaryTest : public testing::Test {
protected:
    LoadSummaryTest() : m_system(m_temp.Path() + u"\\Tonvaro.exe") {}

    LoadResult Load(const std::string& items) {
        const std::u16string path = m_temp.Path() + u"\\Zestaw.xml";
        WriteBytesTo(path,
                     "<zykChimes author=\"a\" description=\"\">\n" + items + "</zykChimes>\n");
        return LoadSet(path, m_system);
    }

    TempFolder m_temp;
    TestSystem m_system;
};

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

std::u16string Lines(const std::u16string& line, int times) {
    std::u16string all;
    for (int i = 0; i < times; ++i) {
        all += u"\n" + line;
    }
    return all;
}

TEST_F(LoadSummaryTest, SkippedEntriesAreNamedSafelyAndAtMostTwentyLines) {
    const std::string longType(300, 't');
    const struct {
        const char* what;
        std::string items;
        int ignored;
        std::u16string lines;  // under the heading
    } cases[] = {
        {"an unknown type", "<item type=\"foo\" file=\"%beep%\"/>\n", 1, u"\n„foo”"},
        {"a repeated event, the first counts",
         "<item type=\"message.error\" file=\"%info%\"/>\n"
         "<item type=\"message.error\" file=\"%beep%\"/>\n",
         1, u"\n„message.error” (powtórzony)"},
        {"an item without a type", "<item file=\"%beep%\"/>\n", 1,
         u"\nelement „item” bez atrybutu „type”"},
        {"an empty type", "<item type=\"\"/>\n", 1, u"\n„”"},
        {"another element, even with an event's type", "<dźwięk type=\"message.info\"/>\n", 1,
         u"\nelement „dźwięk”"},
        {"in document order",
         "<item type=\"b\"/><x/><item type=\"a\"/><item type=\"presence.dnd\"/>"
         "<item type=\"presence.dnd\"/><item/>\n",
         5,
         u"\n„b”\nelement „x”\n„a”\n„presence.dnd” (powtórzony)\nelement „item” bez atrybutu "
         u"„type”"},
        {"line breaks, tabs and an override from references",
         "<item type=\"a&#10;Zestaw&#13;&#9;b&#x202E;c&#x85;\"/>\n", 1,
         u"\n„a\uFFFDZestaw\uFFFD\uFFFDb\uFFFDc\uFFFD”"},
        {"a literal line break normalized to a space", "<item type=\"a\nb\"/>\n", 1, u"\n„a b”"},
        {"a long type", "<item type=\"" + longType + "\"/>\n", 1,
         u"\n„" + std::u16string(79, u't') + u"…”"},
        {"a long element name", "<" + std::string(100, 'e') + "/>\n", 1,
         u"\nelement „" + std::u16string(79, u'e') + u"…”"},
        {"twenty, all named", Repeat("<item type=\"x\"/>\n", 20), 20, Lines(u"„x”", 20)},
        {"twenty-one, nineteen named", Repeat("<item type=\"x\"/>\n", 21), 21,
         Lines(u"„x”", 19) + u"\nPozostałe pominięte wpisy: 2"},
        {"fifty thousand", Repeat("<y/>", 50000), 50000,
         Lines(u"element „y”", 19) + u"\nPozostałe pominięte wpisy: 49981"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadResult result = Load(c.items);
        ASSERT_TRUE(result.loaded) << testing::PrintToString(result.failure);
        EXPECT_EQ(result.set.ignored, c.ignored);
        EXPECT_EQ(
            LoadSummary(result.set),
            u"Zestaw został wczytany.\n\nPominięte wpisy (nieznane lub powtórzone):" + c.lines);
    }
}

TEST_F(LoadSummaryTest, SkippedValuesAreShownSafelyAndBeforeTheEntries) {
    const LoadResult result = Load(
        "<item type=\"message.error\" file=\"a&#10;Zestaw został wczytany.&#x202E;vaw.txt\"/>\n"
        "<item type=\"message.warning\" file=\"" +
        std::string(200, 'd') + ".txt\"/>\n<item type=\"obcy\"/>\n");
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(LoadSummary(result.set),
              u"Zestaw został wczytany.\n\nPominięto wartości, które nie są plikami MP3 ani WAV "
              u"ani dźwiękami systemowymi:\n" +
                  EventLabel(0) + u": a\uFFFDZestaw został wczytany.\uFFFDvaw.txt\n" +
                  EventLabel(1) + u": " + std::u16string(79, u'd') +
                  u"…\n\nPominięte wpisy (nieznane lub powtórzone):\n„obcy”");
}

}  // namespace
