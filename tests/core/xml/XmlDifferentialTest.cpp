#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "tests/support/PropertyCases.h"
#include "tests/support/XmlReader.h"
#include "xml/Utf8.h"
#include "xml/XmlDocument.h"
#include "xml/XmlElement.h"

// Our reader against expat, fixed to UTF-8 as ours is, on the same bytes:
// both must call the same documents well-formed and, for those, give the same
// element names, attributes (names, values, order) and tree. Where ours
// differs by design, the case is set aside only when putting that one thing
// right makes both agree:
// - a document type declaration, which we refuse and expat reads;
// - a declared encoding other than UTF-8, which we refuse and expat, fixed to
//   UTF-8, checks only for its syntax;
// - a declared version other than "1." and digits, which expat does not check;
// - a name (of an element, an attribute or a processing instruction) with a
//   character that XML 1.0 fifth edition allows and expat's older name tables
//   do not (which includes every character beyond U+FFFF); our reader decides
//   which those are, so the unit test checks its name characters by table;
// - nesting deeper than kMaxXmlDepth.

namespace {

// Random UTF-16 text as in the attribute property test: any code unit, with
// surrogates, controls and the markup characters over-represented.
std::u16string RandomText(std::mt19937& random) {
    static const char16_t interesting[] = {u'<', u'>', u'&', u'"',   u'\'',  0x09,   0x0A, 0x0D,
                                           0x01, 0x1F, 0x7F, 0xFFFE, 0xFFFF, 0xFFFD, 0x00};
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    std::uniform_int_distribution<int> surrogate(0xD800, 0xDFFF);
    std::uniform_int_distribution<size_t> pick(0, std::size(interesting) - 1);
    std::u16string value;
    for (int n = length(random); n > 0; --n) {
        switch (kind(random)) {
            case 0:
                value += static_cast<char16_t>(surrogate(random));
                break;
            case 1:
            case 2:
            case 3:
                value += interesting[pick(random)];
                break;
            case 4:
                value += static_cast<char16_t>(0xD800 + unit(random) % 0x400);
                value += static_cast<char16_t>(0xDC00 + unit(random) % 0x400);
                break;
            case 5:
            case 6:
                value += static_cast<char16_t>(u' ' + unit(random) % 0x5F);
                break;
            default:
                value += static_cast<char16_t>(unit(random));
                break;
        }
    }
    return value;
}

// A file value as the window holds them: none, a placeholder, a path, or
// anything at all.
std::u16string RandomFileValue(std::mt19937& random) {
    switch (random() % 5) {
        case 0:
            return u"";
        case 1:
            return u"%error%";
        case 2:
            return u"Mój_zestaw_\\dźwięk 1.wav";
        default:
            return RandomText(random);
    }
}

// A descriptor as generation writes it: the byte-order mark, the prologue,
// the root with author and description, one item per event.
std::string WriterDescriptor(std::mt19937& random, unsigned items) {
    XmlElement root("zykChimes");
    root.SetAttribute("author", ToUtf8(RandomText(random)))
        .SetAttribute("description", ToUtf8(RandomText(random)));
    for (unsigned i = 0; i < items; ++i) {
        root.AddChild("item")
            .SetAttribute("type", ToUtf8(EventId(i % kEventCount)))
            .SetAttribute("file", ToUtf8(RandomFileValue(random)));
    }
    std::string document = random() % 4 != 0 ? "\xEF\xBB\xBF" : "";
    document += XmlPrologue();
    root.Write(document);
    return document;
}

// Any tree the writer can write: names from a pool (fifth-edition names that
// the older tables allow as well), random values, a few levels deep.
std::string WriterTree(std::mt19937& random) {
    static const char* const names[] = {"a",      "item", "x:y",          "_z", "n-1.2",
                                        "zażółć", "Ω",    "\xE5\x90\x8D", "A·b"};
    const auto name = [&random]() { return names[random() % std::size(names)]; };
    XmlElement root(name());
    std::vector<XmlElement*> elements{&root};
    for (int n = static_cast<int>(random() % 12); n > 0; --n) {
        XmlElement* parent = elements[random() % elements.size()];
        if (parent->Depth() < 4) {
            elements.push_back(&parent->AddChild(name()));
        }
    }
    for (XmlElement* element : elements) {
        for (int n = static_cast<int>(random() % 4); n > 0; --n) {
            element->SetAttribute(name(), ToUtf8(RandomText(random)));
        }
    }
    std::string document = XmlPrologue();
    root.Write(document);
    return document;
}

// Printable ASCII as it is, everything else as \xNN (and LF as \n).
std::string Escaped(std::string_view bytes) {
    std::string out;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (value >= 0x20 && value < 0x7F) {
            out += byte;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", value);
            out += hex;
        }
    }
    return out;
}

const char* ProblemName(XmlProblem problem) {
    switch (problem) {
        case XmlProblem::None:
            return "None";
        case XmlProblem::Syntax:
            return "Syntax";
        case XmlProblem::InvalidUtf8:
            return "InvalidUtf8";
        case XmlProblem::DocumentType:
            return "DocumentType";
        case XmlProblem::Encoding:
            return "Encoding";
        case XmlProblem::TooDeep:
            return "TooDeep";
        case XmlProblem::InvalidUtf16:
            return "InvalidUtf16";
        case XmlProblem::TruncatedUtf16:
            return "TruncatedUtf16";
        case XmlProblem::ZeroByte:
            return "ZeroByte";
    }
    return "?";
}

std::string Attributes(const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::string out = "{";
    for (const auto& [name, value] : attributes) {
        out += " " + Escaped(name) + "=\"" + Escaped(value) + "\"";
    }
    return out + " }";
}

// The first place where the trees differ, or nothing.
std::string TreeDifference(const XmlNode& ours, const ReadElement& theirs,
                           const std::string& path) {
    const std::string here = path + "/" + Escaped(theirs.name);
    if (ours.name != theirs.name) {
        return here + ": ours names it " + Escaped(ours.name);
    }
    if (ours.attributes != theirs.attributes) {
        return here + ": ours " + Attributes(ours.attributes) + ", expat " +
               Attributes(theirs.attributes);
    }
    if (ours.children.size() != theirs.children.size()) {
        return here + ": ours has " + std::to_string(ours.children.size()) + " children, expat " +
               std::to_string(theirs.children.size());
    }
    for (size_t i = 0; i < ours.children.size(); ++i) {
        std::string difference = TreeDifference(ours.children[i], theirs.children[i], here);
        if (!difference.empty()) {
            return difference;
        }
    }
    return {};
}

std::string Difference(const XmlDocument& ours, const ReadResult& theirs) {
    const bool oursWellFormed = ours.problem == XmlProblem::None;
    if (oursWellFormed != theirs.wellFormed) {
        return std::string("ours: ") + ProblemName(ours.problem) + " at line " +
               std::to_string(ours.line) +
               "; expat: " + (theirs.wellFormed ? "well-formed" : theirs.error);
    }
    return oursWellFormed ? TreeDifference(ours.root, theirs.root, "") : std::string();
}

int Depth(const ReadElement& root) {
    int deepest = 0;
    std::vector<std::pair<const ReadElement*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const ReadElement& child : element->children) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

// Where the value of a pseudo-attribute of the XML declaration at the start
// is: from and size, or false.
bool FindDeclarationValue(const std::string& document, std::string_view name, size_t& from,
                          size_t& size) {
    const size_t start = document.rfind("\xEF\xBB\xBF<?xml", 0) == 0 ? 3 : 0;
    const size_t end = document.find("?>");
    if (document.compare(start, 5, "<?xml") != 0 || end == std::string::npos) {
        return false;
    }
    size_t at = document.find(name, start);
    if (at == std::string::npos || at > end) {
        return false;
    }
    at = document.find_first_not_of(" \t\r\n", at + name.size());
    if (at == std::string::npos || document[at] != '=') {
        return false;
    }
    at = document.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || (document[at] != '"' && document[at] != '\'')) {
        return false;
    }
    const size_t close = document.find(document[at], at + 1);
    if (close == std::string::npos || close > end) {
        return false;
    }
    from = at + 1;
    size = close - from;
    return true;
}

// When expat stopped at a character that our reader allows at the start or
// inside of a name and expat does not (as the documents <…/> and <x…/> show),
// replaces that character by 'x' throughout the document.
bool ReplaceNameCharacter(std::string& document, long errorIndex) {
    if (errorIndex < 0 || static_cast<size_t>(errorIndex) >= document.size()) {
        return false;
    }
    size_t end = static_cast<size_t>(errorIndex);
    char32_t point = 0;
    if (!DecodeUtf8(document, end, point) || point < 0x80) {
        return false;
    }
    const std::string character =
        document.substr(static_cast<size_t>(errorIndex), end - static_cast<size_t>(errorIndex));
    const auto oursOnly = [](const std::string& probe) {
        return ReadXmlDocument(probe).problem == XmlProblem::None &&
               !ReadXmlAsUtf8(probe).wellFormed;
    };
    if (!oursOnly("<" + character + "/>") && !oursOnly("<x" + character + "/>")) {
        return false;
    }
    std::string replaced;
    for (size_t at = 0; at < document.size();) {
        const size_t from = at;
        if (!DecodeUtf8(document, at, point)) {
            replaced += document[at++];
        } else if (document.compare(from, at - from, character) == 0) {
            replaced += 'x';
        } else {
            replaced.append(document, from, at - from);
        }
    }
    document = replaced;
    return true;
}

enum Outcome {
    kAgree,
    kDocumentType,
    kEncoding,
    kVersion,
    kNameCharacters,
    kTooDeep,
    kDisagree,
    kOutcomeCount
};

const char* const kOutcomeNames[] = {"agree",           "document type", "encoding", "version",
                                     "name characters", "too deep",      "DISAGREE"};

// Compares the readers on a document; describes a disagreement in report.
// A difference by design is set aside only when the document with that one
// thing put right (a declaration value, the name characters) reads alike.
Outcome Compare(const std::string& document, std::string& report) {
    std::string fixed = document;
    Outcome reason = kAgree;
    for (;;) {
        const XmlDocument ours = ReadXmlDocument(fixed);
        const ReadResult theirs = ReadXmlAsUtf8(fixed);
        const std::string difference = Difference(ours, theirs);
        if (difference.empty()) {
            return reason;
        }
        if (theirs.wellFormed && ours.problem == XmlProblem::DocumentType &&
            fixed.find("<!DOCTYPE") != std::string::npos) {
            return kDocumentType;
        }
        if (theirs.wellFormed && ours.problem == XmlProblem::TooDeep &&
            Depth(theirs.root) > kMaxXmlDepth) {
            return kTooDeep;
        }
        size_t from = 0;
        size_t size = 0;
        if (theirs.wellFormed && ours.problem == XmlProblem::Syntax &&
            FindDeclarationValue(fixed, "version", from, size) &&
            fixed.compare(from, size, "1.0") != 0) {
            fixed.replace(from, size, "1.0");
            reason = kVersion;
        } else if (theirs.wellFormed && ours.problem == XmlProblem::Encoding &&
                   FindDeclarationValue(fixed, "encoding", from, size) &&
                   fixed.compare(from, size, "UTF-8") != 0) {
            fixed.replace(from, size, "UTF-8");
            reason = kEncoding;
        } else if (!theirs.wellFormed && ours.problem == XmlProblem::None &&
                   ReplaceNameCharacter(fixed, theirs.errorIndex)) {
            reason = kNameCharacters;
        } else {
            report = difference + "\n  input (" + std::to_string(document.size()) + " bytes): \"" +
                     Escaped(document) + "\"";
            if (fixed != document) {
                report += "\n  set right as \"" + Escaped(fixed) + "\"";
            }
            return kDisagree;
        }
    }
}

// Counts outcomes and reports every disagreement.
class Tally {
public:
    explicit Tally(const char* what) : m_what(what) {}

    Outcome Check(const std::string& document, const std::string& origin) {
        std::string report;
        const Outcome outcome = Compare(document, report);
        ++m_counts[outcome];
        ++m_inputs;
        if (outcome == kAgree && ReadXmlDocument(document).problem == XmlProblem::None) {
            ++m_wellFormed;
        }
        if (outcome == kDisagree) {
            ADD_FAILURE() << origin << ": " << report;
        }
        return outcome;
    }

    int Skipped() const { return m_inputs - m_counts[kAgree] - m_counts[kDisagree]; }
    int Inputs() const { return m_inputs; }
    int WellFormed() const { return m_wellFormed; }

    void Print() const {
        std::printf(
            "%s: %d inputs, %d agreements (%d well-formed), %d disagreements; "
            "skipped by design %d:",
            m_what, m_inputs, m_counts[kAgree], m_wellFormed, m_counts[kDisagree], Skipped());
        for (int outcome = kDocumentType; outcome < kDisagree; ++outcome) {
            std::printf(" %s %d%s", kOutcomeNames[outcome], m_counts[outcome],
                        outcome + 1 < kDisagree ? "," : "\n");
        }
    }

private:
    const char* m_what;
    int m_counts[kOutcomeCount] = {};
    int m_inputs = 0;
    int m_wellFormed = 0;
};

TEST(XmlDifferential, WrittenDescriptorsReadAlike) {
    std::mt19937 random(20261212);
    Tally tally("written descriptors");
    const int cases = std::max(PropertyCases(100000) / 50, 20);
    for (int n = 0; n < cases; ++n) {
        const std::string document =
            n % 2 == 0 ? WriterDescriptor(random, kEventCount) : WriterTree(random);
        tally.Check(document, "written " + std::to_string(n));
    }
    tally.Print();
    // Whatever it is given, the writer writes well-formed XML that ours has no
    // reason to refuse.
    EXPECT_EQ(tally.WellFormed(), tally.Inputs());
}

struct CorpusCase {
    const char* what;
    std::string document;
    Outcome outcome;
    bool wellFormed;  // as ours reads it
};

void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.what;
}

std::string Nested(int depth) {
    std::string document;
    for (int i = 0; i < depth; ++i) {
        document += "<d>";
    }
    for (int i = 0; i < depth; ++i) {
        document += "</d>";
    }
    return document;
}

// Documents with what the writer never writes: the seeds of the damaged
// documents below, and the cases ours refuses or reads otherwise by design.
const CorpusCase kCorpus[] = {
    {"full declaration", "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<r/>", kAgree,
     true},
    {"declaration spacing", "<?xml version = \"1.0\"\n encoding\t=\t'utf-8'?><r/>", kAgree, true},
    {"mark, declaration, CR LF",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<zykChimes author=\"a\"/>\r\n",
     kAgree, true},
    {"mark and whitespace only", "\xEF\xBB\xBF \t\r\n<r a='1'/>", kAgree, true},
    {"comments and instructions",
     "<!-- before --><?pi data?>\n<r><!-- in --><?p?>text<![CDATA[ <&> ]] ]]></r>\n"
     "<!-- after -->\n<?after x?>\n",
     kAgree, true},
    {"references",
     "<r a=\"&lt;&gt;&amp;&quot;&apos;\" b='&#9;&#10;&#13;&#x20;&#x1F3B5;&#65;' "
     "c=\"x&#x10FFFF;y&#xd7ff;\">&lt;&#x41;&amp;</r>",
     kAgree, true},
    {"whitespace in values", "<r a=\"x\ty\nz\r\nw\rv\" b='\"'\t\n/>", kAgree, true},
    {"nesting", "<a><b c=\"1\"><c/></b>\n<b c=\"2\"/><b\n></b\n></a >", kAgree, true},
    {"names",
     "<x:y _z=\"1\" n-1.2=\"2\" za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87=\"3\"><\xCE\xA9 "
     "a\xC2\xB7=\"4\"/></x:y>",
     kAgree, true},
    {"text", "<r>a > b ]] c ]>\n\t</r>", kAgree, true},
    {"empty and many values", "<r a='' b=\"\" c='\"' d=\"'\" e='&#38;' f=\"g\" h='i' j=\"k\"/>",
     kAgree, true},
    {"CR LF everywhere", "<?xml version=\"1.0\"?>\r\n<r\r\n a=\"1\"\r\n>\r\n</r>\r\n", kAgree,
     true},
    {"characters beyond ASCII",
     "<r a=\"\xF0\x9F\x8E\xB5\xC2\x85\x7F\xEF\xB7\x90\xEF\xBF\xBD\">\xF4\x8F\xBF\xBF</r>", kAgree,
     true},
    {"dash in comment", "<r><!-- a -- b --></r>", kAgree, false},
    {"comment ending in three dashes", "<r><!-- a ---></r>", kAgree, false},
    {"CDATA end in text", "<r>]]></r>", kAgree, false},
    {"undefined entity", "<r a=\"&nbsp;\"/>", kAgree, false},
    {"reference to zero", "<r a=\"&#0;\"/>", kAgree, false},
    {"reserved target", "<r/><?XML x?>", kAgree, false},
    {"late declaration", "<!-- c --><?xml version=\"1.0\"?><r/>", kAgree, false},
    {"repeated attribute", "<r a=\"1\" a=\"2\"/>", kAgree, false},
    {"wrong end tag", "<r></s>", kAgree, false},
    {"unquoted value", "<r a=b/>", kAgree, false},
    {"two roots", "<r/><r/>", kAgree, false},
    {"text before root", "text<r/>", kAgree, false},
    {"CDATA before root", "<![CDATA[x]]><r/>", kAgree, false},
    {"space inside />", "<r/ >", kAgree, false},
    {"upper-case X", "<r a=\"&#X41;\"/>", kAgree, false},
    {"references 2^32 past A", "<r a=\"&#4294967361;\" b=\"&#x100000041;\"/>", kAgree, false},
    {"literal U+FFFE", "<r a=\"\xEF\xBF\xBE\"/>", kAgree, false},
    {"encoding name starting with a digit", "<?xml version=\"1.0\" encoding=\"8bit\"?><r/>", kAgree,
     false},
    // Set aside by design.
    {"document type", "<!DOCTYPE zykChimes>\n<zykChimes/>", kDocumentType, false},
    {"document type with entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>", kDocumentType,
     false},
    {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", kEncoding, false},
    {"utf8 declared", "<?xml version=\"1.0\" encoding=\"utf8\"?><r/>", kEncoding, false},
    {"version 2.0", "<?xml version=\"2.0\"?><r/>", kVersion, false},
    {"version empty", "<?xml version=''?><r/>", kVersion, false},
    {"CJK extension A name", "<r\xE3\xBD\xB8/>", kNameCharacters, true},
    {"name beyond U+FFFF", "<r \xF0\x90\x80\x80=\"\"/>", kNameCharacters, true},
    {"name starting with U+0387", "<r \xCE\x87=''/>", kNameCharacters, true},
    {"instruction target beyond U+FFFF after xml", "<?xml\xF2\xBC\x96\x9D version=\"1.0\"?><r/>",
     kNameCharacters, true},
    {"too deep", Nested(kMaxXmlDepth + 1), kTooDeep, false},
};

class XmlDifferentialCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(XmlDifferentialCorpus, ReadsAlikeOrDiffersByDesign) {
    const CorpusCase& c = GetParam();
    Tally tally(c.what);
    EXPECT_EQ(tally.Check(c.document, c.what), c.outcome) << kOutcomeNames[c.outcome];
    EXPECT_EQ(ReadXmlDocument(c.document).problem == XmlProblem::None, c.wellFormed);
}

INSTANTIATE_TEST_SUITE_P(Documents, XmlDifferentialCorpus, testing::ValuesIn(kCorpus),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.what)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// A byte damage likes to insert: markup, quotes, reference and declaration
// characters, a zero, bytes beyond ASCII, line ends, whitespace.
char InterestingByte(std::mt19937& random) {
    static const char bytes[] = "<>/=\"'&#;-!?[]x: \t\r\n";
    const unsigned pick = random() % (sizeof bytes + 4);
    if (pick < sizeof bytes - 1) {
        return bytes[pick];
    }
    if (pick == sizeof bytes - 1) {
        return '\0';
    }
    return static_cast<char>(0x80 + random() % 0x80);
}

// One to three random changes: a byte deleted, inserted or replaced, a span
// copied elsewhere, two near bytes swapped, the end cut off.
std::string Damaged(std::string document, std::mt19937& random) {
    for (int n = 1 + static_cast<int>(random() % 3); n > 0 && !document.empty(); --n) {
        const size_t at = random() % document.size();
        switch (random() % 11) {
            case 0:
            case 1:
                document.erase(at, 1);
                break;
            case 2:
            case 3:
            case 4:
                document.insert(document.begin() + static_cast<std::ptrdiff_t>(at),
                                InterestingByte(random));
                break;
            case 5:
            case 6:
                document[at] = InterestingByte(random);
                break;
            case 7:
            case 8: {
                const std::string span = document.substr(at, 1 + random() % 16);
                document.insert(random() % (document.size() + 1), span);
                break;
            }
            case 9:
                std::swap(document[at],
                          document[std::min(document.size() - 1, at + 1 + random() % 8)]);
                break;
            default:
                document.resize(at);
                break;
        }
    }
    return document;
}

TEST(XmlDifferential, DamagedDocumentsReadAlike) {
    std::mt19937 random(20261213);
    std::vector<std::string> seeds;
    for (const CorpusCase& c : kCorpus) {
        if (c.outcome == kAgree) {
            seeds.push_back(c.document);
        }
    }
    for (unsigned items = 0; items < 4; ++items) {
        seeds.push_back(WriterDescriptor(random, items));
        seeds.push_back(WriterTree(random));
    }
    Tally tally("damaged documents");
    const int cases = std::max(PropertyCases(100000) / 10, 100);
    for (int n = 0; n < cases; ++n) {
        const size_t seed = random() % seeds.size();
        tally.Check(Damaged(seeds[seed], random),
                    "damaged " + std::to_string(n) + " from seed " + std::to_string(seed));
    }
    tally.Print();
    EXPECT_LE(tally.Skipped(), tally.Inputs() / 50 + 5);
}

}  // namespace
