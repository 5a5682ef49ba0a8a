/*
 * Widens the ASCII output of std::to_string unit by unit, minus sign included.
 */
#include "text/DecimalText.h"

std::u16string DecimalText(long value) {
    std::u16string digits;
    for (const char c : std::to_string(value)) {
        digits += static_cast<char16_t>(c);
    }
    return digits;
}
