#pragma once

#include <string_view>

#include "xml/XmlDocument.h"

// Reads a whole file as Notepad may have saved it: UTF-8, with or without a
// byte-order mark, or UTF-16 with one, little- or big-endian ("Unicode" and
// "Unicode big endian"). UTF-16 is turned into UTF-8 first and then read by
// ReadXmlDocument under the same rules, its declaration also allowed to name
// UTF-16; lines are counted alike in both. A surrogate that is not one of a
// pair, an odd number of bytes after a UTF-16 mark, and a zero byte in a
// file without one (UTF-16 without a mark, which is not guessed at) are
// refused with their own problem.
XmlDocument ReadXmlFile(std::string_view bytes);
