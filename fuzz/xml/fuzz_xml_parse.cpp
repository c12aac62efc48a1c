// Parses any bytes with both name-comparison settings, steps through what it found, and for a
// well-formed document adds elements and attributes and parses the result again: the records
// must always describe the text, and what was built must read back as built.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "record_check.h"
#include "xml/xml_document.h"

namespace {

using kelvane::XmlDocument;

void Require(bool condition) {
  if (!condition) std::abort();
}

void StepThrough(const std::string& text, int flags) {
  XmlDocument doc;
  doc.SetDocumentFlags(flags);
  doc.SetText(text.c_str());
  while (doc.FindNextNode() != 0) Require(doc.GetAttribute("encoding").size() <= text.size());
  // Down the first element of each level.
  doc.SetText(text.c_str());
  while (doc.FindNextNode(XmlDocument::kElement) == XmlDocument::kElement) {
    doc.GetAttribute("a");
    Require(doc.EnterElement());
  }
}

void BuildOn(const std::string& text, int flags) {
  XmlDocument doc;
  doc.SetDocumentFlags(flags);
  doc.SetText(text.c_str());
  Require(doc.FindNextNode(XmlDocument::kElement) == XmlDocument::kElement);
  // A root written as an empty-element tag whose name is too long for an end tag cannot be
  // opened.
  if (!doc.AppendChildElement("n", "v<&>'\"")) return;
  // A malformed start tag may refuse attributes; the records stay right either way.
  doc.SetAttribute("a", "\"'<&>");
  Require(doc.AppendChildElement("c", "]]>x]]>", XmlDocument::kCDataValue));
  Require(doc.EnterElement());
  Require(doc.AppendElement("m"));
  Require(doc.SetAttribute("a", "again"));  // a start tag of its own making
  Require(kelvane::CheckRecords(doc).empty());
  XmlDocument reread;
  reread.SetDocumentFlags(flags);
  Require(reread.SetText(doc.documentText().c_str()));
  Require(kelvane::Shape(reread) == kelvane::Shape(doc));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int flags : {0, XmlDocument::kIgnoreCase}) {
    XmlDocument doc;
    doc.SetDocumentFlags(flags);
    const bool wellFormed = doc.SetText(text.c_str());
    Require(kelvane::CheckRecords(doc).empty());
    StepThrough(text, flags);
    if (wellFormed) BuildOn(text, flags);
  }
  Require(XmlDocument::UnescapeMarkup(text.c_str()).size() <= text.size());
  return 0;
}
