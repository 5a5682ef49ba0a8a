/*
 * Keeps the events, group headers and source choices in constant tables and answers lookups by
 * position or by identifier. An event's index is its place in the table, and loaded sets use the
 * same index for their rows. A position outside a table gives an empty string or -1, so callers
 * may pass unchecked numbers. Nothing here changes at run time, so the calls need no order.
 */
#include "catalogue/Catalogue.h"

namespace {

struct SoundEvent {
    const char16_t* label;
    int group;
    const char16_t* id;
};

// The order fixes each event's row, so moving an entry moves its row. Labels are not unique
// ("Błąd" stands at 0 and 24); only the identifiers tell events apart. With fewer than kEventCount
// entries the rest would hold null pointers, from which no string can be built.
constexpr SoundEvent kEvents[kEventCount] = {
    {u"Błąd", 0, u"message.error"},
    {u"Ostrzeżenie", 0, u"message.warning"},
    {u"Informacja", 0, u"message.info"},
    {u"Rozmowa (rozpoczęcie)", 0, u"message.chat.new"},
    {u"Rozmowa (okno aktywne)", 0, u"message.chat"},
    {u"Rozmowa (okno nieaktywne)", 0, u"message.chat.inactive"},
    {u"Konferencja (rozpoczęcie)", 0, u"message.conference.new"},
    {u"Konferencja (okno aktywne)", 0, u"message.conference"},
    {u"Konferencja (okno nieaktywne)", 0, u"message.conference.inactive"},
    {u"Rozmowa głosowa przychodząca", 2, u"av.audio.in"},
    {u"Rozmowa głosowa wychodząca", 2, u"av.audio.out"},
    {u"Rozmowa głosowa odrzucona", 2, u"av.audio.rejected"},
    {u"Rozmowa głosowa zakończona", 2, u"av.audio.end"},
    {u"Rozmowa wideo przychodząca", 2, u"av.video.in"},
    {u"Rozmowa wideo wychodząca", 2, u"av.video.out"},
    {u"Rozmowa wideo odrzucona", 2, u"av.video.rejected"},
    {u"Rozmowa wideo zakończona", 2, u"av.video.end"},
    {u"Dostępny", 1, u"presence.online"},
    {u"Porozmawiajmy", 1, u"presence.chat"},
    {u"Jestem zajęty", 1, u"presence.dnd"},
    {u"Zaraz wracam", 1, u"presence.away"},
    {u"Wrócę później", 1, u"presence.xa"},
    {u"Niewidoczny", 1, u"presence.invisible"},
    {u"Niedostępny", 1, u"presence.offline"},
    {u"Błąd", 1, u"presence.error"},
    {u"Zablokowany", 1, u"presence.blocked"},
    {u"Zalogowany do sieci", 3, u"misc.network.loggedIn"},
    {u"Wylogowany z sieci", 3, u"misc.network.loggedOff"},
    {u"Żądanie autoryzacji", 3, u"misc.auth.request"},
    {u"Nowa poczta", 3, u"misc.newMail"},
    {u"Alert", 3, u"misc.alert"},
    {u"Transfer pliku (przychodzący)", 3, u"misc.fileTransfer.in"},
};

// Indexed by the group number in kEvents: "av.audio.in" has group 2, so its header is "Rozmowy
// audio/wideo".
constexpr const char16_t* kGroupHeaders[kGroupCount] = {
    u"Wiadomości",
    u"Zmiana statusu",
    u"Rozmowy audio/wideo",
    u"Różne",
};

struct SourceChoice {
    const char16_t* text;
    const char16_t* placeholder;
};

constexpr SourceChoice kSourceChoices[kSourceChoiceCount] = {
    {u"Plik z dźwiękiem", u""},
    {u"Dźwięk systemowy: %beep%", u"%beep%"},
    {u"Dźwięk systemowy: %warning%", u"%warning%"},
    {u"Dźwięk systemowy: %error%", u"%error%"},
    {u"Dźwięk systemowy: %info%", u"%info%"},
};

// Positions are signed, so negative ones need their own test. Event indexes are unsigned: a -1
// passed there becomes a huge number and fails the upper bound.
bool IsSourcePosition(int position) {
    return position >= 0 && position < kSourceChoiceCount;
}

}  // namespace

std::u16string EventLabel(unsigned index) {
    return index < kEventCount ? kEvents[index].label : u"";
}

std::u16string EventId(unsigned index) {
    return index < kEventCount ? kEvents[index].id : u"";
}

int EventGroupOf(unsigned index) {
    return index < kEventCount ? kEvents[index].group : -1;
}

std::u16string GroupHeader(int group) {
    return group >= 0 && group < kGroupCount ? kGroupHeaders[group] : u"";
}

std::u16string SourceChoiceText(int position) {
    return IsSourcePosition(position) ? kSourceChoices[position].text : u"";
}

std::u16string PlaceholderOf(int position) {
    return IsSourcePosition(position) ? kSourceChoices[position].placeholder : u"";
}

bool IsPlaceholder(const std::u16string& value) {
    // Starts at 1 because position 0 has an empty placeholder, and an empty value would otherwise
    // count as a system sound.
    for (int position = 1; position < kSourceChoiceCount; ++position) {
        if (value == kSourceChoices[position].placeholder) {
            return true;
        }
    }
    return false;
}

int EventIndexOf(const std::u16string& id) {
    // The comparison is exact, case included. No identifier in the table is empty, so an empty one
    // gives -1.
    for (unsigned index = 0; index < kEventCount; ++index) {
        if (EventId(index) == id) {
            return static_cast<int>(index);
        }
    }
    return -1;
}
