// Building: the exact text every building operation produces, and its records.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/code_page.h"
#include "record_check.h"
#include "xml/xml_document.h"

namespace kelvane {
namespace {

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n";

// A document whose current element is the first element found at document level.
class Built : public ::testing::Test {
 protected:
  void Load(const char* text) {
    doc.SetText(text);
    ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  }
  void ExpectText(const std::string& expected) {
    EXPECT_EQ(doc.documentText(), expected);
    EXPECT_EQ(CheckRecords(doc), "");
  }
  XmlDocument doc;
};

TEST_F(Built, SevenLineExample) {
  EXPECT_FALSE(doc.SetText(kDeclaration));
  EXPECT_TRUE(doc.AppendElement("a"));
  EXPECT_TRUE(doc.SetAttribute("x", "1"));
  EXPECT_TRUE(doc.EnterElement());
  EXPECT_TRUE(doc.AppendElement("b"));
  EXPECT_TRUE(doc.AppendChildElement("c", "red"));
  EXPECT_TRUE(doc.AppendChildElement("d", ""));
  ExpectText(std::string(kDeclaration) +
             "<a x=\"1\">\r\n"
             "<b>\r\n"
             "<c>red</c>\r\n"
             "<d></d>\r\n"
             "</b>\r\n"
             "</a>\r\n");
  // Levels follow the nesting.
  EXPECT_EQ(doc.elements()[1].Level(), 0);
  EXPECT_EQ(doc.elements()[2].Level(), 1);
  EXPECT_EQ(doc.elements()[3].Level(), 2);
  XmlDocument reread;
  EXPECT_TRUE(reread.SetText(doc.documentText().c_str())) << reread.errorText();
}

TEST_F(Built, NullOrEmptyValueGivesStartAndEndTag) {
  doc.SetText("");
  EXPECT_TRUE(doc.AppendElement("r"));
  EXPECT_TRUE(doc.AppendChildElement("a", nullptr));
  EXPECT_TRUE(doc.AppendChildElement("b", ""));
  ExpectText("<r>\r\n<a></a>\r\n<b></b>\r\n</r>\r\n");
}

TEST_F(Built, ValuesAreEscapedAsElementText) {
  struct Case {
    const char* value;
    int flags;
    std::string written;
  };
  const Case cases[] = {
      {"a<b&c>d'e\"f", 0, "a&lt;b&amp;c&gt;d'e\"f"},
      {"&lt; stays escaped", 0, "&amp;lt; stays escaped"},
      {"&lt; &#60; &#x3C; &a-b.c:d_e; kept", XmlDocument::kKeepReferences,
       "&lt; &#60; &#x3C; &a-b.c:d_e; kept"},
      {"& &x &; &1; &a", XmlDocument::kKeepReferences, "&amp; &amp;x &amp;; &amp;1; &amp;a"},
      {"'\"", XmlDocument::kEscapeQuotes, "&apos;&quot;"},
      {"]]>", XmlDocument::kCDataValue, "<![CDATA[]]]]><![CDATA[>]]>"},
      {"a]]>b]]>", XmlDocument::kCDataValue, "<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]>"},
      {"<&>", XmlDocument::kCDataValue, "<![CDATA[<&>]]>"},
  };
  for (const Case& c : cases) {
    doc.SetText("");
    ASSERT_TRUE(doc.AppendElement("v", c.value, c.flags));
    ExpectText("<v>" + c.written + "</v>\r\n");
  }
}

TEST_F(Built, DoubleByteCharactersPassWhole) {
  // "机动车" and a character whose trail byte is "]" (0x81 0x5D), then a lead byte cut off.
  const std::string value = Gbk("机动车") + "\x81]]>" + "<\x81";
  doc.SetText("");
  ASSERT_TRUE(doc.AppendElement("v", value.c_str()));
  ExpectText("<v>" + Gbk("机动车") + "\x81]]&gt;&lt;\x81</v>\r\n");
  doc.SetText("");
  ASSERT_TRUE(doc.AppendElement("v", value.c_str(), XmlDocument::kCDataValue));
  // "\x81]" is one character, so the first "]]>" to close the section is the last one.
  ExpectText("<v><![CDATA[" + value + "]]></v>\r\n");
}

TEST_F(Built, AttributeValuesEscapeAllFive) {
  doc.SetText("");
  ASSERT_TRUE(doc.AppendElement("a"));
  ASSERT_TRUE(doc.SetAttribute("q", "say \"hi\" & 'bye' <x>"));
  ExpectText("<a q=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;x&gt;\"></a>\r\n");
}

TEST_F(Built, SettingAnAttributeAgainReplacesItInPlace) {
  doc.SetText("");
  ASSERT_TRUE(doc.AppendElement("a", "v"));
  ASSERT_TRUE(doc.SetAttribute("x", "1"));
  ASSERT_TRUE(doc.SetAttribute("y", "2"));
  ASSERT_TRUE(doc.SetAttribute("x", "three"));
  ExpectText("<a x=\"three\" y=\"2\">v</a>\r\n");
}

TEST_F(Built, AttributeNamesInsideOtherNamesOrValuesAreOtherAttributes) {
  doc.SetText("");
  ASSERT_TRUE(doc.AppendElement("item", "v"));
  for (const auto& [name, value] : {std::pair{"id", "item-id"},
                                    {"item", "1"},
                                    {"d", "2"},
                                    {"it", "3"},
                                    {"item", "4"},
                                    {"new", "5"},
                                    {"last", "6"}}) {
    ASSERT_TRUE(doc.SetAttribute(name, value)) << name;
  }
  ExpectText("<item id=\"item-id\" item=\"4\" d=\"2\" it=\"3\" new=\"5\" last=\"6\">v</item>\r\n");
}

TEST_F(Built, NamesAndValuesMayComeFromTheTextItself) {
  // The splice moves the bytes they point at.
  Load("<r/>\r\nid");
  const std::string& text = doc.documentText();
  ASSERT_TRUE(doc.SetAttribute(text.c_str() + text.size() - 2, text.c_str() + text.size() - 1));
  ASSERT_TRUE(
      doc.AppendChildElement(text.c_str() + text.size() - 2, text.c_str() + text.size() - 1));
  ExpectText("<r id=\"d\">\r\n<id>d</id>\r\n</r>\r\nid");
}

TEST_F(Built, AttributesOfAParsedTagAreReplacedWhateverTheirQuoting) {
  Load("<a x='1' y=2 z />");
  ASSERT_TRUE(doc.SetAttribute("y", "new"));
  ASSERT_TRUE(doc.SetAttribute("x", "\""));
  ASSERT_TRUE(doc.SetAttribute("z", "set"));
  ASSERT_TRUE(doc.SetAttribute("w", "added"));
  ExpectText("<a x=\"&quot;\" y=\"new\" z=\"set\" w=\"added\" />");
}

TEST_F(Built, NewAttributesKeepTheTagsMeaning) {
  // "/" before ">" closes an empty-element tag only after white space, a quote or the name;
  // elsewhere it belongs to the tag, and a new attribute goes after it.
  Load("<a b/>t</a>");
  ASSERT_TRUE(doc.SetAttribute("c", "1"));
  ExpectText("<a b/ c=\"1\">t</a>");
  Load("<a / x=\"1\" ?>t</a>");
  ASSERT_TRUE(doc.SetAttribute("x", "2"));
  ASSERT_TRUE(doc.SetAttribute("y", "3"));
  ExpectText("<a / x=\"2\" ? y=\"3\">t</a>");
  Load("<a b=\"1\"/>");
  ASSERT_TRUE(doc.SetAttribute("c", "2"));
  ExpectText("<a b=\"1\" c=\"2\"/>");
  // The name runs to white space, "/" or ">" as the parse reads it.
  Load("<a=b/>");
  ASSERT_TRUE(doc.SetAttribute("c", "3"));
  ExpectText("<a=b c=\"3\"/>");
  for (const char* text :
       {"<a b/>t</a>", "<a / x=\"1\" ?>t</a>", "<a b=\"1\"/>", "<a=b/>", "<a=b>t</a=b>"}) {
    Load(text);
    ASSERT_TRUE(doc.SetAttribute("n", "v"));
    XmlDocument reread;
    EXPECT_TRUE(reread.SetText(doc.documentText().c_str())) << doc.documentText();
    EXPECT_EQ(Shape(reread), Shape(doc)) << doc.documentText();
  }
}

TEST_F(Built, MalformedTagsKeepTheirEnd) {
  // The parse reads one start tag up to the ">" after the quoted "c>d"; replacing the bare value
  // of a would end the tag at that ">" instead, so it is refused.
  Load("<r a=b=\"c>d\">t</r>");
  EXPECT_FALSE(doc.SetAttribute("a", "v"));
  ExpectText("<r a=b=\"c>d\">t</r>");
  EXPECT_TRUE(doc.SetAttribute("n", "v"));
  ExpectText("<r a=b=\"c>d\" n=\"v\">t</r>");
}

TEST_F(Built, AValueBeforeAStraySlashWouldCloseTheTag) {
  // "a" stands without a value before a "/" that belongs to the tag; a quoted value would make
  // the "/" close an empty-element tag.
  Load("<r a/>t</r>");
  EXPECT_FALSE(doc.SetAttribute("a", "v"));
  ExpectText("<r a/>t</r>");
}

TEST_F(Built, NamesThatWouldReadBackOtherwiseAreRefused) {
  doc.SetText("<r/>");
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  for (const char* name : {"a b", "1a", "-a", "a/", "a>", " a", "a\r\n"}) {
    EXPECT_FALSE(doc.AppendChildElement(name)) << name;
  }
  for (const char* name : {"x y", "x=", "\"x", "a'b", "a/", "a?", "a>"}) {
    EXPECT_FALSE(doc.SetAttribute(name, "v")) << name;
  }
  EXPECT_TRUE(doc.AppendChildElement(Gbk("发票").c_str()));
  EXPECT_TRUE(doc.SetAttribute("xmlns:xsi", "v"));
  ExpectText("<r xmlns:xsi=\"v\">\r\n<" + Gbk("发票") + "></" + Gbk("发票") + ">\r\n</r>");
}

TEST_F(Built, AttributeNamesIgnoreCaseOnlyWithTheFlag) {
  Load("<a X=\"1\"/>");
  ASSERT_TRUE(doc.SetAttribute("x", "2"));
  ExpectText("<a X=\"1\" x=\"2\"/>");
  doc.SetDocumentFlags(XmlDocument::kIgnoreCase);
  Load("<a X=\"1\"/>");
  ASSERT_TRUE(doc.SetAttribute("x", "2"));
  ExpectText("<a X=\"2\"/>");
}

TEST_F(Built, ChildOfAnEmptyElementTagOpensTheTag) {
  Load("<r a=\"1\" />");
  ASSERT_TRUE(doc.AppendChildElement("c", "v"));
  ExpectText("<r a=\"1\" >\r\n<c>v</c>\r\n</r>");
  ASSERT_TRUE(doc.AppendChildElement("d"));
  ExpectText("<r a=\"1\" >\r\n<c>v</c>\r\n<d></d>\r\n</r>");
  Load("<r/>");
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AppendElement("c"));
  ExpectText("<r>\r\n<c></c>\r\n</r>");
  // The end tag repeats the name as the parse reads it.
  Load("<a=b/>");
  ASSERT_TRUE(doc.AppendChildElement("c"));
  ExpectText("<a=b>\r\n<c></c>\r\n</a=b>");
}

TEST_F(Built, ChildOfAnElementLeftOpenGetsItsEndTag) {
  // The parse closes <a> without end tag; adding a child writes one after the child.
  Load("<r><a></r>");
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  ASSERT_TRUE(doc.AppendChildElement("c"));
  ExpectText("<r><a>\r\n<c></c>\r\n</a></r>");
  XmlDocument reread;
  EXPECT_TRUE(reread.SetText(doc.documentText().c_str())) << reread.errorText();
}

TEST_F(Built, FirstChildOfAnElementWithoutContentStartsALine) {
  Load("<r></r>");
  ASSERT_TRUE(doc.AppendChildElement("a"));
  ASSERT_TRUE(doc.AppendChildElement("b"));
  ExpectText("<r>\r\n<a></a>\r\n<b></b>\r\n</r>");
}

TEST_F(Built, ChildAfterTextContentFollowsTheText) {
  Load("<r>text</r>");
  ASSERT_TRUE(doc.AppendChildElement("a"));
  ExpectText("<r>text<a></a>\r\n</r>");
}

TEST_F(Built, SiblingGoesAfterTheLineBreakOfItsPredecessor) {
  Load("<r>\r\n<a/>\r\n<b/>\r\n</r>");
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  ASSERT_TRUE(doc.AppendElement("m"));
  ExpectText("<r>\r\n<a/>\r\n<m></m>\r\n<b/>\r\n</r>");
  // The new element sits between a and b among the records too.
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  EXPECT_TRUE(doc.AppendElement("n"));
  ExpectText("<r>\r\n<a/>\r\n<m></m>\r\n<b/>\r\n<n></n>\r\n</r>");
}

TEST_F(Built, SiblingAfterTextThatIsNotWhiteSpaceFollowsDirectly) {
  Load("<r><a/>  x</r>");
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  ASSERT_TRUE(doc.AppendElement("m"));
  ExpectText("<r><a/><m></m>\r\n  x</r>");
}

TEST_F(Built, DocumentWithoutTrailingLineBreak) {
  doc.SetText("<?xml version=\"1.0\"?>");
  ASSERT_TRUE(doc.AppendElement("a"));
  ExpectText("<?xml version=\"1.0\"?><a></a>\r\n");
}

TEST_F(Built, ElementAfterTheCurrentNonElementNode) {
  Load("<r><!--c--><a/></r>");
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kComment), XmlDocument::kComment);
  ASSERT_TRUE(doc.AppendElement("n"));
  ExpectText("<r><!--c--><n></n>\r\n<a/></r>");
  EXPECT_EQ(doc.elements()[doc.elements()[1].firstChild].start, 11);
}

TEST_F(Built, OperationsWithoutACurrentElementChangeNothing) {
  doc.SetText(kDeclaration);
  EXPECT_FALSE(doc.AppendChildElement("c"));
  EXPECT_FALSE(doc.SetAttribute("x", "1"));
  EXPECT_FALSE(doc.EnterElement());
  // A comment made current is no element to add children or attributes to.
  doc.SetText("<!--c--><r/>");
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kComment), XmlDocument::kComment);
  EXPECT_FALSE(doc.AppendChildElement("c"));
  EXPECT_FALSE(doc.SetAttribute("x", "1"));
  EXPECT_FALSE(doc.EnterElement());
  ExpectText("<!--c--><r/>");
}

TEST_F(Built, NamesTheRecordsCannotDescribeAreRefused) {
  doc.SetText("");
  const std::string longest(1020, 'n');  // its end tag is 1,023 bytes
  EXPECT_TRUE(doc.AppendElement(longest.c_str()));
  const std::string before = doc.documentText();
  const std::string tooLong(1021, 'n');
  EXPECT_FALSE(doc.AppendElement(tooLong.c_str()));
  EXPECT_FALSE(doc.AppendChildElement(tooLong.c_str()));
  EXPECT_FALSE(doc.AppendElement(nullptr));
  EXPECT_FALSE(doc.AppendElement(""));
  EXPECT_EQ(doc.documentText(), before);
  EXPECT_EQ(doc.recordCount(), 2);

  // A start tag may not grow past 4,194,303 bytes.
  doc.SetText("");
  ASSERT_TRUE(doc.AppendElement("a"));
  const std::string fits(kMaxStartTagLength - 8, 'v');  // <a x="...">
  EXPECT_TRUE(doc.SetAttribute("x", fits.c_str()));
  EXPECT_EQ(doc.elements()[1].StartTagLength(), kMaxStartTagLength);
  EXPECT_FALSE(doc.SetAttribute("y", ""));
  EXPECT_EQ(CheckRecords(doc), "");

  // Opening an empty-element tag whose end tag would be too long.
  Load(("<" + tooLong + "/>").c_str());
  EXPECT_FALSE(doc.AppendChildElement("c"));
  ExpectText("<" + tooLong + "/>");
}

}  // namespace
}  // namespace kelvane
