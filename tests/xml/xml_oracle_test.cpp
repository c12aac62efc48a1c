// Documents built with XmlDocument, checked by an independent parser (libxml2): the export's
// document shape with awkward values, and random building sequences.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <random>
#include <string>
#include <vector>

#include "export/export_document.h"
#include "platform/code_page.h"
#include "record_check.h"
#include "xml/xml_document.h"

namespace kelvane {
namespace {

// libxml2's reading of a document in GBK, whatever its declaration says.
class LibXmlDocument {
 public:
  // The "GBK" argument overrides whatever the declaration says; NONET keeps libxml2 off the
  // network and NOERROR and NOWARNING keep it quiet; when parsing fails xmlReadMemory returns
  // null, which wellFormed reports.
  explicit LibXmlDocument(const std::string& text)
      : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "built.xml", "GBK",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}
  ~LibXmlDocument() { xmlFreeDoc(doc); }
  // Copying is deleted so the document is freed exactly once.
  LibXmlDocument(const LibXmlDocument&) = delete;
  LibXmlDocument& operator=(const LibXmlDocument&) = delete;

  bool wellFormed() const { return doc != nullptr; }
  xmlNodePtr root() const { return xmlDocGetRootElement(doc); }

 private:
  xmlDocPtr doc;
};

// libxml2 keeps names as UTF-8 bytes, so results compare with UTF-8 literals.
std::string Name(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

// xmlNodeGetContent gathers the text of the node and all its descendants with references resolved;
// the copy is taken before the buffer is freed.
std::string Content(xmlNodePtr node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = reinterpret_cast<const char*>(content);
  xmlFree(content);
  return text;
}

// A missing attribute and an empty one both give "", so callers cannot tell them apart.
std::string Attribute(xmlNodePtr node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// Only element children count; text, comments and other nodes between them are skipped.
std::vector<xmlNodePtr> ChildElements(xmlNodePtr node) {
  std::vector<xmlNodePtr> children;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) children.push_back(child);
  }
  return children;
}

TEST(Oracle, ExportDocumentWithAwkwardValues) {
  // Values that need care in content: markup characters, both quotes, "]]>", text that looks like
  // a reference, the empty string and raw double-byte bytes.
  const std::string values[] = {Gbk("机动车销售统一发票"),
                                "a<b",
                                "R&D",
                                "x > y",
                                "say \"hi\"",
                                "it's",
                                "]]>",
                                "&lt;",
                                "",
                                Gbk("价税合计（大写）") + "<&>",
                                "\x81\x40"};
  XmlDocument doc;
  // The start has a declaration and a comment but no root, so SetText reports failure, yet the
  // text stays to build on.
  doc.SetText(
      ("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<!-- " + Gbk("机动车销售发票") + " -->\r\n")
          .c_str());
  doc.AppendElement("taxML");
  doc.SetAttribute("xmlns", "http://www.chinatax.gov.cn/dataspec/");
  doc.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  doc.SetAttribute("cnName", Gbk("批量信息－机动车销售发票明细信息报文").c_str());
  doc.SetAttribute("name", "plxxJdcxsfpMxxx");
  doc.SetAttribute("version", "SW5001-2005");
  doc.EnterElement();
  doc.AppendElement("jdcxsfpMxxx");
  // written keeps each field's value in order for comparing with what libxml2 reads.
  std::vector<std::string> written;
  // Forty-four fields cycle through the eleven values, so each value is written four times, under
  // different element names.
  for (int i = 0; i < 44; ++i) {
    written.push_back(values[i % std::size(values)]);
    ASSERT_TRUE(doc.AppendChildElement(ExportElementName(i), written.back().c_str()));
  }
  ASSERT_EQ(CheckRecords(doc), "");
  XmlDocument reread;
  // XmlDocument's own reading must give the same shape before libxml2 checks the same bytes
  // independently.
  EXPECT_TRUE(reread.SetText(doc.documentText().c_str())) << reread.errorText();
  EXPECT_EQ(Shape(reread), Shape(doc));

  const LibXmlDocument oracle(doc.documentText());
  ASSERT_TRUE(oracle.wellFormed());
  xmlNodePtr root = oracle.root();
  EXPECT_EQ(Name(root), "taxML");
  // libxml2 converts the GBK input to UTF-8, hence the UTF-8 literal here.
  EXPECT_EQ(Attribute(root, "cnName"), "批量信息－机动车销售发票明细信息报文");
  EXPECT_EQ(Attribute(root, "version"), "SW5001-2005");
  const auto records = ChildElements(root);
  ASSERT_EQ(records.size(), 1u);
  const auto fields = ChildElements(records[0]);
  ASSERT_EQ(fields.size(), 44u);
  for (int i = 0; i < 44; ++i) {
    EXPECT_EQ(Name(fields[i]), ExportElementName(i));
    // Content returns unescaped text, so each field must equal the raw value written, converted to
    // UTF-8 the lossy way.
    EXPECT_EQ(Content(fields[i]), GbkToUtf8Lossy(written[i])) << ExportElementName(i);
  }
}

// Random texts with every character that needs care: markup, quotes, "]]>", references and
// double-byte characters.
std::string RandomValue(std::mt19937& random) {
  // Pieces that need care when written: markup characters, quotes, "]]>", a reference-looking
  // text, double-byte characters, "\x81]" whose trail byte is "]", and a line break.
  static const std::vector<std::string> pieces = {
      "a",  "Z",   "9",    " ", "<",       ">",         "&",     "'",
      "\"", "]]>", "&lt;", "]", Gbk("机"), Gbk("动车"), "\x81]", "\r\n"};
  std::string value;
  // Zero to eight pieces, so empty values are drawn too.
  const int count = std::uniform_int_distribution<int>(0, 8)(random);
  for (int i = 0; i < count; ++i)
    value += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
  return value;
}

TEST(Oracle, RandomBuildingSequencesGiveWhatTheParsersRead) {
  static const char* const names[] = {"a", "b", "item", "x1", "_u", Gbk("发票").c_str()};
  const std::string chineseName = Gbk("发票");
  // Fixed seed: every run builds the same 300 documents, and a failure prints the text so it can
  // be built again.
  std::mt19937 random(7);
  // pick(n) draws evenly from 0 to n - 1.
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 300; ++round) {
    XmlDocument doc;
    // Building starts from nothing, from a declaration with or without CRLF, from an empty root,
    // or from a root with a child, text and a comment.
    const char* const starts[] = {"", "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n",
                                  "<?xml version=\"1.0\"?>", "<r/>",
                                  "<r a='1'>\r\n<b/>text<!--c--></r>\r\n"};
    doc.SetText(starts[pick(5)]);
    // Half the rounds first move the position, either to the next element or to any next node.
    if (pick(2)) doc.FindNextNode(pick(2) ? XmlDocument::kElement : 0);
    for (int step = 0; step < 25; ++step) {
      // One name in six is the double-byte name; otherwise one of the first five ASCII names is
      // drawn.
      const std::string name = pick(6) == 5 ? chineseName : names[pick(5)];
      const std::string value = RandomValue(random);
      // One value in three is asked to be written as CDATA.
      const int flags = pick(3) == 0 ? XmlDocument::kCDataValue : 0;
      // Appending a child is twice as likely as each of the other four actions; return values are
      // ignored since many calls fail, but the records must agree with the text after every call.
      switch (pick(6)) {
        case 0:
          doc.AppendElement(name.c_str(), value.c_str(), flags);
          break;
        case 1:
        case 2:
          doc.AppendChildElement(name.c_str(), value.c_str(), flags);
          break;
        case 3:
          doc.SetAttribute(names[pick(3)], value.c_str());
          break;
        case 4:
          doc.EnterElement();
          break;
        default:
          doc.FindNextNode(pick(2) ? XmlDocument::kElement : 0);
      }
      ASSERT_EQ(CheckRecords(doc), "") << doc.documentText();
    }
    XmlDocument reread;
    // XmlDocument's reading must give the shape of the built records, and libxml2 must agree on
    // whether the text is well-formed.
    const bool wellFormed = reread.SetText(doc.documentText().c_str());
    EXPECT_EQ(Shape(reread), Shape(doc)) << doc.documentText();
    EXPECT_EQ(LibXmlDocument(doc.documentText()).wellFormed(), wellFormed) << doc.documentText();
  }
}

}  // namespace
}  // namespace kelvane
