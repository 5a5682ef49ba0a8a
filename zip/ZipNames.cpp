#include "zip/ZipNames.h"

#include <algorithm>
#include <array>

namespace {

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t FoldCharacter(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return c + 0x20;
    }
    if (c < 0xC0) {
        return c;
    }
    // Latin-1: À..Þ but × to à..þ.
    if (c <= 0xDE) {
        return c == 0xD7 ? c : static_cast<char16_t>(c + 0x20);
    }
    // Latin Extended-A: pairs of capital and small letter, even and odd
    // from Ā to ķ and from Ŋ to ŷ, odd and even from Ĺ to ň and from Ź to ž.
    if (c >= 0x0100 && c <= 0x017F) {
        if (c == 0x0130) {
            return u'i';  // İ
        }
        if (c == 0x0178) {
            return 0x00FF;  // Ÿ
        }
        if ((c <= 0x0137 || (c >= 0x014A && c <= 0x0177)) && c % 2 == 0) {
            return c + 1;
        }
        if (((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) && c % 2 == 1) {
            return c + 1;
        }
        return c;
    }
    // Greek: Α..Ω (no capital at U+03A2).
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) {
        return c + 0x20;
    }
    // Cyrillic: Ѐ..Џ and А..Я.
    if (c >= 0x0400 && c <= 0x040F) {
        return c + 0x50;
    }
    if (c >= 0x0410 && c <= 0x042F) {
        return c + 0x20;
    }
    return c;
}

// The part of a segment that Windows takes for a device: up to the first
// '.', without the spaces before it, folded to upper case for ASCII.
bool IsDeviceName(std::u16string_view segment) {
    std::u16string_view stem = segment.substr(0, segment.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') {
        stem.remove_suffix(1);
    }
    std::u16string upper;
    for (char16_t c : stem) {
        upper += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    }
    static constexpr std::array<std::u16string_view, 6> kPlain = {u"CON", u"PRN",    u"AUX",
                                                                  u"NUL", u"CONIN$", u"CONOUT$"};
    if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) {
        return true;
    }
    if (upper.size() != 4 ||
        (upper.compare(0, 3, u"COM") != 0 && upper.compare(0, 3, u"LPT") != 0)) {
        return false;
    }
    // Windows counts the superscript digits ¹ ² ³ as port numbers too.
    const char16_t digit = upper[3];
    return (digit >= u'1' && digit <= u'9') || digit == 0x00B9 || digit == 0x00B2 ||
           digit == 0x00B3;
}

ZipProblem CheckSegment(std::u16string_view segment) {
    if (segment.empty() || segment == u".") {
        return ZipProblem::NameEmptySegment;
    }
    if (segment == u"..") {
        return ZipProblem::NameParent;
    }
    if (segment.size() > kMaxZipSegmentLength) {
        return ZipProblem::NameTooLong;
    }
    if (IsDeviceName(segment)) {
        return ZipProblem::NameDevice;
    }
    if (segment.back() == u'.' || segment.back() == u' ') {
        return ZipProblem::NameTrailingDotOrSpace;
    }
    return ZipProblem::None;
}

}  // namespace

ZipProblem CheckEntryName(std::u16string_view name) {
    if (name.empty()) {
        return ZipProblem::NameEmpty;
    }
    if (name.front() == u'/') {
        return ZipProblem::NameAbsolute;
    }
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == u':') {
        return ZipProblem::NameDrive;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == u'\\') {
            return ZipProblem::NameBackslash;
        }
        if (c == u':') {
            return ZipProblem::NameColon;
        }
        if (c < 0x20 || c == 0x7F) {
            return ZipProblem::NameControl;
        }
        if (std::u16string_view(u"<>\"|?*").find(c) != std::u16string_view::npos) {
            return ZipProblem::NameReservedCharacter;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return ZipProblem::NameBadEncoding;
        }
    }
    for (size_t start = 0;;) {
        const size_t end = std::min(name.find(u'/', start), name.size());
        const ZipProblem problem = CheckSegment(name.substr(start, end - start));
        if (problem != ZipProblem::None) {
            return problem;
        }
        if (end == name.size()) {
            break;
        }
        start = end + 1;
    }
    if (name.size() > kMaxZipNameLength) {
        return ZipProblem::NameTooLong;
    }
    return ZipProblem::None;
}

std::u16string FoldNameCase(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) {
        c = FoldCharacter(c);
    }
    return folded;
}

ZipProblem EntryNameSet::Add(std::u16string_view name, bool folder) {
    const std::u16string folded = FoldNameCase(name);
    if (m_files.count(folded) != 0 || m_folders.count(folded) != 0) {
        return ZipProblem::NameDuplicate;
    }
    if (!folder && m_impliedFolders.count(folded) != 0) {
        return ZipProblem::NameFileAsFolder;
    }
    for (size_t slash = folded.find(u'/'); slash != std::u16string::npos;
         slash = folded.find(u'/', slash + 1)) {
        if (m_files.count(folded.substr(0, slash)) != 0) {
            return ZipProblem::NameFileAsFolder;
        }
    }
    // Invariant: no folded name is in m_files and in m_folders or
    // m_impliedFolders at once, and no parent of any entry is in m_files.
    (folder ? m_folders : m_files).insert(folded);
    for (size_t slash = folded.find(u'/'); slash != std::u16string::npos;
         slash = folded.find(u'/', slash + 1)) {
        m_impliedFolders.insert(folded.substr(0, slash));
    }
    return ZipProblem::None;
}
