/*
 * Decodes strictly, one character at a time: the lead byte fixes the length, each continuation
 * byte adds six bits, and the finished value is range-checked before the caller's position moves.
 * FromUtf8Strict repeats this to the end of the bytes and stops at the first refusal.
 */
#include "xml/Utf8Decode.h"

bool DecodeUtf8(std::string_view bytes, size_t& at, char32_t& point) {
    const unsigned lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
        point = lead;
        ++at;
        return true;
    }
    // The lead byte gives the length and the smallest value that length may
    // carry; C0 and C1 could only start overlong forms, F5 to FF only values
    // beyond U+10FFFF.
    size_t extra = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        smallest = 0x10000;
    } else {
        return false;
    }
    // With at below the size the subtraction cannot wrap; extra + 1 bytes must remain.
    if (bytes.size() - at <= extra) {
        return false;
    }
    // The mask is 0x1F, 0x0F or 0x07 for one, two or three extra bytes.
    char32_t value = lead & (0x3F >> extra);
    for (size_t i = 1; i <= extra; ++i) {
        const unsigned next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // E0 80 80 passes the checks above but yields 0, below 0x800.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    point = value;
    at += extra + 1;
    return true;
}

bool FromUtf8Strict(std::string_view bytes, std::u16string& text) {
    text.clear();
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        if (!DecodeUtf8(bytes, at, point)) {
            return false;
        }
        if (point < 0x10000) {
            text += static_cast<char16_t>(point);
        } else {
            text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            // The low ten bits of 0x10000 are zero, so no subtraction is needed: U+1F600 gives
            // D83D DE00.
            text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        }
    }
    return true;
}
