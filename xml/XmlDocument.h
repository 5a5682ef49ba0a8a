#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Values are handed on as UTF-8; FromUtf8Strict turns them into UTF-16.
#include "xml/Utf8Decode.h"

// An element as read: names and values are UTF-8, values with their
// references resolved and their whitespace normalized as XML prescribes.
struct XmlNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::vector<XmlNode> children;                                // child elements only, in order
    int line = 0;                                                 // of its start tag, from 1
};

enum class XmlProblem {
    None,
    Syntax,        // not well-formed XML 1.0
    InvalidUtf8,   // bytes that are not well-formed UTF-8
    DocumentType,  // a document type declaration, which we never read
    Encoding,      // an XML declaration naming an encoding the bytes were not read in
    TooDeep,       // elements nested more than kMaxXmlDepth levels
    // Only from ReadXmlFile:
    InvalidUtf16,    // UTF-16 with a surrogate that is not one of a pair
    TruncatedUtf16,  // UTF-16 with an odd number of bytes: half a code unit at the end
    ZeroByte,        // a zero byte in a file without a UTF-16 mark: UTF-16 without one
};

struct XmlDocument {
    XmlProblem problem = XmlProblem::None;  // None: well-formed, and root holds it
    int line = 0;                           // of the first problem, from 1
    XmlNode root;                           // empty unless problem is None
};

// What the bytes handed to ReadXmlDocument were before they became UTF-8;
// it decides which encodings an XML declaration may name.
enum class XmlSource {
    Utf8,               // "UTF-8" only
    Utf16LittleEndian,  // also "UTF-16" and "UTF-16LE"
    Utf16BigEndian,     // also "UTF-16" and "UTF-16BE"
};

// The deepest nesting read: the root is level 1.
constexpr int kMaxXmlDepth = 64;

// Reads a whole document, strictly: well-formed XML 1.0 (fifth edition) in
// UTF-8, with or without a byte-order mark, and no document type declaration.
// Comments, processing instructions, CDATA sections and character data are
// checked and dropped; only elements and their attributes are kept.
XmlDocument ReadXmlDocument(std::string_view bytes, XmlSource source = XmlSource::Utf8);
