#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest text from a descriptor a message shows whole, in UTF-16 units.
constexpr size_t kMaxShownLength = 80;

// Text from a file someone else wrote, made safe to show in a message: every
// character that would break or reorder the message's lines (C0 and C1
// controls, DEL, line and paragraph separators, direction marks, embeddings,
// overrides and isolates) shows as U+FFFD, and a text longer than
// kMaxShownLength is cut to that length, its last unit "…", never between
// the two halves of a surrogate pair.
std::u16string ShownText(std::u16string_view text);
