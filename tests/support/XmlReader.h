#pragma once

#include <string>
#include <utility>
#include <vector>

// A document as a conforming XML reader sees it: element names and attribute
// values after the reader has undone escaping and normalization.
struct ReadElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<ReadElement> children;
};

struct ReadResult {
    bool wellFormed = false;
    std::string error;
    long errorIndex = -1;  // the byte where expat stopped, when not well-formed
    ReadElement root;
};

// Whether a real conforming reader is built into this test program.
bool HaveXmlReader();

// Parses a whole document (byte-order mark allowed) with expat.
ReadResult ReadXml(const std::string& document);

// The same with the encoding fixed to UTF-8, as our own reader reads: expat
// then checks only the syntax of a declared encoding name, never its value.
ReadResult ReadXmlAsUtf8(const std::string& document);
