/*
 * Exercises the XML reader and the strict UTF-8 decoder it shares a library with, mostly by
 * running tables of inputs through one test body each. Accepted documents are flattened to a
 * string by Shape and compared with the expected one; refused documents must give the right
 * problem, the right line and an empty tree. Inputs that depend on a limit or on bulk, such as
 * deep nesting or thousands of attributes, are built in code instead. A round trip ties the reader
 * to XmlElement's writer, and on Windows the decoder is also compared with the system's converter.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/Utf8.h"
#include "xml/XmlDocument.h"
#include "xml/XmlElement.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace std::string_literals;

namespace {

// A tree in one line: the name, each attribute as name=[value], the children
// in parentheses, separated by ';'.
std::string Shape(const XmlNode& node) {
    // A default node, with no name, attributes or children, gives an empty string, which the
    // Malformed test relies on to prove that nothing was kept.
    std::string out = node.name;
    for (const auto& [name, value] : node.attributes) {
        // The brackets make empty values and spaces visible: a value of two spaces shows as b=[
        // ]. Values go in unescaped, so a failed comparison shows the exact characters that were
        // read.
        out += " " + name + "=[" + value + "]";
    }
    if (!node.children.empty()) {
        out += "(";
        for (size_t i = 0; i < node.children.size(); ++i) {
            // The recursion goes as deep as the tree. The tests call it on shallow trees only and
            // measure deep nesting with a loop. For a root a with children b, c holding d, and b
            // with x='1', the result is a(b;c(d);b x=[1]).
            out += (i > 0 ? ";" : "") + Shape(node.children[i]);
        }
        out += ")";
    }
    return out;
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test, and
// the names must be unique within a suite. Two descriptions that differ only in punctuation would
// collide: "a b" and "a-b" both become a_b. "-- in a comment" becomes ___in_a_comment.
std::string TestName(const char* what) {
    std::string name;
    for (const char c : std::string(what)) {
        // The cast matters because isalnum has undefined behaviour for a negative value, which a
        // plain char can hold for bytes above 0x7F.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

struct WellFormedCase {
    const char* what;
    // A std::string keeps its own length, so a row may hold bytes that would end or confuse a C
    // string.
    std::string document;
    std::string shape;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct instead of the description.
void PrintTo(const WellFormedCase& c, std::ostream* os) {
    *os << c.what;
}

class WellFormed : public testing::TestWithParam<WellFormedCase> {};

TEST_P(WellFormed, ReadsTheTree) {
    const XmlDocument document = ReadXmlDocument(GetParam().document);
    // Stops here on a refused document, since comparing the empty tree would only add noise; the
    // reported line tells where the reader gave up.
    ASSERT_EQ(document.problem, XmlProblem::None) << "line " << document.line;
    EXPECT_EQ(Shape(document.root), GetParam().shape);
}

// Some rows fix rules that are easy to break. A literal CR LF in a value becomes one space, while
// &#13;&#10; stays two characters. References are expanded once, so &amp;amp; gives &amp; and not
// a bare ampersand. &#1114111; is 0x10FFFF, the last code point, and must still be accepted. The
// encoding name is compared without regard to case, and version 1.10 passes as another 1.x.
INSTANTIATE_TEST_SUITE_P(
    Documents, WellFormed,
    testing::Values(
        WellFormedCase{"smallest", "<r/>", "r"},
        WellFormedCase{"byte order mark", "\xEF\xBB\xBF<r/>", "r"},
        WellFormedCase{"mark and declaration as written",
                       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r/>\n", "r"},
        WellFormedCase{"full declaration in single quotes",
                       "<?xml version='1.0' encoding='UTF-8' standalone='no' ?><r/>", "r"},
        WellFormedCase{"declaration spacing and other 1.x",
                       "<?xml\tversion = \"1.10\"\r\n encoding= 'Utf-8' standalone='yes'?><r/>",
                       "r"},
        WellFormedCase{"single and double quotes", "<r a='x \"y\"' b=\"it's\"/>",
                       "r a=[x \"y\"] b=[it's]"},
        WellFormedCase{"predefined entities", "<r a='&lt;&gt;&amp;&quot;&apos;'/>", "r a=[<>&\"']"},
        WellFormedCase{"our escaping of TAB LF CR", "<r a=\"&#9;x&#10;y&#13;z&#13;&#10;\"/>",
                       "r a=[\tx\ny\rz\r\n]"},
        WellFormedCase{"our escaping escaped again", "<r a=\"&amp;amp;&amp;#10;\"/>",
                       "r a=[&amp;&#10;]"},
        WellFormedCase{"character references",
                       "<r a='&#65;&#x42;&#x00063;&#x1F3B5;&#1114111;&#xd7FF;&#xE000;'/>",
                       "r a=[ABc\xF0\x9F\x8E\xB5\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80]"},
        WellFormedCase{"literal whitespace becomes spaces", "<r a=\"x\ty\nz\" b=\"\t\n\"/>",
                       "r a=[x y z] b=[  ]"},
        WellFormedCase{"CR LF and lone CR in values", "<r a=\"x\r\ny\" b=\"x\ry\" c=\"\r\n\r\n\"/>",
                       "r a=[x y] b=[x y] c=[  ]"},
        WellFormedCase{"whitespace around = and before the end", "<r a \n= \t'1'\n\t/>", "r a=[1]"},
        WellFormedCase{"attribute order kept", "<r z='1' a='2' m='3' a2=''/>",
                       "r z=[1] a=[2] m=[3] a2=[]"},
        WellFormedCase{"children in order", "<a><b/><c><d/></c ><b x='1'></b\n></a>",
                       "a(b;c(d);b x=[1])"},
        WellFormedCase{"comments and instructions around the root",
                       "<!-- before --><?pi data?>\n<r/>\n<!-- after -->\n<?after?>\n", "r"},
        WellFormedCase{"text, references, CDATA and comments in content are dropped",
                       "<r>a &amp; b &#x3C; ]] > <![CDATA[<x/>&]]]><!----><?p x?></r>", "r"},
        WellFormedCase{"names", "<_:a.b-c\xC2\xB7 :d='1' _='2'/>", "_:a.b-c\xC2\xB7 :d=[1] _=[2]"},
        WellFormedCase{"fifth edition names",
                       "<\xC5\x82\xC3\xB3\xE3\xBD\xB8 \xF0\x90\x80\x80='1'/>",
                       "\xC5\x82\xC3\xB3\xE3\xBD\xB8 \xF0\x90\x80\x80=[1]"},
        WellFormedCase{"instruction targets that only start with xml",
                       "<?xml-stylesheet href='a'?><?xml2?><r/>", "r"},
        WellFormedCase{"characters beyond ASCII in values",
                       "<r a='\x7F\xC2\x85\xEF\xB7\x90\xEF\xBB\xBF\xEF\xBF\xBD\xF4\x8F\xBF\xBF'/>",
                       "r a=[\x7F\xC2\x85\xEF\xB7\x90\xEF\xBB\xBF\xEF\xBF\xBD\xF4\x8F\xBF\xBF]"}),
    [](const testing::TestParamInfo<WellFormedCase>& info) { return TestName(info.param.what); });

struct MalformedCase {
    const char* what;
    std::string document;
    XmlProblem problem;
    // Counted from 1, where the reader notices the problem. For a root that is not closed this is
    // the end of the input: "<r>\n<c/>\n" gives 3.
    int line;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

class Malformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, NamesTheFirstProblem) {
    const XmlDocument document = ReadXmlDocument(GetParam().document);
    // These are EXPECT checks, so a failing row reports problem, line and leftover tree together.
    EXPECT_EQ(document.problem, GetParam().problem);
    EXPECT_EQ(document.line, GetParam().line);
    EXPECT_EQ(Shape(document.root), "");  // nothing half read
}

constexpr XmlProblem kSyntax = XmlProblem::Syntax;
constexpr XmlProblem kUtf8 = XmlProblem::InvalidUtf8;

INSTANTIATE_TEST_SUITE_P(
    Documents, Malformed,
    testing::Values(
        // The document as a whole.
        MalformedCase{"empty", "", kSyntax, 1},
        MalformedCase{"whitespace only", " \n\t", kSyntax, 2},
        MalformedCase{"mark only", "\xEF\xBB\xBF", kSyntax, 1},
        MalformedCase{"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF<r/>", kSyntax, 1},
        MalformedCase{"declaration only", "<?xml version='1.0'?>\n", kSyntax, 2},
        MalformedCase{"text before the root", "\nx<r/>", kSyntax, 2},
        MalformedCase{"text after the root", "<r/>\n\nx", kSyntax, 3},
        MalformedCase{"second root", "<r/>\n<r/>", kSyntax, 2},
        MalformedCase{"CDATA outside the root", "<![CDATA[x]]><r/>", kSyntax, 1},
        MalformedCase{"root not closed", "<r>\n<c/>\n", kSyntax, 3},
        // Tags.
        MalformedCase{"wrong end tag", "<r>\n</s>", kSyntax, 2},
        MalformedCase{"end tag cut short", "<r></r", kSyntax, 1},
        MalformedCase{"end tag of a longer name", "<r></rr>", kSyntax, 1},
        MalformedCase{"space before the name", "< r/>", kSyntax, 1},
        MalformedCase{"name starting with a digit", "<1r/>", kSyntax, 1},
        MalformedCase{"name starting with U+00B7", "<\xC2\xB7r/>", kSyntax, 1},
        MalformedCase{"character that is no name character", "<r\xC2\xA7/>", kSyntax, 1},
        MalformedCase{"space inside />", "<r/ >", kSyntax, 1},
        MalformedCase{"attribute without value", "<r\n a/>", kSyntax, 2},
        MalformedCase{"unquoted value", "<r a=b/>", kSyntax, 1},
        MalformedCase{"no space between attributes", "<r a='1'b='2'/>", kSyntax, 1},
        MalformedCase{"mixed quotes", "<r a='1\"/>", kSyntax, 1},
        MalformedCase{"< in a value", "<r a='<'/>", kSyntax, 1},
        MalformedCase{"repeated attribute", "<r a='1'\n a='2'/>", kSyntax, 1},
        // References.
        MalformedCase{"undefined entity in content", "<r>\n&nbsp;</r>", kSyntax, 2},
        MalformedCase{"undefined entity in a value", "<r a='&AMP;'/>", kSyntax, 1},
        MalformedCase{"entity without ;", "<r a='&amp'/>", kSyntax, 1},
        MalformedCase{"bare &", "<r a='a & b'/>", kSyntax, 1},
        MalformedCase{"reference to zero", "<r a='&#0;'/>", kSyntax, 1},
        MalformedCase{"reference to a control", "<r a='&#x1F;'/>", kSyntax, 1},
        MalformedCase{"reference to a surrogate", "<r a='&#xD800;'/>", kSyntax, 1},
        MalformedCase{"reference to U+FFFE", "<r a='&#xFFFE;'/>", kSyntax, 1},
        MalformedCase{"reference beyond U+10FFFF", "<r a='&#x110000;'/>", kSyntax, 1},
        MalformedCase{"reference that overflows", "<r>&#99999999999999999999999;</r>", kSyntax, 1},
        MalformedCase{"upper-case X", "<r a='&#X41;'/>", kSyntax, 1},
        MalformedCase{"decimal reference 2^32 past A", "<r a='&#4294967361;'/>", kSyntax, 1},
        MalformedCase{"hex reference 2^32 past A", "<r a='&#x100000041;'/>", kSyntax, 1},
        MalformedCase{"no digits", "<r a='&#;&#x;'/>", kSyntax, 1},
        MalformedCase{"hex digit in a decimal reference", "<r a='&#1a;'/>", kSyntax, 1},
        // Characters.
        MalformedCase{"literal zero", "<r a='\0'/>"s, kSyntax, 1},
        MalformedCase{"literal control", "<r>\n\x01</r>", kSyntax, 2},
        MalformedCase{"literal U+FFFF", "<r>\xEF\xBF\xBF</r>", kSyntax, 1},
        MalformedCase{"literal U+FFFE in a value", "<r a='\xEF\xBF\xBE'/>", kSyntax, 1},
        MalformedCase{"byte that is no UTF-8", "<r>\n\xFF</r>", kUtf8, 2},
        MalformedCase{"Latin-1 in a value", "<r a='caf\xE9'/>", kUtf8, 1},
        MalformedCase{"Latin-1 in an end tag", "<caf\xC3\xA9>\n</caf\xE9>", kUtf8, 2},
        MalformedCase{"overlong", "<r a='\xC0\xAF'/>", kUtf8, 1},
        MalformedCase{"encoded surrogate", "<r a='\xED\xA0\x80'/>", kUtf8, 1},
        MalformedCase{"beyond U+10FFFF", "<r a='\xF4\x90\x80\x80'/>", kUtf8, 1},
        MalformedCase{"sequence cut by the end", "<r/>\xE2\x82", kUtf8, 1},
        MalformedCase{"bad byte after a complete root", "<r/>\n<!-- \xFF -->", kUtf8, 2},
        MalformedCase{"earlier syntax error before a bad byte", "<r>\n</s>\n\xFF", kSyntax, 2},
        // Comments, CDATA, processing instructions.
        MalformedCase{"-- in a comment", "<r>\n<!-- a -- b --></r>", kSyntax, 2},
        MalformedCase{"comment ending in --->", "<r><!-- a ---></r>", kSyntax, 1},
        MalformedCase{"comment <!--->", "<r><!---></r>", kSyntax, 1},
        MalformedCase{"comment not closed", "<r><!-- a </r>", kSyntax, 1},
        MalformedCase{"]]> in text", "<r>a]]>b</r>", kSyntax, 1},
        MalformedCase{"CDATA not closed", "<r><![CDATA[ </r>", kSyntax, 1},
        MalformedCase{"<! of nothing known", "<r><!x></r>", kSyntax, 1},
        MalformedCase{"instruction named xml later", "<r/>\n<?xml version='1.0'?>", kSyntax, 2},
        MalformedCase{"instruction named XML", "<?XML version='1.0'?><r/>", kSyntax, 1},
        MalformedCase{"instruction named xMl in content", "<r><?xMl?></r>", kSyntax, 1},
        MalformedCase{"instruction target followed by no space", "<?pi!?><r/>", kSyntax, 1},
        MalformedCase{"instruction without target", "<? x?><r/>", kSyntax, 1},
        MalformedCase{"instruction not closed", "<r/><?pi x", kSyntax, 1},
        // The XML declaration.
        MalformedCase{"declaration after whitespace", " <?xml version='1.0'?><r/>", kSyntax, 1},
        MalformedCase{"declaration after a comment", "<!----><?xml version='1.0'?><r/>", kSyntax,
                      1},
        MalformedCase{"declaration without version", "<?xml encoding='utf-8'?><r/>", kSyntax, 1},
        MalformedCase{"declaration without anything", "<?xml?><r/>", kSyntax, 1},
        MalformedCase{"pseudo-attributes out of order",
                      "<?xml version='1.0' standalone='yes' encoding='utf-8'?><r/>", kSyntax, 1},
        MalformedCase{"pseudo-attribute twice", "<?xml version='1.0' version='1.0'?><r/>", kSyntax,
                      1},
        MalformedCase{"unknown pseudo-attribute", "<?xml version='1.0' other='1'?><r/>", kSyntax,
                      1},
        MalformedCase{"no space between pseudo-attributes",
                      "<?xml version='1.0'encoding='utf-8'?><r/>", kSyntax, 1},
        MalformedCase{"version 2.0", "<?xml version='2.0'?><r/>", kSyntax, 1},
        MalformedCase{"version 1.", "<?xml version='1.'?><r/>", kSyntax, 1},
        MalformedCase{"standalone Yes", "<?xml version='1.0' standalone='Yes'?><r/>", kSyntax, 1},
        MalformedCase{"encoding name starting with a digit",
                      "<?xml version='1.0' encoding='8bit'?><r/>", kSyntax, 1},
        MalformedCase{"Latin-1 declared",
                      "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r a='caf\xE9'/>",
                      XmlProblem::Encoding, 1},
        MalformedCase{"utf8 declared", "<?xml version='1.0' encoding='utf8'?><r/>",
                      XmlProblem::Encoding, 1},
        MalformedCase{"UTF-16 declared", "<?xml version='1.0' encoding='UTF-16'?><r/>",
                      XmlProblem::Encoding, 1},
        // Document type declarations.
        MalformedCase{"document type", "<?xml version='1.0'?>\n<!DOCTYPE r>\n<r/>",
                      XmlProblem::DocumentType, 2},
        MalformedCase{"document type defining an entity",
                      "<!DOCTYPE r [<!ENTITY e 'x'>]><r a='&e;'/>", XmlProblem::DocumentType, 1},
        MalformedCase{"document type after the root", "<r/>\n<!DOCTYPE r>", kSyntax, 2},
        MalformedCase{"document type inside the root", "<r><!DOCTYPE r></r>", kSyntax, 1}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return TestName(info.param.what); });

// Name characters by XML 1.0 fifth edition, at the edges of its ranges: as
// the first character of a name and inside one.
struct NameCharacterCase {
    char32_t point;
    // Expected wherever a name begins: element, attribute and instruction target alike. In the
    // table a character that may start a name may also stand inside one.
    bool start;
    bool inside;
};

// Rows sit on both sides of a range's edge, so a bound that is off by one fails: 0x2FF may start a
// name, 0x300 may only continue one, and 0x37E is a gap of one between 0x37D and 0x37F. Surrogates
// are left out because Utf8Of would turn one into an unpaired code unit, so the table steps from
// 0xD7FF to 0xE000.
const NameCharacterCase kNameCharacters[] = {
    {U'-', false, true},      {U'.', false, true},    {U'0', false, true},
    {U'9', false, true},      {U':', true, true},     {U'_', true, true},
    {U'A', true, true},       {U'z', true, true},     {U'@', false, false},
    {U'[', false, false},     {U'`', false, false},   {U'{', false, false},
    {U'/', false, false},     {0xB7, false, true},    {0xBF, false, false},
    {0xC0, true, true},       {0xD7, false, false},   {0xD8, true, true},
    {0xF6, true, true},       {0xF7, false, false},   {0xF8, true, true},
    {0x2FF, true, true},      {0x300, false, true},   {0x36F, false, true},
    {0x370, true, true},      {0x37D, true, true},    {0x37E, false, false},
    {0x37F, true, true},      {0x1FFF, true, true},   {0x2000, false, false},
    {0x200B, false, false},   {0x200C, true, true},   {0x200D, true, true},
    {0x200E, false, false},   {0x203E, false, false}, {0x203F, false, true},
    {0x2040, false, true},    {0x2041, false, false}, {0x206F, false, false},
    {0x2070, true, true},     {0x218F, true, true},   {0x2190, false, false},
    {0x2BFF, false, false},   {0x2C00, true, true},   {0x2FEF, true, true},
    {0x2FF0, false, false},   {0x3000, false, false}, {0x3001, true, true},
    {0xD7FF, true, true},     {0xE000, false, false}, {0xF8FF, false, false},
    {0xF900, true, true},     {0xFDCF, true, true},   {0xFDD0, false, false},
    {0xFDEF, false, false},   {0xFDF0, true, true},   {0xFFFD, true, true},
    {0x10000, true, true},    {0xEFFFF, true, true},  {0xF0000, false, false},
    {0x10FFFF, false, false},
};

// Goes through UTF-16 because ToUtf8 takes that. Points from 0x10000 up need a surrogate pair:
// 0x10FFFF less 0x10000 is 0xFFFFF, whose upper ten bits give 0xDBFF and whose lower ten give
// 0xDFFF.
std::string Utf8Of(char32_t point) {
    std::u16string text;
    if (point < 0x10000) {
        text += static_cast<char16_t>(point);
    } else {
        text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
        // The lower ten bits can be taken from the point itself, since 0x10000 is a multiple of
        // 0x400 and subtracting it leaves them unchanged.
        text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    }
    return ToUtf8(text);
}

TEST(XmlDocument, NameCharactersFollowTheFifthEdition) {
    for (const NameCharacterCase& c : kNameCharacters) {
        const std::string character = Utf8Of(c.point);
        const auto reads = [](const std::string& document) {
            return ReadXmlDocument(document).problem == XmlProblem::None;
        };
        // The character is the whole element name here, so only its right to start a name decides
        // the result.
        EXPECT_EQ(reads("<" + character + "/>"), c.start)
            << std::hex << static_cast<unsigned>(c.point);
        // The x is a valid start, which leaves the tested character to be judged as a later one.
        EXPECT_EQ(reads("<x" + character + "/>"), c.inside)
            << std::hex << static_cast<unsigned>(c.point);
        EXPECT_EQ(reads("<x " + character + "='1'/>"), c.start)
            << std::hex << static_cast<unsigned>(c.point);
        // Placed after a complete root, so that the instruction target is the only thing that can
        // fail.
        EXPECT_EQ(reads("<x/><?" + character + "?>"), c.start)
            << std::hex << static_cast<unsigned>(c.point);
        // Fails for every row, for one of two reasons: a valid name refers to an entity that is
        // not defined, and an invalid one is no reference at all.
        EXPECT_EQ(reads("<x a='&" + character + ";'/>"), false)
            << std::hex << static_cast<unsigned>(c.point);
    }
}

TEST(XmlDocument, LinesOfStartTagsCountEveryKindOfLineEnd) {
    const XmlDocument document = ReadXmlDocument(
        "\xEF\xBB\xBF<?xml version='1.0'?>\r\n<r>\r\n\t<a/>\r\n\t<b\r\n/>\r<c\n"
        "x='\r\n\r\n'/><!--\n\n--><d/></r>");
    ASSERT_EQ(document.problem, XmlProblem::None);
    EXPECT_EQ(document.root.line, 2);
    ASSERT_EQ(document.root.children.size(), 4u);
    // An element's line is that of its start tag's opening, so b counts as 4 although its tag ends
    // on 5.
    EXPECT_EQ(document.root.children[0].line, 3);
    EXPECT_EQ(document.root.children[1].line, 4);
    EXPECT_EQ(document.root.children[2].line, 6);
    EXPECT_EQ(document.root.children[3].line, 11);
}

TEST(XmlDocument, ProblemLineCountsCrLfAndLoneCrAsOneLineEach) {
    EXPECT_EQ(ReadXmlDocument("<r>\r\n\r\n\r</s>").line, 4);
    EXPECT_EQ(ReadXmlDocument("<r a='\r\n\r'\r\n\r/ >").line, 5);
}

// Builds depth elements, each inside the one before, with the root counted as the first. The text
// in between follows each start tag but no end tag, so passing a newline puts the nth start tag on
// line n.
std::string Nested(int depth, const char* between = "") {
    std::string document;
    for (int i = 0; i < depth; ++i) {
        document += "<d>";
        document += between;
    }
    for (int i = 0; i < depth; ++i) {
        document += "</d>";
    }
    return document;
}

TEST(XmlDocument, ReadsNestingUpToTheLimit) {
    const XmlDocument document = ReadXmlDocument(Nested(kMaxXmlDepth));
    ASSERT_EQ(document.problem, XmlProblem::None);
    // Starts at 1 for the root, and the loop adds one for each step to a first child, so the count
    // matches how Nested counts.
    int depth = 1;
    for (const XmlNode* node = &document.root; !node->children.empty(); node = &node->children[0]) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxXmlDepth);
}

TEST(XmlDocument, RefusesNestingBeyondTheLimitAtItsLine) {
    XmlDocument document = ReadXmlDocument(Nested(kMaxXmlDepth + 1, "\n"));
    EXPECT_EQ(document.problem, XmlProblem::TooDeep);
    // With one start tag per line, the first element past the limit is on the line with its own
    // number.
    EXPECT_EQ(document.line, kMaxXmlDepth + 1);
    // An empty element one level too deep is too deep as well.
    std::string document2 = Nested(kMaxXmlDepth);
    // Each <d> is three characters long, so this offset is just after the innermost start tag and
    // the new element lands one level below the limit.
    document2.insert(3 * kMaxXmlDepth, "<e/>");
    EXPECT_EQ(ReadXmlDocument(document2).problem, XmlProblem::TooDeep);
    // A hostile depth is refused as quickly, without using the stack for it.
    document = ReadXmlDocument(Nested(100000));
    EXPECT_EQ(document.problem, XmlProblem::TooDeep);
}

TEST(XmlDocument, ManyAttributesKeepTheirOrderAndRepeatsAreFound) {
    std::string document = "<r";
    std::string shape = "r";
    // Names run downwards from a3000 to a1, so a reader that sorted the attributes would give a
    // different shape.
    for (int i = 3000; i > 0; --i) {
        document += " a" + std::to_string(i) + "='" + std::to_string(i % 7) + "'";
        shape += " a" + std::to_string(i) + "=[" + std::to_string(i % 7) + "]";
    }
    const XmlDocument read = ReadXmlDocument(document + "/>");
    ASSERT_EQ(read.problem, XmlProblem::None);
    EXPECT_EQ(Shape(read.root), shape);
    // The start tag was left open above so that it can be closed in two ways. Here a1500 comes
    // again after 3000 others, so the repeat is far from the first copy and must be found by name,
    // whatever its value.
    EXPECT_EQ(ReadXmlDocument(document + " a1500=''/>").problem, XmlProblem::Syntax);
}

// What the writer stores for a value reads back as XML defines: TAB, LF and
// CR kept through their references, the markup characters through entities.
struct RoundTripCase {
    std::string value;
    // Differs from the value only where XML 1.0 has no way to write a character: controls other
    // than TAB, LF and CR, and U+FFFE and U+FFFF, are dropped. U+007F is allowed and stays.
    std::string readBack;
};

// The literal with U+FFFE is split before the b because b is a hex digit and would otherwise be
// taken into the escape \xBE.
const RoundTripCase kRoundTrips[] = {
    {"a<b & \"c\" 'd' >", "a<b & \"c\" 'd' >"},
    {"&amp;", "&amp;"},
    {"&#10;", "&#10;"},
    {"a\tb\nc\rd\r\n\n\r", "a\tb\nc\rd\r\n\n\r"},
    {"\x01x\x08y\x0B\x0C\x1Fz\x7F", "xyz\x7F"},
    {"a\xEF\xBF\xBE"
     "b\xEF\xBF\xBF",
     "ab"},
    {"M\xC3\xB3j_zestaw_\\d\xC5\xBA"
     "wi\xC4\x99k.wav",
     "M\xC3\xB3j_zestaw_\\d\xC5\xBA"
     "wi\xC4\x99k.wav"},
    {"\xF0\x9F\x8E\xB5\xEF\xBF\xBD", "\xF0\x9F\x8E\xB5\xEF\xBF\xBD"},
    {"", ""},
};

TEST(XmlDocument, ReadsBackWhatTheWriterWrites) {
    XmlElement root("zykChimes");
    root.SetAttribute("author", "R&B").SetAttribute("description", "");
    for (const RoundTripCase& c : kRoundTrips) {
        // The order of the two calls matters: type is set first, so the checks below find file at
        // index 1.
        root.AddChild("item").SetAttribute("type", "message.error").SetAttribute("file", c.value);
    }
    std::string written = "\xEF\xBB\xBF" + XmlPrologue();
    root.Write(written);
    // With Windows line ends as well, which an editor may have left: only
    // literal line ends change, and the writer writes none inside values.
    std::string crLf;
    // Working byte by byte is sound because every byte of a multi-byte UTF-8 character is 0x80 or
    // more, so a newline byte is always a real newline.
    for (const char byte : written) {
        crLf += byte == '\n' ? "\r\n" : std::string(1, byte);
    }
    for (const std::string& document : {written, crLf}) {
        const XmlDocument read = ReadXmlDocument(document);
        ASSERT_EQ(read.problem, XmlProblem::None) << "line " << read.line;
        EXPECT_EQ(read.root.name, "zykChimes");
        EXPECT_EQ(Shape(read.root.children[0]),
                  "item type=[message.error] file=[a<b & \"c\" 'd' >]");
        // Has to hold before the loop indexes the children by the table's length.
        ASSERT_EQ(read.root.children.size(), std::size(kRoundTrips));
        for (size_t i = 0; i < std::size(kRoundTrips); ++i) {
            const XmlNode& item = read.root.children[i];
            ASSERT_EQ(item.attributes.size(), 2u);
            EXPECT_EQ(item.attributes[1].first, "file");
            EXPECT_EQ(item.attributes[1].second, kRoundTrips[i].readBack) << i;
            EXPECT_EQ(item.line, static_cast<int>(i) + 3);
        }
    }
}

struct Utf8Case {
    std::string bytes;
    bool wellFormed;
    std::u16string text;  // when well-formed
};

// The decoder judges the encoding only, not what XML allows: U+FFFE, U+FFFF and a zero are
// well-formed here, while the reader refuses them as syntax errors. The ranges are tested at their
// ends, such as U+0800 as E0 A0 80 against the overlong E0 9F BF.
const Utf8Case kUtf8Cases[] = {
    {"", true, u""},
    {"abc", true, u"abc"},
    {"a\0b"s, true, u"a\0b"s},
    {"\xC2\x80\xDF\xBF", true, u"\u0080\u07FF"},
    {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", true, u"\u0800\uD7FF\uE000"},
    {"\xEF\xBF\xBD\xEF\xBF\xBE\xEF\xBF\xBF", true, u"\uFFFD\uFFFE\uFFFF"},
    {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true, u"\U00010000\U0010FFFF"},
    {"M\xC3\xB3j \xF0\x9F\x8E\xB5", true, u"Mój \U0001F3B5"},
    // Stray continuation bytes and lead bytes that never start a character.
    {"\x80", false, u""},
    {"a\xBF", false, u""},
    {"\xC0\x80", false, u""},
    {"\xC1\xBF", false, u""},
    {"\xF5\x80\x80\x80", false, u""},
    {"\xF8\x88\x80\x80\x80", false, u""},
    {"\xFE", false, u""},
    {"\xFF", false, u""},
    // Overlong forms.
    {"\xE0\x80\x80", false, u""},
    {"\xE0\x9F\xBF", false, u""},
    {"\xF0\x80\x80\x80", false, u""},
    {"\xF0\x8F\xBF\xBF", false, u""},
    // Surrogates, and values beyond U+10FFFF.
    {"\xED\xA0\x80", false, u""},
    {"\xED\xBF\xBF", false, u""},
    {"\xED\xA0\xBD\xED\xB2\xA9", false, u""},
    {"\xF4\x90\x80\x80", false, u""},
    // Cut short, or interrupted by another character.
    {"\xC3", false, u""},
    {"a\xE2\x82", false, u""},
    {"\xF0\x9F\x8E", false, u""},
    {"\xC3x", false, u""},
    {"\xE2\x28\xA1", false, u""},
    {"\xF0\x9F\x8E\xC3\xB3", false, u""},
};

TEST(FromUtf8Strict, ConvertsTheTable) {
    for (const Utf8Case& c : kUtf8Cases) {
        // Starts with old content so that a decoder that appends instead of replacing is caught,
        // also for the empty input, which must leave an empty string.
        std::u16string text = u"previous";
        EXPECT_EQ(FromUtf8Strict(c.bytes, text), c.wellFormed) << testing::PrintToString(c.bytes);
        // After a refusal the content of text is left open; only the return value is checked.
        if (c.wellFormed) {
            EXPECT_EQ(text, c.text) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(FromUtf8Strict, UndoesToUtf8) {
    // Mixes two-byte and four-byte characters with U+FFFF and a control, which must survive since
    // neither direction filters by XML's rules.
    const std::u16string text = u"Zażółć gęślą jaźń \U0001F3B5 \uFFFF\u0001";
    std::u16string back;
    ASSERT_TRUE(FromUtf8Strict(ToUtf8(text), back));
    EXPECT_EQ(back, text);
}

#ifdef _WIN32
// The platform's own strict converter decides the same; it refuses an empty
// input, which FromUtf8Strict converts.
TEST(FromUtf8Strict, MatchesMultiByteToWideChar) {
    for (const Utf8Case& c : kUtf8Cases) {
        if (c.bytes.empty()) {
            continue;
        }
        const int length = static_cast<int>(c.bytes.size());
        // With no output buffer the call returns the number of UTF-16 units needed, or 0 if the
        // input is malformed. As empty input is skipped, 0 can only mean a refusal.
        const int size =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), length, nullptr, 0);
        std::u16string expected(static_cast<size_t>(size), u'\0');
        if (size > 0) {
            // The cast relies on wchar_t being 16 bits wide on Windows. Since the length is passed
            // explicitly, no terminator is written and size is exactly the length of the text.
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), length,
                                reinterpret_cast<wchar_t*>(expected.data()), size);
        }
        std::u16string text;
        EXPECT_EQ(FromUtf8Strict(c.bytes, text), size > 0) << testing::PrintToString(c.bytes);
        if (size > 0) {
            EXPECT_EQ(text, expected) << testing::PrintToString(c.bytes);
        }
    }
}
#endif

}  // namespace
