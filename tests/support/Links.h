#pragma once

#include <string>

// Makes a symbolic link at link to target (both in the backslash form). Under
// Wine such a link can only be made on the Linux side, where the Windows
// side then sees a reparse point: the link is made by Linux's ln. True when
// the link stands and the Windows side sees it as a link.
bool MakeLink(const std::u16string& link, const std::u16string& target);
