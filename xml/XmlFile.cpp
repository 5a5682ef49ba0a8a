#include "xml/XmlFile.h"

#include <string>

#include "xml/Utf8.h"

namespace {

// The line that text[at] is on, counted as the reader counts: LF, CR LF and
// a lone CR each end one.
int LineAt(std::string_view text, size_t at) {
    int line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        line +=
            text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    }
    return line;
}

XmlDocument Refused(XmlProblem problem, int line) {
    XmlDocument document;
    document.problem = problem;
    document.line = line;
    return document;
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

XmlDocument ReadXmlFile(std::string_view bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) {
        // No UTF-8 document holds a zero byte (U+0000 is no XML character),
        // and UTF-16 text of Latin letters is every other byte zero.
        const size_t zero = bytes.find('\0');
        if (zero != std::string_view::npos) {
            return Refused(XmlProblem::ZeroByte, LineAt(bytes, zero));
        }
        return ReadXmlDocument(bytes);
    }
    const auto unitAt = [bytes, little](size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return little ? first | second << 8 : first << 8 | second;
    };
    // The mark is left out: the text is read as UTF-8 without one.
    std::string text;
    text.reserve(bytes.size() * 3 / 2);
    size_t at = 2;
    for (; at + 1 < bytes.size(); at += 2) {
        char32_t point = unitAt(at);
        if (IsHighSurrogate(point) && at + 3 < bytes.size() && IsLowSurrogate(unitAt(at + 2))) {
            point = 0x10000 + ((point - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00);
            at += 2;
        } else if (IsHighSurrogate(point) || IsLowSurrogate(point)) {
            return Refused(XmlProblem::InvalidUtf16, LineAt(text, text.size()));
        }
        AppendUtf8(text, point);
    }
    if (at < bytes.size()) {
        return Refused(XmlProblem::TruncatedUtf16, LineAt(text, text.size()));
    }
    return ReadXmlDocument(text, little ? XmlSource::Utf16LittleEndian : XmlSource::Utf16BigEndian);
}
