// Hostile text: deep nesting, truncated markup, cut-off characters, random bytes and very long
// texts must neither crash nor leave records that disagree with the text.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/code_page.h"
#include "record_check.h"
#include "xml/xml_document.h"

namespace kelvane {
namespace {

// Concatenates times copies of piece; reserving the full size first keeps the
// hundred-thousand-fold repeats below from reallocating as they grow.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Large enough that the innermost levels pass 0xFFFF, the largest level a record keeps.
constexpr int kDeep = 100000;

TEST(Hostile, HundredThousandNestedElements) {
  XmlDocument doc;
  // The text is kDeep start tags followed by as many end tags: 700,000 bytes nested to the full
  // depth.
  ASSERT_TRUE(doc.SetText((Repeat("<a>", kDeep) + Repeat("</a>", kDeep)).c_str()));
  EXPECT_EQ(CheckRecords(doc), "");
  EXPECT_EQ(doc.elements()[kDeep].Level(), 0xFFFF);  // depths past 16 bits stay at the top value
  // Each round steps to the only element at the current level and enters it, so after kDeep rounds
  // the position lies inside the innermost a, where the new element goes.
  for (int level = 0; level < kDeep; ++level) {
    ASSERT_EQ(doc.FindNextNode(XmlDocument::kElement), XmlDocument::kElement);
    ASSERT_TRUE(doc.EnterElement());
  }
  // SetAttribute acts on the element just appended, so y lands on x.
  ASSERT_TRUE(doc.AppendElement("x", "v"));
  ASSERT_TRUE(doc.SetAttribute("y", "w"));
  // 3 * kDeep - 3 is where the innermost "<a>" starts; the 29 bytes show x on a line of its own,
  // with CRLF before and after it, ahead of that a's end tag.
  EXPECT_EQ(doc.documentText().substr(3 * kDeep - 3, 29), "<a>\r\n<x y=\"w\">v</x>\r\n</a></a>");
  EXPECT_EQ(CheckRecords(doc), "");
  // Reparsing the edited text must give the same Shape as the edited document.
  XmlDocument reread;
  EXPECT_TRUE(reread.SetText(doc.documentText().c_str()));
  EXPECT_EQ(Shape(reread), Shape(doc));
}

// Only the first error is reported, and offsets count bytes from the start of the text: in the
// second case the first "</b>" follows the 3 bytes of "<x>" and 3 * kDeep bytes of start tags.
TEST(Hostile, DeepNestingLeftOpenOrClosedWrongly) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {Repeat("<a>", kDeep), "Root element has sibling"},
      {"<x>" + Repeat("<a>", kDeep) + Repeat("</b>", kDeep) + "</x>",
       "No start tag for end tag 'b' at offset " + std::to_string(3 * kDeep + 3)},
      {Repeat("<a><b>", kDeep / 2) + Repeat("</a>", kDeep / 2),
       "End tag 'a' at offset " + std::to_string(6 * (kDeep / 2) + 1) +
           " does not match start tag 'b' at offset " + std::to_string(6 * (kDeep / 2) - 3)},
      {"<x>" + Repeat("<a>", kDeep) + "</x>",
       "End tag 'x' at offset " + std::to_string(3 * kDeep + 4) +
           " does not match start tag 'a' at offset " + std::to_string(3 * kDeep)},
      {"<x>" + Repeat("<a></b><c>", kDeep / 3) + "</x>",
       "No start tag for end tag 'b' at offset 6"},
  };
  // Every case must fail with the same message with and without case folding, and the records left
  // by the failed parse must still agree with the text.
  for (const auto& c : cases) {
    for (int flags : {0, XmlDocument::kIgnoreCase}) {
      XmlDocument doc;
      doc.SetDocumentFlags(flags);
      EXPECT_FALSE(doc.SetText(c.text.c_str()));
      EXPECT_EQ(doc.errorText(), c.message);
      EXPECT_EQ(CheckRecords(doc), "");
    }
  }
}

// A document with every kind of node, double-byte characters and references.
std::string Sample() {
  // Every node kind appears, including a DOCTYPE whose internal subset holds a comment, a
  // processing instruction and a quoted ">", a CDATA section followed by a bare "]]>", and
  // "\x81]", a double-byte character whose trail byte is "]".
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
         "<!DOCTYPE r [<!ELEMENT r ANY><!-- c --><?p q?><!ENTITY e \"a>b\">]>\r\n"
         "<!-- " +
         Gbk("注释") +
         " -->\r\n"
         "<r a=\"1\" b='" +
         Gbk("机动车") +
         "' c=x/>\r\n"
         "<e/><f x=\"&lt;\" /><![CDATA[" +
         Gbk("销售") + "]]>]]><?pi x?>" + Gbk("文本") +
         "&amp;"
         "<g>" +
         "\x81]" + "</g></r>\r\n";
}

TEST(Hostile, EveryTruncationOfEveryKindOfMarkup) {
  const std::string sample = Sample();
  // Every prefix, from the empty text to the whole sample, cuts some construct at every possible
  // byte, lead bytes of double-byte characters included.
  for (size_t length = 0; length <= sample.size(); ++length) {
    const std::string text = sample.substr(0, length);
    for (int flags : {0, XmlDocument::kIgnoreCase}) {
      XmlDocument doc;
      doc.SetDocumentFlags(flags);
      // The result is ignored because most prefixes are malformed; the records must agree with the
      // text, and stepping the top level must end within 100 calls.
      doc.SetText(text.c_str());
      ASSERT_EQ(CheckRecords(doc), "") << length;
      int steps = 0;
      while (doc.FindNextNode() != 0) ASSERT_LT(++steps, 100) << length;
    }
  }
  // The whole sample must be well-formed, so the failures above come from the cuts alone.
  XmlDocument whole;
  EXPECT_TRUE(whole.SetText(sample.c_str())) << whole.errorText();
}

TEST(Hostile, LeadByteCutOffAtTheEnd) {
  // Each text ends in the lead byte 0x81 with no trail byte, inside a different kind of markup.
  for (const char* text :
       {"\x81", "<\x81", "<r\x81", "<r a=\"\x81", "<r>\x81", "<r></r\x81", "<!--\x81",
        "<![CDATA[\x81", "<?p\x81", "<!DOCTYPE\x81", "<r a=\x81", "<r>&\x81"}) {
    XmlDocument doc;
    EXPECT_FALSE(doc.SetText(text)) << text;
    EXPECT_EQ(CheckRecords(doc), "") << text;
    // With no complete reference to replace, unescaping returns each text byte for byte.
    EXPECT_EQ(XmlDocument::UnescapeMarkup(text), text);
  }
}

TEST(Hostile, RandomBytesWithMuchMarkup) {
  // The fixed seed makes every run draw the same 200 texts; a failing text is printed so it can be
  // run again.
  std::mt19937 random(5);
  const std::string alphabet = "<<<>>>//!!?-?-[[]]==\"\"''  \r\nabcAB&;#x1\x81\xB0\xA1\xFE\xFF";
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 1 to 2000 bytes, each byte drawn evenly from the alphabet, which repeats
    // markup characters to make them likelier.
    std::string text(std::uniform_int_distribution<int>(1, 2000)(random), ' ');
    for (char& c : text)
      c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    for (int flags : {0, XmlDocument::kIgnoreCase}) {
      XmlDocument doc;
      doc.SetDocumentFlags(flags);
      // SetText's result is ignored; the records must agree with the text and a full pass of
      // stepping, reading an attribute at each node, must finish whatever it returns.
      doc.SetText(text.c_str());
      ASSERT_EQ(CheckRecords(doc), "") << text;
      while (doc.FindNextNode() != 0) doc.GetAttribute("a");
    }
  }
}

TEST(Hostile, FiftyMegabytesOfText) {
  const std::string item =
      "<item id=\"1\">" + Gbk("机动车销售统一发票") + " &amp; " + Gbk("价税合计") + "</item>\r\n";
  // Enough items to make about 50 MB; the integer division drops the remainder.
  const int items = 50 * 1000 * 1000 / static_cast<int>(item.size());
  XmlDocument doc;
  ASSERT_TRUE(doc.SetText(("<r>\r\n" + Repeat(item, items) + "</r>").c_str()));
  // One record per item, plus the document record and the root r.
  EXPECT_EQ(doc.recordCount(), items + 2);
  EXPECT_EQ(CheckRecords(doc), "");

  // One text node of 50 MB, and 50 MB without any markup.
  const std::string chinese = Repeat(Gbk("机动车"), 50 * 1000 * 1000 / 6);
  EXPECT_TRUE(doc.SetText(("<r>" + chinese + "</r>").c_str()));
  // Text without any "<" holds no element at all.
  EXPECT_FALSE(doc.SetText(chinese.c_str()));
  EXPECT_EQ(doc.errorText(), "No root element");
  // 50 MB in one attribute value is more than a start tag can hold.
  EXPECT_FALSE(doc.SetText(("<r><a v=\"" + chinese + "\"/></r>").c_str()));
  // The offending tag is "<a" at offset 3, right after "<r>".
  EXPECT_EQ(doc.errorText(), "Element tag at offset 3 too long");
  EXPECT_EQ(CheckRecords(doc), "");
}

}  // namespace
}  // namespace kelvane
