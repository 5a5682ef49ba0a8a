#include "xml/XmlDocument.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "xml/Utf8.h"

namespace {

// Char: TAB, LF, CR, U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF.
bool IsXmlChar(char32_t point) {
    if (point < 0x20) {
        return point == 0x09 || point == 0x0A || point == 0x0D;
    }
    return point <= 0xD7FF ||
           (point >= 0xE000 && point <= 0x10FFFF && point != 0xFFFE && point != 0xFFFF);
}

bool IsSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// NameStartChar beyond ASCII, XML 1.0 fifth edition.
constexpr char32_t kNameStartRanges[][2] = {
    {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},
    {0x37F, 0x1FFF},  {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
    {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};

bool IsNameStartChar(char32_t point) {
    if (point < 0x80) {
        return (point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z') || point == ':' ||
               point == '_';
    }
    for (const auto& range : kNameStartRanges) {
        if (point >= range[0] && point <= range[1]) {
            return true;
        }
    }
    return false;
}

bool IsNameChar(char32_t point) {
    return IsNameStartChar(point) || point == '-' || point == '.' ||
           (point >= '0' && point <= '9') || point == 0xB7 || (point >= 0x300 && point <= 0x36F) ||
           point == 0x203F || point == 0x2040;
}

char LowerAscii(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (LowerAscii(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

bool IsAsciiLetter(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool IsAsciiDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

// The values the XML declaration allows, for version, encoding and
// standalone (which 0, 1, 2).
bool IsDeclarationValue(size_t which, std::string_view value) {
    if (which == 2) {
        return value == "yes" || value == "no";
    }
    if (which == 0) {
        // VersionNum: "1." and digits.
        if (value.size() < 3 || value[0] != '1' || value[1] != '.') {
            return false;
        }
        for (const char byte : value.substr(2)) {
            if (!IsAsciiDigit(byte)) {
                return false;
            }
        }
        return true;
    }
    // EncName: a letter, then letters, digits, '.', '_' or '-'.
    if (value.empty() || !IsAsciiLetter(value[0])) {
        return false;
    }
    for (const char byte : value) {
        if (!IsAsciiLetter(byte) && !IsAsciiDigit(byte) && byte != '.' && byte != '_' &&
            byte != '-') {
            return false;
        }
    }
    return true;
}

// Whether an XML declaration may name this encoding for a document that
// came as source. A UTF-16 document may also name UTF-8: Notepad saving a
// descriptor as "Unicode" keeps the declaration it was written with.
bool IsAcceptedEncoding(std::string_view name, XmlSource source) {
    if (EqualsIgnoringAsciiCase(name, "utf-8")) {
        return true;
    }
    switch (source) {
        case XmlSource::Utf16LittleEndian:
            return EqualsIgnoringAsciiCase(name, "utf-16") ||
                   EqualsIgnoringAsciiCase(name, "utf-16le");
        case XmlSource::Utf16BigEndian:
            return EqualsIgnoringAsciiCase(name, "utf-16") ||
                   EqualsIgnoringAsciiCase(name, "utf-16be");
        case XmlSource::Utf8:
            break;
    }
    return false;
}

class Reader {
public:
    Reader(std::string_view bytes, XmlSource source);
    // Reads the document into document, whose root it leaves empty unless
    // the document is well-formed.
    void Read(XmlDocument& document);

private:
    bool ReadDocument();
    bool ReadStartTag();
    bool ReadEndTag();
    bool ReadName(std::string_view& name);
    bool ReadAttributeValue(std::string& value);
    bool ReadReference(std::string* value);
    bool ReadXmlDeclaration();
    bool SkipComment();
    bool SkipProcessingInstruction();
    bool SkipCData();
    bool SkipSpace();

    // The byte at the reading position, or zero at the end (a zero byte is
    // never in m_text).
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    bool StartsWith(const char* text) const;
    // Moves past the next text; false, at the end, when there is none.
    bool SkipPast(const char* text);
    // Record the problem, at the reading position or at a given one; false.
    // Every failure is recorded once, where it is found, and then returned
    // all the way up.
    bool Fail(XmlProblem problem = XmlProblem::Syntax) { return FailAt(m_pos, problem); }
    bool FailAt(size_t at, XmlProblem problem = XmlProblem::Syntax);
    int LineAt(size_t at);

    // The document after its byte-order mark with CR LF and lone CR turned
    // into LF, and cut at its first byte sequence that is not UTF-8 or not an
    // XML character, which m_cutBy then names. The parser reads only m_text,
    // so that everything past the syntax works on well-formed characters; it
    // reaching the cut means the cut is the first problem.
    std::string m_text;
    XmlSource m_source;
    XmlProblem m_cutBy = XmlProblem::None;
    size_t m_pos = 0;
    XmlProblem m_problem = XmlProblem::None;
    size_t m_problemAt = 0;
    XmlNode* m_root = nullptr;
    bool m_haveRoot = false;
    XmlNode* m_open[kMaxXmlDepth] = {};  // the elements open around the position, outermost first
    int m_openCount = 0;
    size_t m_linePos = 0;  // LineAt counts on from here
    int m_line = 1;
};

// The byte-order mark, when there is one, is not part of the text.
Reader::Reader(std::string_view bytes, XmlSource source)
    : m_text(bytes.substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0)), m_source(source) {
    // In place: the text only ever gets shorter.
    size_t out = 0;
    for (size_t at = 0; at < m_text.size();) {
        if (m_text[at] == '\r') {
            m_text[out++] = '\n';
            at += at + 1 < m_text.size() && m_text[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        size_t from = at;
        char32_t point = 0;
        if (!DecodeUtf8(m_text, at, point)) {
            m_cutBy = XmlProblem::InvalidUtf8;
            break;
        }
        if (!IsXmlChar(point)) {
            m_cutBy = XmlProblem::Syntax;
            break;
        }
        while (from < at) {
            m_text[out++] = m_text[from++];
        }
    }
    m_text.resize(out);
}

void Reader::Read(XmlDocument& document) {
    m_root = &document.root;
    const bool read = ReadDocument();
    if (read && m_cutBy == XmlProblem::None) {
        return;
    }
    document.root.name.clear();
    document.root.attributes.clear();
    document.root.children.clear();
    document.root.line = 0;
    // A document complete before the cut, or cut short where the parser
    // stopped, has the cut as its first problem.
    if (m_cutBy != XmlProblem::None && (read || m_problemAt >= m_text.size())) {
        m_problem = m_cutBy;
        m_problemAt = m_text.size();
    }
    document.problem = m_problem;
    document.line = LineAt(m_problemAt);
}

bool Reader::FailAt(size_t at, XmlProblem problem) {
    m_problem = problem;
    m_problemAt = at;
    return false;
}

int Reader::LineAt(size_t at) {
    if (at < m_linePos) {
        m_linePos = 0;
        m_line = 1;
    }
    for (; m_linePos < at; ++m_linePos) {
        m_line += m_text[m_linePos] == '\n';
    }
    return m_line;
}

bool Reader::StartsWith(const char* text) const {
    for (size_t i = 0; text[i] != '\0'; ++i) {
        if (m_pos + i >= m_text.size() || m_text[m_pos + i] != text[i]) {
            return false;
        }
    }
    return true;
}

bool Reader::SkipPast(const char* text) {
    for (; m_pos < m_text.size(); ++m_pos) {
        if (StartsWith(text)) {
            m_pos += std::strlen(text);
            return true;
        }
    }
    return false;
}

bool Reader::SkipSpace() {
    const size_t from = m_pos;
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
        ++m_pos;
    }
    return m_pos != from;
}

bool Reader::ReadDocument() {
    for (;;) {
        bool ok = true;
        if (m_openCount == 0) {
            // Before and after the root: whitespace, comments, processing
            // instructions; the root once.
            SkipSpace();
            if (m_pos >= m_text.size()) {
                return m_haveRoot || Fail();
            }
            if (StartsWith("<!--")) {
                ok = SkipComment();
            } else if (StartsWith("<?")) {
                ok = SkipProcessingInstruction();
            } else if (!m_haveRoot && StartsWith("<!DOCTYPE")) {
                return Fail(XmlProblem::DocumentType);
            } else if (m_haveRoot || Peek() != '<') {
                return Fail();
            } else {
                m_haveRoot = true;
                ok = ReadStartTag();
            }
        } else if (Peek() == '<') {
            if (StartsWith("</")) {
                ok = ReadEndTag();
            } else if (StartsWith("<!--")) {
                ok = SkipComment();
            } else if (StartsWith("<![CDATA[")) {
                ok = SkipCData();
            } else if (StartsWith("<?")) {
                ok = SkipProcessingInstruction();
            } else {
                ok = ReadStartTag();
            }
        } else if (Peek() == '&') {
            ok = ReadReference(nullptr);
        } else if (m_pos >= m_text.size() || StartsWith("]]>")) {
            return Fail();
        } else {
            ++m_pos;  // character data, dropped
        }
        if (!ok) {
            return false;
        }
    }
}

bool Reader::ReadStartTag() {
    const size_t at = m_pos++;
    if (m_openCount == kMaxXmlDepth) {
        return FailAt(at, XmlProblem::TooDeep);
    }
    XmlNode& node = m_openCount == 0 ? *m_root : m_open[m_openCount - 1]->children.emplace_back();
    node.line = LineAt(at);
    std::string_view name;
    if (!ReadName(name)) {
        return false;
    }
    node.name.append(name);  // the node is new: its name is empty
    for (;;) {
        const bool space = SkipSpace();
        if (Peek() == '>') {
            ++m_pos;
            m_open[m_openCount++] = &node;
            break;
        }
        if (StartsWith("/>")) {
            m_pos += 2;
            break;
        }
        if (!space) {
            return Fail();
        }
        if (!ReadName(name)) {
            return false;
        }
        SkipSpace();
        if (Peek() != '=') {
            return Fail();
        }
        ++m_pos;
        SkipSpace();
        // Made from a const string, as the writer's attributes are, so that
        // both share one vector growth function in the program.
        const std::string attributeName(name);
        auto& attribute = node.attributes.emplace_back(attributeName, std::string());
        if (!ReadAttributeValue(attribute.second)) {
            return false;
        }
    }
    // Repeated names, found in sorted order so that a hostile tag with
    // thousands of attributes takes no quadratic time; the C library's qsort
    // keeps the code small.
    if (node.attributes.size() > 1) {
        std::vector<std::string_view> names(node.attributes.size());
        for (size_t i = 0; i < names.size(); ++i) {
            names[i] = node.attributes[i].first;
        }
        std::qsort(names.data(), names.size(), sizeof names[0], [](const void* a, const void* b) {
            return static_cast<const std::string_view*>(a)->compare(
                *static_cast<const std::string_view*>(b));
        });
        for (size_t i = 1; i < names.size(); ++i) {
            if (names[i] == names[i - 1]) {
                return FailAt(at);
            }
        }
    }
    return true;
}

bool Reader::ReadEndTag() {
    m_pos += 2;
    const size_t nameAt = m_pos;
    std::string_view name;
    if (!ReadName(name)) {
        return false;
    }
    if (name != m_open[m_openCount - 1]->name) {
        // A name cut short by the end of m_text is the cut's problem.
        return FailAt(m_pos == m_text.size() ? m_pos : nameAt);
    }
    SkipSpace();
    if (Peek() != '>') {
        return Fail();
    }
    ++m_pos;
    --m_openCount;
    return true;
}

bool Reader::ReadName(std::string_view& name) {
    const size_t from = m_pos;
    while (m_pos < m_text.size()) {
        size_t next = m_pos;
        char32_t point = 0;
        if (!DecodeUtf8(m_text, next, point) ||
            !(m_pos == from ? IsNameStartChar(point) : IsNameChar(point))) {
            break;
        }
        m_pos = next;
    }
    if (m_pos == from) {
        return Fail();
    }
    name = std::string_view(m_text.data() + from, m_pos - from);
    return true;
}

bool Reader::ReadAttributeValue(std::string& value) {
    const char quote = Peek();
    if (quote != '"' && quote != '\'') {
        return Fail();
    }
    ++m_pos;
    for (;;) {
        const char byte = Peek();
        if (byte == quote) {
            ++m_pos;
            return true;
        }
        if (byte == '\0' || byte == '<') {
            return Fail();
        }
        if (byte == '&') {
            if (!ReadReference(&value)) {
                return false;
            }
            continue;
        }
        // Literal whitespace is normalized to a space; a reference to it is
        // not.
        value += IsSpace(byte) ? ' ' : byte;
        ++m_pos;
    }
}

bool Reader::ReadReference(std::string* value) {
    const size_t at = m_pos++;
    char32_t point = 0;
    if (Peek() == '#') {
        ++m_pos;
        const bool hex = Peek() == 'x';
        m_pos += hex;
        const size_t digits = m_pos;
        for (;; ++m_pos) {
            const char byte = Peek();
            const char lower = LowerAscii(byte);
            unsigned digit = 0;
            if (IsAsciiDigit(byte)) {
                digit = static_cast<unsigned>(byte - '0');
            } else if (hex && lower >= 'a' && lower <= 'f') {
                digit = static_cast<unsigned>(lower - 'a' + 10);
            } else {
                break;
            }
            // Past U+10FFFF the value stays just beyond it.
            point = std::min<char32_t>(point * (hex ? 16 : 10) + digit, 0x110000);
        }
        if (m_pos == digits) {
            return Fail();
        }
    } else {
        // Without a document type declaration only the predefined entities
        // are defined.
        static constexpr std::pair<std::string_view, char32_t> kPredefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        std::string_view name;
        if (!ReadName(name)) {
            return false;
        }
        for (const auto& [entity, character] : kPredefined) {
            if (name == entity) {
                point = character;
            }
        }
    }
    if (Peek() != ';') {
        return Fail();
    }
    if (!IsXmlChar(point)) {
        return FailAt(at);  // also an entity that is not defined
    }
    ++m_pos;
    if (value != nullptr) {
        AppendUtf8(*value, point);
    }
    return true;
}

bool Reader::SkipComment() {
    m_pos += 4;
    // The first "--" must end the comment.
    if (!SkipPast("--") || Peek() != '>') {
        return Fail();
    }
    ++m_pos;
    return true;
}

bool Reader::SkipProcessingInstruction() {
    const size_t at = m_pos;
    m_pos += 2;
    std::string_view target;
    if (!ReadName(target)) {
        return false;
    }
    if (EqualsIgnoringAsciiCase(target, "xml")) {
        // Reserved: only the XML declaration, at the very start.
        if (at != 0 || target != "xml") {
            return FailAt(at);
        }
        return ReadXmlDeclaration();
    }
    if (!StartsWith("?>") && !SkipSpace()) {
        return Fail();
    }
    return SkipPast("?>") || Fail();
}

bool Reader::ReadXmlDeclaration() {
    // version, required; encoding and standalone, optional, in this order.
    static constexpr const char* kNames[] = {"version", "encoding", "standalone"};
    bool otherEncoding = false;
    for (size_t which = 0; which < std::size(kNames); ++which) {
        const size_t before = m_pos;
        if (!SkipSpace() || !StartsWith(kNames[which])) {
            if (which == 0) {
                return Fail();
            }
            m_pos = before;
            continue;
        }
        m_pos += std::strlen(kNames[which]);
        SkipSpace();
        if (Peek() != '=') {
            return Fail();
        }
        ++m_pos;
        SkipSpace();
        const char quote = Peek();
        if (quote != '"' && quote != '\'') {
            return Fail();
        }
        const size_t valueAt = ++m_pos;
        const size_t close = m_text.find(quote, valueAt);
        if (close == std::string::npos) {
            return FailAt(m_text.size());
        }
        const std::string_view value(m_text.data() + valueAt, close - valueAt);
        if (!IsDeclarationValue(which, value)) {
            return FailAt(valueAt);
        }
        otherEncoding = otherEncoding || (which == 1 && !IsAcceptedEncoding(value, m_source));
        m_pos = close + 1;
    }
    SkipSpace();
    if (!StartsWith("?>")) {
        return Fail();
    }
    m_pos += 2;
    // Only the encoding the bytes came in is read; other names (even "utf8",
    // which is no registered name of UTF-8) mean the bytes may be something
    // else.
    return !otherEncoding || FailAt(0, XmlProblem::Encoding);
}

bool Reader::SkipCData() {
    m_pos += 9;
    return SkipPast("]]>") || Fail();
}

}  // namespace

XmlDocument ReadXmlDocument(std::string_view bytes, XmlSource source) {
    XmlDocument document;
    Reader(bytes, source).Read(document);
    return document;
}
