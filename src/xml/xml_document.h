#pragma once

// XmlDocument holds one XML document as a single text buffer plus a table of element position
// records that index into it. Every edit splices bytes into the text and corrects the records,
// so the text is at all times exactly the document that will be written. Texts are in the
// program's double-byte code page (GBK); double-byte characters are always handled whole.
// An instance belongs to one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>

#include "xml/element_table.h"

namespace kelvane {

class FileSystem;

class XmlDocument {
 public:
  // Node kinds, as bits so that a FindNextNode mask can select several.
  static constexpr int kElement = 1;
  static constexpr int kText = 2;
  static constexpr int kWhiteSpace = 4;
  static constexpr int kCData = 8;
  static constexpr int kProcessingInstruction = 16;
  static constexpr int kComment = 32;
  static constexpr int kDeclaration = 64;  // document type or markup declaration
  static constexpr int kEndTag = 128;      // an end tag that does not close the current parent
  static constexpr int kMalformed = 0x8000;

  // Flags of AppendElement, AppendChildElement and EscapeMarkup.
  static constexpr int kCDataValue = 0x1;      // write the value as a CDATA section
  static constexpr int kKeepReferences = 0x8;  // leave well-formed references unescaped
  static constexpr int kEscapeQuotes = 0x100;  // also escape apostrophe and quotation mark
  static constexpr int kChildMode = 0x4000;    // insert as a child of the current element

  // documentFlags bit: compare element and attribute names ignoring ASCII letter case.
  static constexpr int kIgnoreCase = 0x8;

  // An empty document (errorText "Empty document").
  XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the text by a copy of `text` (null gives an empty text), parses it and resets the
  // position. True only for a well-formed document: no parse error, exactly one root element.
  // errorText holds the first parse message. A text longer than 2^31 - 1 bytes is not taken:
  // the document becomes empty.
  bool SetText(const char* text);

  // Inserts <name>value</name> after the current element at the current level (or after the
  // current non-element node); it becomes the current element. False, with nothing changed,
  // for a name the parse would not read back as this element's name (empty, not starting
  // like a name, holding white space, "/" or ">") or one whose end tag would be longer than
  // 1,023 bytes.
  bool AppendElement(const char* name, const char* value = nullptr, int flags = 0);
  // The same as a child of the current element, after the current child; the new element
  // becomes the current child. False, with nothing changed, without a current element.
  bool AppendChildElement(const char* name, const char* value = nullptr, int flags = 0);
  // Sets or replaces an attribute in the start tag of the current element; the value is
  // written in double quotes with all five markup characters escaped. False, with nothing
  // changed, without a current element, for a name that is no single attribute name, when the
  // start tag would outgrow its record, or when a malformed tag would no longer end where it
  // did.
  bool SetAttribute(const char* name, const char* value);
  // The current element becomes the parent; there is no current element or child afterwards.
  bool EnterElement();

  // Writes the text to `path`, as UTF-8 when the declaration names that encoding, else as
  // held. errorText receives "<n> bytes" or the system's error text. The file is replaced in
  // one step: after a failure it keeps its old content.
  bool SaveToFile(const char* path);
  // The same through `fileSystem`.
  bool SaveToFile(const char* path, FileSystem& fileSystem);

  // Steps to the next node at the current level whose kind is in `mask` (0: any) and makes it
  // current. Returns its kind, or 0 when the level has no more such nodes.
  int FindNextNode(int mask = 0);
  // The value of attribute `name` of the current element or processing instruction, with
  // references resolved; empty when there is none.
  std::string GetAttribute(const char* name) const;

  // `text` with "<", "&" and ">" (and with kEscapeQuotes "'" and '"') replaced by references.
  static std::string EscapeMarkup(const char* text, int flags);
  // `text` (its first `length` bytes, or up to its zero with -1) with entity and character
  // references replaced by the characters they stand for, where the code page has them.
  static std::string UnescapeMarkup(const char* text, int length = -1);

  const std::string& documentText() const { return textBuffer; }
  const std::string& errorText() const { return errorMessage; }
  int documentFlags() const { return flagBits; }
  void SetDocumentFlags(int flags) { flagBits = flags; }

  // The element records, for inspection: record 0 describes the document, records 1 up to
  // recordCount() - 1 its elements.
  const ElementTable& elements() const { return records; }
  int recordCount() const { return nextFreeIndex; }

 private:
  struct Insertion;

  bool IgnoresCase() const { return (flagBits & kIgnoreCase) != 0; }
  void ResetPosition();
  bool IsWellFormed() const;
  // The parse run by SetText.
  void Parse();
  // Builds records for the elements of the whole text under `parent`; returns the first.
  int BuildElements(int parent);
  // Takes the next free record, growing the table when it is full.
  int TakeRecord() {
    if (nextFreeIndex >= records.capacity()) GrowRecords();
    return nextFreeIndex++;
  }
  // Makes room for half as many records again as are taken.
  void GrowRecords();
  // Notes a parse message unless one is already kept; `message` is only called then.
  template <typename MakeMessage>
  void NoteError(MakeMessage message);

  bool InsertElement(const char* name, const char* value, int flags);
  // Where a new element goes, as a child of the current element or after it; false when its
  // parent would need an end tag longer than a record can describe.
  bool PlanInsertion(bool childMode, Insertion& plan) const;
  // What opening the parent written as one tag takes; false when its end tag would be too long.
  bool PlanOpening(Insertion& plan) const;
  // `value` as element text: itself when it needs no escaping, else its escaped or CDATA form
  // in scratch.
  std::string_view ValueText(const char* value, int flags);
  // Whether `p` points into the text, which a splice moves.
  bool InText(const char* p) const;
  // Makes room for `inserted` bytes in place of `removed` bytes at `pos` and returns where they
  // go; null, with nothing changed, when the text would grow past what the records can address.
  char* OpenGap(int pos, int removed, int64_t inserted);
  // The name in the start tag of element `index`, as used for its new end tag.
  std::string_view StartTagName(int index) const;
  // Whether the document's declaration names UTF-8 as its encoding.
  bool DeclaresUtf8() const;

  std::string textBuffer;
  std::string errorMessage;
  int parentIndex = 0;
  int currentIndex = 0;
  int childIndex = 0;
  int nextFreeIndex = 0;
  int nodeType = 0;
  int nodeOffset = 0;
  int nodeLength = 0;
  int flagBits = 0;
  ElementTable records;
  std::string scratch;  // an escaped value on its way in, kept to reuse its buffer
  // The element whose start tag SetAttribute last wrote while every token in it was regular,
  // and the offset right after its last attribute, where a new one goes; 0 when the text has
  // changed in any other way since. It spares the next attribute a scan of the whole tag.
  int attributesEndElement = 0;
  int attributesEnd = 0;
};

}  // namespace kelvane
