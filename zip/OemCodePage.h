#pragma once

#include <string>
#include <string_view>

// The system's OEM code page (852 on a Polish Windows), in which ZIP tools
// write and read names without the UTF-8 flag. The Windows side converts with
// WideCharToMultiByte/MultiByteToWideChar(CP_OEMCP); tests use a table.
class OemCodePage {
public:
    virtual ~OemCodePage() = default;
    // The text in the code page; false when any character has no place of
    // its own there (a best-fit substitute or the default character does not
    // count as a place).
    virtual bool ToOem(std::u16string_view text, std::string& bytes) const = 0;
    // Bytes of the code page as text; false when they are not valid in it.
    virtual bool FromOem(std::string_view bytes, std::u16string& text) const = 0;
};
