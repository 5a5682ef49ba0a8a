#pragma once

#include "zip/OemCodePage.h"

// The system's OEM code page through WideCharToMultiByte and
// MultiByteToWideChar (CP_OEMCP).
class Win32OemCodePage : public OemCodePage {
public:
    bool ToOem(std::u16string_view text, std::string& bytes) const override;
    bool FromOem(std::string_view bytes, std::u16string& text) const override;
};
