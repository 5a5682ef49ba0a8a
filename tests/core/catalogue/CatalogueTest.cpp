/*
 * Checks the fixed table of sound events against a copy written out by hand, so a changed label,
 * id or group in the program fails here instead of agreeing with itself. One parameterized test
 * looks up each row by index, a second sweeps all kEventCount indices for properties that hold
 * across rows, and the last two cover the group headers and the source choices, each with
 * positions just outside its range.
 */
#include <gtest/gtest.h>

#include "catalogue/Catalogue.h"

namespace {

struct EventCase {
    unsigned index;
    std::u16string label;
    std::u16string id;
    // -1 means no group and goes with the empty label and id expected for an index past the end.
    int group;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter, so a failing
// row shows as "index 17" rather than as a dump of the struct's bytes.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << "index " << c.index;
}

class CatalogueLookup : public testing::TestWithParam<EventCase> {};

TEST_P(CatalogueLookup, GivesLabelIdAndGroup) {
    const EventCase& c = GetParam();
    EXPECT_EQ(EventLabel(c.index), c.label);
    EXPECT_EQ(EventId(c.index), c.id);
    EXPECT_EQ(EventGroupOf(c.index), c.group);
}

// Every row of the catalogue, written out here rather than read from the
// code, and the indices past its end.
const EventCase kEveryEvent[] = {
    EventCase{0, u"Błąd", u"message.error", 0},
    EventCase{1, u"Ostrzeżenie", u"message.warning", 0},
    EventCase{2, u"Informacja", u"message.info", 0},
    EventCase{3, u"Rozmowa (rozpoczęcie)", u"message.chat.new", 0},
    EventCase{4, u"Rozmowa (okno aktywne)", u"message.chat", 0},
    EventCase{5, u"Rozmowa (okno nieaktywne)", u"message.chat.inactive", 0},
    EventCase{6, u"Konferencja (rozpoczęcie)", u"message.conference.new", 0},
    EventCase{7, u"Konferencja (okno aktywne)", u"message.conference", 0},
    EventCase{8, u"Konferencja (okno nieaktywne)", u"message.conference.inactive", 0},
    EventCase{9, u"Rozmowa głosowa przychodząca", u"av.audio.in", 2},
    EventCase{10, u"Rozmowa głosowa wychodząca", u"av.audio.out", 2},
    EventCase{11, u"Rozmowa głosowa odrzucona", u"av.audio.rejected", 2},
    EventCase{12, u"Rozmowa głosowa zakończona", u"av.audio.end", 2},
    EventCase{13, u"Rozmowa wideo przychodząca", u"av.video.in", 2},
    EventCase{14, u"Rozmowa wideo wychodząca", u"av.video.out", 2},
    EventCase{15, u"Rozmowa wideo odrzucona", u"av.video.rejected", 2},
    EventCase{16, u"Rozmowa wideo zakończona", u"av.video.end", 2},
    EventCase{17, u"Dostępny", u"presence.online", 1},
    EventCase{18, u"Porozmawiajmy", u"presence.chat", 1},
    EventCase{19, u"Jestem zajęty", u"presence.dnd", 1},
    EventCase{20, u"Zaraz wracam", u"presence.away", 1},
    EventCase{21, u"Wrócę później", u"presence.xa", 1},
    EventCase{22, u"Niewidoczny", u"presence.invisible", 1},
    EventCase{23, u"Niedostępny", u"presence.offline", 1},
    EventCase{24, u"Błąd", u"presence.error", 1},
    EventCase{25, u"Zablokowany", u"presence.blocked", 1},
    EventCase{26, u"Zalogowany do sieci", u"misc.network.loggedIn", 3},
    EventCase{27, u"Wylogowany z sieci", u"misc.network.loggedOff", 3},
    EventCase{28, u"Żądanie autoryzacji", u"misc.auth.request", 3},
    EventCase{29, u"Nowa poczta", u"misc.newMail", 3},
    EventCase{30, u"Alert", u"misc.alert", 3},
    EventCase{31, u"Transfer pliku (przychodzący)", u"misc.fileTransfer.in", 3},
    EventCase{32, u"", u"", -1},
    EventCase{0xFFFFFFFFu, u"", u"", -1},
};

// ValuesIn makes one test per array element: 32 rows and the two indices past the end, 34 in all.
INSTANTIATE_TEST_SUITE_P(AllRows, CatalogueLookup, testing::ValuesIn(kEveryEvent));

TEST(Catalogue, EventIdsAreDistinctAsciiAndGroupsFollowTheRanges) {
    for (unsigned i = 0; i < kEventCount; ++i) {
        const std::u16string id = EventId(i);
        ASSERT_FALSE(id.empty()) << i;
        for (char16_t unit : id) {
            EXPECT_LT(unit, 0x80) << i;
        }
        // Looking back at earlier ids only still meets each pair once: row 3 is compared with 0, 1
        // and 2.
        for (unsigned j = 0; j < i; ++j) {
            EXPECT_NE(EventId(j), id) << i << " and " << j;
        }
        // Group numbers do not rise with the index: 9 to 16 belong to group 2 and 17 to 25 to
        // group 1. A row inserted in the middle shifts these bounds.
        const int expectedGroup = i <= 8 ? 0 : i <= 16 ? 2 : i <= 25 ? 1 : 3;
        EXPECT_EQ(EventGroupOf(i), expectedGroup) << i;
    }
}

TEST(Catalogue, GroupHeaders) {
    EXPECT_EQ(GroupHeader(0), u"Wiadomości");
    EXPECT_EQ(GroupHeader(1), u"Zmiana statusu");
    EXPECT_EQ(GroupHeader(2), u"Rozmowy audio/wideo");
    EXPECT_EQ(GroupHeader(3), u"Różne");
    EXPECT_EQ(GroupHeader(-1), u"");
    EXPECT_EQ(GroupHeader(4), u"");
}

// Position 0 has a text but no placeholder, while 1 to 4 repeat theirs inside the text, so the two
// columns have to change together. -1 and 5 lie just outside the range and give two empty strings.
TEST(Catalogue, SourceChoicesAndPlaceholders) {
    const struct {
        int position;
        std::u16string text;
        std::u16string placeholder;
    } cases[] = {
        {-1, u"", u""},
        {0, u"Plik z dźwiękiem", u""},
        {1, u"Dźwięk systemowy: %beep%", u"%beep%"},
        {2, u"Dźwięk systemowy: %warning%", u"%warning%"},
        {3, u"Dźwięk systemowy: %error%", u"%error%"},
        {4, u"Dźwięk systemowy: %info%", u"%info%"},
        {5, u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SourceChoiceText(c.position), c.text) << c.position;
        EXPECT_EQ(PlaceholderOf(c.position), c.placeholder) << c.position;
    }
}

}  // namespace
