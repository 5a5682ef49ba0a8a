#pragma once

#include "zip/OemCodePage.h"

// Code page 852 (the OEM code page of a Polish Windows) by table: ASCII as it
// is, the high half as Windows maps it. Every byte has a character, so
// FromOem never fails.
class Cp852CodePage : public OemCodePage {
public:
    bool ToOem(std::u16string_view text, std::string& bytes) const override;
    bool FromOem(std::string_view bytes, std::u16string& text) const override;
};
