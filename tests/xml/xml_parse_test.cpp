// Parsing: the well-formed result, every message, the records after errors, stepping and
// attribute reading.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_check.h"
#include "xml/xml_document.h"

namespace kelvane {
namespace {

// One parse and its expected outcome; message is the exact errorText, empty when the text is
// well-formed.
struct ParseCase {
  std::string text;
  bool wellFormed;
  std::string message;
};

// Checks the result and the exact message, and that the records agree with the text even after a
// failed parse.
void ExpectParse(const ParseCase& c, int flags = 0) {
  XmlDocument doc;
  doc.SetDocumentFlags(flags);
  EXPECT_EQ(doc.SetText(c.text.c_str()), c.wellFormed) << c.text;
  EXPECT_EQ(doc.errorText(), c.message) << c.text;
  EXPECT_EQ(CheckRecords(doc), "") << c.text;
}

TEST(Parse, MessagesAreExact) {
  // A text ending in "<", "<!", "<!-" or "<![" stops before the kind of tag is known, so its
  // message says only "tag"; "<!doctype" in lower case is no declaration.
  const ParseCase cases[] = {
      {"<r a=\"1\"><b/>text</r>", true, ""},
      {"", false, "Empty document"},
      {"<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<!-- header -->\r\n", false, "No root element"},
      {"<a/><b/>", false, "Root element has sibling"},
      {"<a>", false, "Element 'a' at offset 0 not ended"},
      {"<r></x></r>", false, "No start tag for end tag 'x' at offset 3"},
      {"<r><a>x</r>", false, "End tag 'r' at offset 8 does not match start tag 'a' at offset 3"},
      {"<r><1/></r>", false, "Incorrect tag name character at offset 3"},
      {"<r>< a/></r>", false, "Incorrect tag name character at offset 3"},
      {"<r><!x></r>", false, "Incorrect ! tag at offset 3"},
      {"<r><!doctype r></r>", false, "Incorrect ! tag at offset 3"},
      {"<r><!-x></r>", false, "Incorrect comment tag at offset 3"},
      {"<r><![x></r>", false, "Incorrect tag at offset 3"},
      {"<r><!DOCTYPE x", false, "Doctype at offset 3 unterminated"},
      {"<r><!DOCTYPE x [<!ENTITY e \"a>", false, "Doctype at offset 3 unterminated"},
      {"<r><!ELEMENT x", false, "Doctype at offset 3 unterminated"},
      {"<r></r", false, "Element end tag at offset 3 unterminated"},
      {"<r><a b='>", false, "Element tag at offset 3 unterminated"},
      {"<r", false, "No root element"},  // the unterminated tag is no element
      {"<r><![CDATA[x]]", false, "CDATA Section at offset 3 unterminated"},
      {"<r><?pi ?", false, "Processing instruction at offset 3 unterminated"},
      {"<r><!-- x --", false, "Comment at offset 3 unterminated"},
      {"<r><", false, "tag at offset 3 unterminated"},
      {"<r><!", false, "tag at offset 3 unterminated"},
      {"<r><!-", false, "tag at offset 3 unterminated"},
      {"<r><![", false, "tag at offset 3 unterminated"},
      // Only the first message is kept.
      {"<r></x><1></r>", false, "No start tag for end tag 'x' at offset 3"},
      {"<r><1></x></r>", false, "Incorrect tag name character at offset 3"},
      // The document-level messages replace the builder's.
      {"<a></b></a><c/>", false, "Root element has sibling"},
      {"<1>", false, "No root element"},
      // Unclosed children become siblings of their parent, so the root gets siblings.
      {"<a><b/>", false, "Root element has sibling"},
  };
  for (const ParseCase& c : cases) ExpectParse(c);
}

TEST(Parse, NamesInMessagesAreCutTo50Bytes) {
  // The 60-byte name appears in the message as its first 50 bytes.
  const std::string name(60, 'n');
  ExpectParse({"<r></" + name + "></r>", false,
               "No start tag for end tag '" + std::string(50, 'n') + "' at offset 3"});
}

TEST(Parse, TagsLongerThanARecordCanHoldAreMalformed) {
  // An end tag of 1104 bytes is too long while one of 1023 bytes parses, so the limit for an end
  // tag lies between the two.
  ExpectParse(
      {"<r></r" + std::string(1100, ' ') + "></r>", false, "Element end tag at offset 3 too long"});
  ExpectParse({"<r></r" + std::string(1019, ' ') + ">", true, ""});  // 1,023 bytes
  // The value alone is kMaxStartTagLength bytes, so with "<a x=\"" and "\">" around it the start
  // tag passes the limit.
  const std::string huge = "<a x=\"" + std::string(kMaxStartTagLength, 'v') + "\">";
  ExpectParse({"<r>" + huge + "</a></r>", false, "Element tag at offset 3 too long"});
}

TEST(Parse, DeclarationsAndOtherNodesAreNoElements) {
  // Inside a DOCTYPE's internal subset, ">" in a comment, a processing instruction or a quoted
  // entity value does not end it; top-level ELEMENT, ATTLIST and NOTATION declarations are
  // accepted before the root; markup inside CDATA, processing instructions and comments is not
  // read as tags; "<![C]]>" is accepted where "<![x>" is an error.
  const ParseCase cases[] = {
      {"<!DOCTYPE r [<!ELEMENT r ANY><!-- > --><?pi > ?><!ENTITY e \"a>b\">]><r/>", true, ""},
      {"<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", true, ""},
      {"<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!NOTATION n SYSTEM \"n\"><r/>", true, ""},
      {"<r><![CDATA[<a></b>]]><?pi <a>?><!-- <a> --></r>", true, ""},
      {"<r><![C]]></r>", true, ""},
  };
  for (const ParseCase& c : cases) ExpectParse(c);
}

TEST(Parse, EmptyElementTagsFollowTheSlashRule) {
  // A "/" before ">" makes the tag empty after the tag name, whitespace or a quote; after an
  // unquoted value or a bare attribute name it is read as part of that token.
  const ParseCase cases[] = {
      {"<a/>", true, ""},
      {"<a />", true, ""},
      {"<a b=\"1\"/>", true, ""},
      {"<a b='1'/>", true, ""},
      {"<a b=1/>", false, "Element 'a' at offset 0 not ended"},  // the "/" belongs to the value
      {"<a b/>", false, "Element 'a' at offset 0 not ended"},
      {"<a b=\"/>\"></a>", true, ""},  // a quoted ">" does not end the tag
      {"<a b\"/>", true, ""},          // a quote outside a value is no quoted value
  };
  for (const ParseCase& c : cases) ExpectParse(c);
}

TEST(Parse, CaseOfEndTagsIsIgnoredOnlyWithTheFlag) {
  // Without the flag, "ROOT" does not match "Root"; offset 6 is where "</ROOT>" starts.
  ExpectParse({"<Root></ROOT>", false, "No start tag for end tag 'ROOT' at offset 6"});
  ExpectParse({"<Root></ROOT>", true, ""}, XmlDocument::kIgnoreCase);
  // From the first byte above 0x7F on, bytes compare exactly.
  ExpectParse({"<A\xB0\xA1x></a\xB0\xA1x>", true, ""}, XmlDocument::kIgnoreCase);
  // After the high bytes "X" and "x" no longer fold, so the end tag matches nothing.
  ExpectParse(
      {"<A\xB0\xA1x></a\xB0\xA1X>", false, "No start tag for end tag 'a\xB0\xA1X' at offset 6"},
      XmlDocument::kIgnoreCase);
}

TEST(Parse, DoubleByteCharactersAreNeverMarkup) {
  // 0x81 0x5D and 0x81 0x22 are characters: their trail bytes neither end a CDATA section nor close
  // a quoted value.
  ExpectParse({"<r><![CDATA[\x81]]>]]></r>", true, ""});
  // The quote after 0x81 is its trail byte, so the value never closes and the tag runs to the end
  // of the text.
  ExpectParse({"<x><r a=\"\x81\"></r></x>", false, "Element tag at offset 3 unterminated"});
  ExpectParse({"<r>\xBB\xFA\xB6\xAF</r>\x81", true, ""});  // a lead byte cut off at the end
}

// The parse's records after errors: unclosed elements are closed without end tag and hand
// their children to their parent.
TEST(ParseRecords, UnclosedElementGivesItsChildrenToItsParent) {
  // Records: 0 the document, 1 r, 2 a, 3 b, 4 c; a is never closed because "</r>" arrives while a
  // is still open.
  XmlDocument doc;
  EXPECT_FALSE(doc.SetText("<r><a><b/><c>x</c></r>"));
  EXPECT_EQ(doc.errorText(), "End tag 'r' at offset 19 does not match start tag 'a' at offset 3");
  ASSERT_EQ(doc.recordCount(), 5);
  const ElementTable& records = doc.elements();
  EXPECT_TRUE(records[0].Has(kDocumentErrorMark));
  const ElementRecord& a = records[2];
  EXPECT_TRUE(a.Has(kNoEndTagMark));
  // Closed without end tag, a's length covers only its 3-byte start tag.
  EXPECT_EQ(a.length, 3);
  EXPECT_EQ(a.EndTagLength(), 0);
  EXPECT_EQ(a.firstChild, 0);
  // b now follows a as a sibling under r, so it loses the first-child mark though its level is
  // unchanged.
  EXPECT_EQ(a.nextSibling, 3);
  EXPECT_EQ(records[3].parent, 1);
  EXPECT_EQ(records[3].Level(), 2);  // levels stay as parsed
  EXPECT_FALSE(records[3].Has(kFirstChildMark));
  // r spans all 22 bytes of the text, its end tag included.
  EXPECT_EQ(records[1].length, 22);
  EXPECT_EQ(CheckRecords(doc), "");
}

TEST(ParseRecords, MalformedMarksMoveToTheParentOfAnUnclosedElement) {
  XmlDocument doc;
  // The malformed "<1>" lies inside a, but a is never closed, so the mark goes to r and a stays
  // unmarked.
  doc.SetText("<r><a><1></r>");
  EXPECT_TRUE(doc.elements()[1].Has(kMalformedMark));
  EXPECT_FALSE(doc.elements()[2].Has(kMalformedMark));
  // Here a is closed normally, so the stray "</x>" marks a itself rather than r; the document
  // record carries the document-level error.
  doc.SetText("<r><a></x></a></r>");
  EXPECT_TRUE(doc.elements()[2].Has(kMalformedMark));
  EXPECT_FALSE(doc.elements()[1].Has(kMalformedMark));
  EXPECT_TRUE(doc.elements()[0].Has(kDocumentErrorMark));
}

TEST(ParseRecords, ElementNeverClosedAtTheStart) {
  XmlDocument doc;
  EXPECT_FALSE(doc.SetText("<a>text"));
  EXPECT_EQ(doc.errorText(), "Element 'a' at offset 0 not ended");
  // a's record covers only "<a>", while the document record spans all 7 bytes, the text included.
  EXPECT_TRUE(doc.elements()[1].Has(kNoEndTagMark));
  EXPECT_EQ(doc.elements()[1].length, 3);
  EXPECT_EQ(doc.elements()[0].length, 7);
}

TEST(ParseRecords, HeaderAloneHasOnlyTheDocumentRecord) {
  XmlDocument doc;
  // The parse fails for want of a root, but with no element there is no record past the document's
  // and no document error mark.
  EXPECT_FALSE(doc.SetText("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<!-- c -->\r\n"));
  EXPECT_EQ(doc.recordCount(), 1);
  EXPECT_EQ(doc.elements()[0].firstChild, 0);
  EXPECT_FALSE(doc.elements()[0].Has(kDocumentErrorMark));
}

// Steps through one level and returns the kinds met.
std::vector<int> Kinds(XmlDocument& doc, int mask = 0) {
  std::vector<int> kinds;
  while (int kind = doc.FindNextNode(mask)) kinds.push_back(kind);
  return kinds;
}

TEST(FindNextNode, ReportsEveryKindOfNodeAtOneLevel) {
  XmlDocument doc;
  doc.SetText(
      "<?xml version=\"1.0\"?>\r\n<!--c-->\r\n"
      "<r a=\"1\">text<![CDATA[x]]><?pi?><b><c/></b>\r\n<!DOCTYPE x></x><1></r>");
  using D = XmlDocument;
  // At the top level the declaration counts as a processing instruction and each CRLF between
  // nodes as whitespace.
  EXPECT_EQ(Kinds(doc), (std::vector<int>{D::kProcessingInstruction, D::kWhiteSpace, D::kComment,
                                          D::kWhiteSpace, D::kElement}));
  EXPECT_TRUE(doc.EnterElement());
  // Inside r, b counts once with c stepped over inside it, the stray "</x>" shows as an end tag
  // and "<1>" as malformed.
  EXPECT_EQ(Kinds(doc),
            (std::vector<int>{D::kText, D::kCData, D::kProcessingInstruction, D::kElement,
                              D::kWhiteSpace, D::kDeclaration, D::kEndTag, D::kMalformed}));
}

TEST(FindNextNode, StepsOverUnwantedElementsWhole) {
  XmlDocument doc;
  doc.SetText("<r><a><b/></a><!--x--><c/></r>");
  // Enters r, then stops at the comment, stepping over a with b inside it.
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_EQ(doc.FindNextNode(XmlDocument::kComment), XmlDocument::kComment);
  // A comment has no attribute to read.
  EXPECT_EQ(doc.GetAttribute("x"), "");
  // The element passed on the way is the one the next element follows.
  EXPECT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  // Record 4 is c, whose "<" is at byte 22, just after "<r><a><b/></a><!--x-->".
  EXPECT_EQ(doc.elements()[4].start, 22);
  EXPECT_TRUE(doc.SetAttribute("at", "c"));
  EXPECT_EQ(doc.documentText(), "<r><a><b/></a><!--x--><c at=\"c\"/></r>");
  // c was the last node inside r.
  EXPECT_EQ(doc.FindNextNode(), 0);
}

TEST(FindNextNode, AnEmptyElementHasNoNodes) {
  XmlDocument doc;
  doc.SetText("<r/>");
  ASSERT_EQ(doc.FindNextNode(), XmlDocument::kElement);
  ASSERT_TRUE(doc.EnterElement());
  // Entering "<r/>" gives a level with no nodes at all.
  EXPECT_EQ(doc.FindNextNode(), 0);
}

TEST(FindNextNode, ElementsClosedWithoutEndTagAreFollowedByTheirFormerChildren) {
  XmlDocument doc;
  doc.SetText("<r><a><b/></r>");
  ASSERT_EQ(doc.FindNextNode(), XmlDocument::kElement);
  ASSERT_TRUE(doc.EnterElement());
  // a is closed without end tag, so b follows it at r's level as a second element.
  EXPECT_EQ(Kinds(doc), (std::vector<int>{XmlDocument::kElement, XmlDocument::kElement}));
}

TEST(GetAttribute, ReadsTheDeclarationsEncoding) {
  XmlDocument doc;
  doc.SetText("<?xml version=\"1.0\" encoding=\"GBK\"?>");
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kProcessingInstruction),
            XmlDocument::kProcessingInstruction);
  // The declaration's pseudo-attributes read like an element's.
  EXPECT_EQ(doc.GetAttribute("encoding"), "GBK");
  EXPECT_EQ(doc.GetAttribute("version"), "1.0");
  EXPECT_EQ(doc.GetAttribute("xml"), "");  // the target is no attribute
  EXPECT_EQ(doc.GetAttribute("ENCODING"), "");
  // The flag, set after parsing, still governs name matching in GetAttribute.
  doc.SetDocumentFlags(XmlDocument::kIgnoreCase);
  EXPECT_EQ(doc.GetAttribute("ENCODING"), "GBK");
}

TEST(GetAttribute, ReadsValuesOfEveryForm) {
  XmlDocument doc;
  // Values: single- and double-quoted, with references, bare, a name with no value, spaces around
  // "=" and inside quotes, and "e=" with nothing before ">".
  doc.SetText("<a x='1' y=\"&lt;2&gt;\" z=bare w checked v = \" spaced \" q=\"x\" e=>text</a>");
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  // An attribute with no "=" reads as its own name, and the tag name "a" is no attribute.
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"x", "1"},
      {"y", "<2>"},
      {"z", "bare"},
      {"w", "w"},
      {"checked", "checked"},
      {"v", " spaced "},
      {"q", "x"},
      {"e", ""},
      {"a", ""},
      {"missing", ""},
      // The wanted name may go on after a space, "=", "/", "[" or "]".
      {"x y", "1"},
      {"x=", "1"},
      {"x/", "1"},
      {"x[0]", "1"},
      {"x]", "1"},
      {"xy", ""},
      {"x-", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(doc.GetAttribute(c.name), c.value) << c.name;
  // A null name finds nothing.
  EXPECT_EQ(doc.GetAttribute(nullptr), "");
}

TEST(GetAttribute, StopsAtTheEndOfTheTag) {
  XmlDocument doc;
  doc.SetText("<a x=\"1\"/><!-- y=\"2\" -->");
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  // The comment after the tag holds y="2", but the search ends with the tag.
  EXPECT_EQ(doc.GetAttribute("y"), "");
  doc.SetText("<a b\"/>\" y=\"2\"/>");  // a quote outside a value cannot carry the search out
  ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
  EXPECT_EQ(doc.GetAttribute("y"), "");
}

}  // namespace
}  // namespace kelvane
