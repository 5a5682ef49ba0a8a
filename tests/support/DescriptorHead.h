#pragma once

// How the program's descriptors begin: the byte-order mark and the XML
// declaration, for fixtures written by hand.
inline constexpr char kDescriptorHead[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
