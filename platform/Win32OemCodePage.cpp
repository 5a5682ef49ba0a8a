#include "platform/Win32OemCodePage.h"

#include <windows.h>

#include <climits>

bool Win32OemCodePage::ToOem(std::u16string_view text, std::string& bytes) const {
    bytes.clear();
    if (text.empty()) {
        return true;
    }
    if (text.size() > INT_MAX / 4) {
        return false;
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // No best-fit substitutes ("ł" as "l"), and any character without a
    // place of its own shows through the default-character flag.
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0,
                                         nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    usedDefault = FALSE;
    const int written = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, length,
                                            bytes.data(), size, nullptr, &usedDefault);
    if (written != size || usedDefault) {
        bytes.clear();
        return false;
    }
    // The way back must give the very text: a character that maps to a
    // byte of another character's would otherwise pass.
    std::u16string back;
    return FromOem(bytes, back) && back == text;
}

bool Win32OemCodePage::FromOem(std::string_view bytes, std::u16string& text) const {
    text.clear();
    if (bytes.empty()) {
        return true;
    }
    if (bytes.size() > INT_MAX) {
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    const int size =
        MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0) {
        return false;
    }
    text.assign(static_cast<size_t>(size), u'\0');
    const int written = MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, bytes.data(), length,
                                            reinterpret_cast<wchar_t*>(text.data()), size);
    if (written != size) {
        text.clear();
        return false;
    }
    return true;
}
