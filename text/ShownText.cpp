/*
 * Cuts the text first, then swaps hidden characters one for one, so the swap never changes the
 * length.
 */
#include "text/ShownText.h"

namespace {

bool IsHidden(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x061C || unit == 0x200E ||
           unit == 0x200F || (unit >= 0x2028 && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

}  // namespace

std::u16string ShownText(std::u16string_view text) {
    const bool cut = text.size() > kMaxShownLength;
    // One unit is left for the "…": 100 units keep 79, or 78 when a pair would be split.
    size_t keep = cut ? kMaxShownLength - 1 : text.size();
    if (cut && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) {
        --keep;  // the high half of a pair whose low half is cut off
    }
    std::u16string shown(text.substr(0, keep));
    for (char16_t& unit : shown) {
        if (IsHidden(unit)) {
            unit = u'\uFFFD';
        }
    }
    if (cut) {
        shown += u'…';
    }
    return shown;
}
