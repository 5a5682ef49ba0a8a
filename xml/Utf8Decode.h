#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes the UTF-8 character that starts at bytes[at] (at < bytes.size()) and
// moves at past it. False, with at unchanged, for anything that is not
// well-formed UTF-8: a stray continuation byte, a lead byte C0, C1 or F5 to
// FF, a sequence cut short, an overlong form, a surrogate (U+D800 to U+DFFF)
// or a value beyond U+10FFFF.
bool DecodeUtf8(std::string_view bytes, size_t& at, char32_t& point);

// Converts well-formed UTF-8 to UTF-16, zero bytes included. False, with text
// unspecified, when the bytes are not well-formed UTF-8 (as DecodeUtf8
// decides), which is what MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS)
// refuses too. Empty bytes give empty text and true, where that function
// fails for a zero length.
bool FromUtf8Strict(std::string_view bytes, std::u16string& text);
