#pragma once

#include <string>

// Makes a symbolic link at link to target (both in the backslash form). Under
// Wine such a link can only be made on the Linux side, where the Windows
// side then sees a reparse point: the link is made by Linux's ln. True when
// the link stands and the Windows side sees it as a link.
bool MakeLink(const std::u16string& link, const std::u16string& target);

// Whether a link to a file shows as a link on this platform. Under Wine a
// link made on the host to a file is that file to the Windows side; only a
// link to a folder shows there as a reparse point.
bool LinksToFilesAreSeen();
