/*
 * Checks how XmlElement escapes attribute values and lays out a tree as text. A table of cases
 * drives one parameterised test, which looks at each value as stored, as written and, where an XML
 * reader is present, as read back. The plain tests after it pin the exact tabs and line feeds,
 * then what callers may rely on: stable child references, attributes replaced in place and
 * independent copies.
 */
#include <gtest/gtest.h>

#include "tests/support/XmlReader.h"
#include "xml/XmlElement.h"

namespace {

std::string Written(const XmlElement& element) {
    std::string out;
    element.Write(out);
    return out;
}

struct EscapeCase {
    const char* what;
    std::string value;
    std::string stored;
    std::string readBack;  // what a conforming reader gives back
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EscapeCase. Failures then show the label instead of a dump of the struct.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.what;
}

class AttributeEscaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(AttributeEscaping, StoresEscapedAndReadsBack) {
    const EscapeCase& c = GetParam();
    XmlElement element("r");
    element.SetAttribute("a", c.value);
    // Asserted rather than expected, because the next line indexes the first attribute.
    ASSERT_EQ(element.Attributes().size(), 1u);
    EXPECT_EQ(element.Attributes()[0].second, c.stored);
    EXPECT_EQ(Written(element), "<r a=\"" + c.stored + "\"/>\n");

    // Without a reader the readBack column goes unchecked, and the test passes on the stored and
    // written forms alone.
    if (HaveXmlReader()) {
        const ReadResult read = ReadXml(XmlPrologue() + Written(element));
        ASSERT_TRUE(read.wellFormed) << read.error;
        ASSERT_EQ(read.root.attributes.size(), 1u);
        EXPECT_EQ(read.root.attributes[0].second, c.readBack);
    }
}

// Tabs and line breaks must be stored as references, since an XML reader turns literal ones in an
// attribute into spaces. The noncharacter literals are split because a following "b" or "c" would
// extend the hex escape. The last case passes its length, 6, so that the string reaches past the
// zero byte.
INSTANTIATE_TEST_SUITE_P(
    Values, AttributeEscaping,
    testing::Values(
        EscapeCase{"markup", "a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;", "a<b & \"c\""},
        EscapeCase{"greater", "x>y", "x&gt;y", "x>y"},
        EscapeCase{"entity escaped again", "&amp;", "&amp;amp;", "&amp;"},
        EscapeCase{"apostrophe passes", "it's", "it's", "it's"}, EscapeCase{"empty", "", "", ""},
        EscapeCase{"tab and line breaks as references", "a\tb\nc\rd\r\n",
                   "a&#9;b&#10;c&#13;d&#13;&#10;", "a\tb\nc\rd\r\n"},
        EscapeCase{"other controls left out", "\x01x\x08y\x0B\x0C\x1Fz\x7F", "xyz\x7F", "xyz\x7F"},
        EscapeCase{"noncharacters left out",
                   "a\xEF\xBF\xBE"
                   "b\xEF\xBF\xBF"
                   "c",
                   "abc", "abc"},
        EscapeCase{"replacement character kept", "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        EscapeCase{"non-ASCII passes", "Mój \xF0\x9F\x8E\xB5", "Mój \xF0\x9F\x8E\xB5",
                   "Mój \xF0\x9F\x8E\xB5"},
        EscapeCase{"cut at the first zero byte", std::string("ab\0<cd", 6), "ab", "ab"}),
    [](const testing::TestParamInfo<EscapeCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.what)) {
            // GoogleTest accepts only letters, digits and underscores here, and names must be
            // unique: labels differing only in punctuation would clash.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(XmlElement, WritesNestedElementsWithTabsAndTrailingIndentation) {
    XmlElement root("R");
    root.AddChild("A").SetAttribute("x", "1").SetAttribute("y", "2");
    root.AddChild("B");
    // A childless child repeats its indentation after the tag: at depth 1, one tab before and one
    // after.
    EXPECT_EQ(Written(root), "<R>\n\t<A x=\"1\" y=\"2\"/>\t\n\t<B/>\t\n</R>\n");
}

TEST(XmlElement, ChildlessRootEndsWithBareLineFeed) {
    EXPECT_EQ(Written(XmlElement("root")), "<root/>\n");
    XmlElement withAttributes("z");
    withAttributes.SetAttribute("author", "").SetAttribute("description", "d");
    EXPECT_EQ(Written(withAttributes), "<z author=\"\" description=\"d\"/>\n");
}

TEST(XmlElement, DeeperLevelsIndentByDepth) {
    XmlElement root("a");
    XmlElement& b = root.AddChild("b");
    XmlElement& c = b.AddChild("c");
    c.AddChild("d");
    EXPECT_EQ(c.Depth(), 2);
    // Only the childless d, at depth 3, has trailing tabs; closing tags of b and c have none.
    EXPECT_EQ(Written(root), "<a>\n\t<b>\n\t\t<c>\n\t\t\t<d/>\t\t\t\n\t\t</c>\n\t</b>\n</a>\n");
    // A subtree keeps the depths it was made with.
    EXPECT_EQ(Written(b), "\t<b>\n\t\t<c>\n\t\t\t<d/>\t\t\t\n\t\t</c>\n\t</b>\n");
}

TEST(XmlElement, ChildrenKeepTheirAddressWhileMoreAreAdded) {
    XmlElement root("root");
    XmlElement& first = root.AddChild("first");
    for (int i = 0; i < 100; ++i) {
        root.AddChild("more");
    }
    // Writes through a reference taken before 100 more additions, which would dangle if growth
    // moved the children.
    first.SetAttribute("still", "here");
    EXPECT_EQ(root.Children().front().Attributes().size(), 1u);
}

TEST(XmlElement, SettingAnExistingAttributeReplacesItInPlace) {
    XmlElement element("e");
    element.SetAttribute("a", "1").SetAttribute("b", "2").SetAttribute("a", "<3");
    ASSERT_EQ(element.Attributes().size(), 2u);
    EXPECT_EQ(element.Attributes()[0].first, "a");
    EXPECT_EQ(element.Attributes()[0].second, "&lt;3");
    EXPECT_EQ(element.Attributes()[1].first, "b");
}

TEST(XmlElement, CopyTakesTheWholeSubtree) {
    XmlElement root("root");
    root.AddChild("child").SetAttribute("k", "v");
    // Copied before "later" is added, so its absence from the output shows that the child lists
    // are separate.
    const XmlElement copy = root;
    root.AddChild("later");
    EXPECT_EQ(Written(copy), "<root>\n\t<child k=\"v\"/>\t\n</root>\n");
}

TEST(XmlElement, WriteAppendsWithoutClearing) {
    std::string out = "before";
    XmlElement("e").Write(out);
    EXPECT_EQ(out, "before<e/>\n");
}

TEST(XmlElement, Prologue) {
    EXPECT_EQ(XmlPrologue(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    EXPECT_EQ(XmlPrologue().size(), 39u);
}

}  // namespace
