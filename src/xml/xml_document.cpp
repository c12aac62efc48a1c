// The building and output side of XmlDocument.

#include "xml/xml_document.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "xml/xml_escape.h"
#include "xml/xml_scanner.h"
#include "xml/xml_text.h"

namespace kelvane {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The least room the text is given, enough for a whole export document, so that building one
// moves its text at most once.
constexpr size_t kSmallestTextCapacity = 4096;

// The system's message as errorText keeps it: at most 99 bytes, and only its first line.
std::string SystemErrorText(const std::string& message) {
  return message.substr(0, std::min(message.find_first_of("\r\n"), size_t{99}));
}

// Copies `text` to `out` and returns the end of the copy. Pieces of up to 16 bytes, such as
// names, are copied as two overlapping words, without a library call.
inline char* Put(char* out, std::string_view text) {
  const char* from = text.data();
  const size_t size = text.size();
  auto copyPair = [&](auto word) {
    decltype(word) head;
    decltype(word) tail;
    std::memcpy(&head, from, sizeof word);
    std::memcpy(&tail, from + size - sizeof word, sizeof word);
    std::memcpy(out, &head, sizeof word);
    std::memcpy(out + size - sizeof word, &tail, sizeof word);
  };
  if (size >= 8 && size <= 16) {
    copyPair(uint64_t{});
  } else if (size >= 4 && size < 8) {
    copyPair(uint32_t{});
  } else if (size > 0 && size < 4) {
    out[0] = from[0];
    out[size / 2] = from[size / 2];
    out[size - 1] = from[size - 1];
  } else if (size > 16) {
    std::memcpy(out, from, size);
  }
  return out + size;
}

}  // namespace

XmlDocument::XmlDocument() { SetText(nullptr); }

void XmlDocument::ResetPosition() {
  parentIndex = 0;
  currentIndex = 0;
  childIndex = 0;
  nodeType = 0;
  nodeOffset = 0;
  nodeLength = 0;
}

bool XmlDocument::IsWellFormed() const {
  if (records.capacity() == 0 || records[0].Has(kDocumentErrorMark)) return false;
  const int root = records[0].firstChild;
  return root != 0 && records[root].nextSibling == 0;
}

bool XmlDocument::SetText(const char* text) {
  const size_t size = text ? std::strlen(text) : 0;
  // Offsets in the records are 32-bit.
  if (size > INT_MAX) {
    textBuffer.clear();
  } else {
    textBuffer.reserve(std::max(size, kSmallestTextCapacity));
    textBuffer.assign(text ? text : "", size);
  }
  errorMessage.clear();
  attributesEndElement = 0;
  Parse();
  ResetPosition();
  return IsWellFormed();
}

bool XmlDocument::AppendElement(const char* name, const char* value, int flags) {
  return InsertElement(name, value, flags);
}

bool XmlDocument::AppendChildElement(const char* name, const char* value, int flags) {
  return InsertElement(name, value, flags | kChildMode);
}

// Where a new element goes and what goes in around it.
struct XmlDocument::Insertion {
  int parent = 0;
  int anchor = 0;  // the sibling the element follows; 0: it becomes the first child
  int splicePos = 0;
  int removed = 0;               // bytes replaced at splicePos
  std::string_view lead;         // what goes before the element
  bool opensParent = false;      // the parent is written as one tag and gets an end tag
  int parentNameLength = 0;      // the parent's end tag, when it gets one, follows the element
  bool parentTagClosed = false;  // that end tag needs a ">" of its own
};

inline bool XmlDocument::PlanInsertion(bool childMode, Insertion& plan) const {
  plan.parent = childMode ? currentIndex : parentIndex;
  plan.anchor = childMode ? childIndex : currentIndex;
  const bool afterNode = !childMode && nodeLength != 0;
  const ElementRecord& parent = records[plan.parent];
  if (plan.parent != 0 && parent.length == parent.StartTagLength()) {
    // An element written as one tag has no children to follow.
    plan.opensParent = true;
    return PlanOpening(plan);
  }
  if (plan.parent != 0 && parent.length - parent.StartTagLength() - parent.EndTagLength() == 0) {
    // The first child of an element without content starts on a line of its own.
    plan.splicePos = parent.start + parent.StartTagLength();
    plan.lead = kLineBreak;
    return true;
  }
  int pos;
  if (afterNode) {
    pos = nodeOffset + nodeLength;
  } else if (plan.anchor != 0) {
    pos = records[plan.anchor].start + records[plan.anchor].length;
  } else {
    pos = parent.ContentEnd();
    plan.anchor = records.LastChild(plan.parent);
  }
  // A new sibling goes after the line break that follows its predecessor.
  const char* const text = textBuffer.data();
  const char* const end = text + textBuffer.size();
  const char* next = text + pos;
  while (next != end && IsXmlSpace(*next)) ++next;
  plan.splicePos = next == end || *next == '<' ? static_cast<int>(next - text) : pos;
  return true;
}

bool XmlDocument::PlanOpening(Insertion& plan) const {
  const ElementRecord& parent = records[plan.parent];
  plan.parentNameLength = static_cast<int>(StartTagName(plan.parent).size());
  if (plan.parentNameLength + 3 > kMaxEndTagLength) return false;
  if (parent.Has(kNoEndTagMark)) {
    // A start tag that the parse closed without end tag: the end tag goes after it.
    plan.splicePos = parent.start + parent.length;
    plan.lead = kLineBreak;
    plan.parentTagClosed = true;
  } else {
    // "<p/>" becomes "<p>", the element and "</p>" by replacing the "/".
    plan.splicePos = parent.start + parent.length - 2;
    plan.removed = 1;
    plan.lead = ">\r\n";
  }
  return true;
}

inline bool XmlDocument::InText(const char* p) const {
  return std::less_equal<const char*>()(textBuffer.data(), p) &&
         std::less<const char*>()(p, textBuffer.data() + textBuffer.size());
}

inline std::string_view XmlDocument::ValueText(const char* value, int flags) {
  if (value == nullptr || *value == '\0') return std::string_view();
  const bool cdata = (flags & kCDataValue) != 0;
  if (!cdata) {
    // Without markup characters the value is copied as it is, whatever its double-byte
    // characters; the one pass that finds out also gives its length.
    const size_t plain = std::strcspn(value, (flags & kEscapeQuotes) ? "<&>'\"" : "<&>");
    // A value inside the text would move with the splice.
    if (value[plain] == '\0' && !InText(value)) return std::string_view(value, plain);
  }
  scratch.clear();
  if (cdata) {
    AppendCDataSection(scratch, value);
  } else {
    AppendEscaped(scratch, value, flags);
  }
  return scratch;
}

bool XmlDocument::InsertElement(const char* name, const char* value, int flags) {
  if (name == nullptr) return false;
  const int nameLength = ElementNameLength(name);
  if (nameLength < 0 || nameLength + 3 > kMaxEndTagLength) return false;
  const bool childMode = (flags & kChildMode) != 0;
  if (childMode && (currentIndex == 0 || nodeType != kElement)) return false;
  Insertion plan;
  if (!PlanInsertion(childMode, plan)) return false;

  const std::string_view valueText = ValueText(value, flags);
  std::string_view tagName(name, static_cast<size_t>(nameLength));
  // A name inside the text would move with the splice; checked names are short enough to copy.
  char ownName[kMaxEndTagLength];
  if (InText(name)) {
    std::memcpy(ownName, name, tagName.size());
    tagName = std::string_view(ownName, tagName.size());
  }
  const int64_t elementLength = static_cast<int64_t>(valueText.size()) + 2 * nameLength + 5;
  const int64_t inserted =
      static_cast<int64_t>(plan.lead.size()) + elementLength + 2 +
      (plan.opensParent ? plan.parentNameLength + 2 + plan.parentTagClosed : 0);
  char* out = OpenGap(plan.splicePos, plan.removed, inserted);
  if (out == nullptr) return false;
  attributesEndElement = 0;
  out = Put(out, plan.lead);
  *out++ = '<';
  out = Put(out, tagName);
  *out++ = '>';
  out = Put(out, valueText);
  *out++ = '<';
  *out++ = '/';
  out = Put(out, tagName);
  out = Put(out, ">\r\n");
  if (plan.opensParent) {
    *out++ = '<';
    *out++ = '/';
    // The parent's name lies before the gap, where the splice left it.
    out = Put(
        out,
        std::string_view(textBuffer).substr(records[plan.parent].start + 1, plan.parentNameLength));
    if (plan.parentTagClosed) *out++ = '>';
  }

  const int index = TakeRecord();  // may move records: no record reference is held across it
  ElementRecord& added = records[index];
  added = ElementRecord();
  added.start = plan.splicePos + static_cast<int>(plan.lead.size());
  added.length = static_cast<int>(elementLength);  // the gap opened, so it fits
  added.SetTagLengths(nameLength + 2, nameLength + 3);
  added.SetLevel(plan.parent != 0 ? records[plan.parent].Level() + 1 : 0);
  if (plan.opensParent) {
    ElementRecord& opened = records[plan.parent];
    opened.SetTagLengths(opened.StartTagLength() - plan.removed, plan.parentNameLength + 3);
    opened.Unmark(kNoEndTagMark);
  }
  records.LinkAfter(plan.parent, plan.anchor, index);
  records.Shift(index, static_cast<int>(inserted) - plan.removed);

  if (childMode) {
    childIndex = index;
  } else {
    parentIndex = plan.parent;
    currentIndex = index;
    childIndex = 0;
  }
  nodeType = kElement;
  nodeOffset = 0;
  nodeLength = 0;
  return true;
}

bool XmlDocument::SetAttribute(const char* name, const char* value) {
  if (name == nullptr || currentIndex == 0 || nodeType != kElement) return false;
  const int nameLength = AttributeNameLength(name);
  if (nameLength < 0) return false;
  std::string_view attributeName(name, static_cast<size_t>(nameLength));
  const ElementRecord& element = records[currentIndex];
  // The search stops before the tag's closing ">", or "/>" for an empty-element tag, so that a
  // new attribute goes in front of them.
  const bool emptyTag = element.EndTagLength() == 0 && !element.Has(kNoEndTagMark);
  const int closing = emptyTag ? 2 : 1;
  const std::string_view tag =
      std::string_view(textBuffer).substr(0, element.start + element.StartTagLength() - closing);
  const int nameEnd = TagNameEnd(tag, element.start + 1);
  AttributeSpan span;
  if (attributesEndElement == currentIndex && !IgnoresCase() &&
      tag.find(attributeName, nameEnd) == std::string_view::npos) {
    // A regular tag without the name anywhere in it: the attribute is new and goes at the end.
    span.insertAt = attributesEnd;
  } else {
    span = FindAttribute(tag, nameEnd, attributeName, AttributeLookup::kForWriting, IgnoresCase());
  }
  int pos = span.insertAt;
  int removed = 0;
  if (span.found && span.hasValue) {
    pos = span.valueStart;
    removed = span.valueEnd - span.valueStart;
  } else if (span.found) {
    pos = span.nameEnd;
  }
  std::string ownName;
  if (!span.found && InText(name)) {
    ownName = attributeName;
    attributeName = ownName;
  }
  // Values are always written in double quotes, all five markup characters escaped.
  const std::string_view valueText = ValueText(value, kEscapeQuotes);
  const int64_t inserted = (span.found ? 0 : nameLength + 1) + (span.hasValue ? 0 : 1) +
                           static_cast<int64_t>(valueText.size()) + 2;
  auto write = [&](char* out) {
    if (!span.found) {
      *out++ = ' ';
      out = Put(out, attributeName);
    }
    if (!span.hasValue) *out++ = '=';
    *out++ = '"';
    out = Put(out, valueText);
    *out = '"';
  };
  const int64_t grown = inserted - removed;
  if (element.StartTagLength() + grown > kMaxStartTagLength) return false;
  if (!span.regular) {
    // Stray quotes, bare values or lone characters: make sure the tag still ends where it did.
    std::string changed =
        textBuffer.substr(element.start, element.StartTagLength())
            .replace(pos - element.start, removed, static_cast<size_t>(inserted), '\0');
    write(changed.data() + (pos - element.start));
    TokenCursor cursor{changed};
    ScannedNode node;
    if (ScanNode(cursor, node) != kElement || node.length != static_cast<int>(changed.size()) ||
        node.name != StartTagName(currentIndex) ||
        ((node.flags & kEmptyElementFlag) != 0) != emptyTag) {
      return false;
    }
  }
  char* out = OpenGap(pos, removed, inserted);
  if (out == nullptr) return false;
  write(out);
  // The end of the attributes is known when the scan went through the whole tag, not when it
  // stopped at the attribute it found.
  attributesEndElement = span.regular && !span.found ? currentIndex : 0;
  attributesEnd = static_cast<int>(pos + inserted);
  const int delta = static_cast<int>(grown);
  ElementRecord& changed = records[currentIndex];
  changed.length += delta;
  changed.SetTagLengths(changed.StartTagLength() + delta, changed.EndTagLength());
  records.Shift(currentIndex, delta);
  return true;
}

bool XmlDocument::EnterElement() {
  if (currentIndex == 0 || nodeType != kElement) return false;
  parentIndex = currentIndex;
  currentIndex = childIndex;
  childIndex = 0;
  nodeOffset = 0;
  nodeLength = 0;
  nodeType = currentIndex != 0 ? kElement : 0;
  return true;
}

inline char* XmlDocument::OpenGap(int pos, int removed, int64_t inserted) {
  const int64_t oldSize = static_cast<int64_t>(textBuffer.size());
  const int64_t newSize = oldSize - removed + inserted;
  if (newSize > INT_MAX) return nullptr;
  // Grow by half again, so that a long series of appends does not copy the text each time.
  if (static_cast<int64_t>(textBuffer.capacity()) < newSize) {
    textBuffer.reserve(static_cast<size_t>(newSize + newSize / 2 + 128));
  }
  // One call moves the tail and fills the gap that the caller then writes.
  textBuffer.replace(static_cast<size_t>(pos), static_cast<size_t>(removed),
                     static_cast<size_t>(inserted), '\0');
  return textBuffer.data() + pos;
}

std::string_view XmlDocument::StartTagName(int index) const {
  // The name as the parse reads it, so that the end tag written closes the element.
  const int start = records[index].start;
  return std::string_view(textBuffer)
      .substr(start + 1, TagNameEnd(textBuffer, start + 1) - start - 1);
}

bool XmlDocument::DeclaresUtf8() const {
  const size_t open = textBuffer.find('<');
  if (open == std::string::npos || textBuffer.compare(open, 2, "<?") != 0) return false;
  const size_t close = textBuffer.find("?>", open);
  if (close == std::string::npos) return false;
  XmlDocument declaration;
  declaration.SetDocumentFlags(flagBits);
  declaration.SetText(textBuffer.substr(open, close + 2 - open).c_str());
  if (declaration.FindNextNode(kProcessingInstruction) == 0) return false;
  const std::string encoding = declaration.GetAttribute("encoding");
  return encoding.size() >= 5 && NamesEqual(std::string_view(encoding).substr(0, 5), "UTF-8", true);
}

bool XmlDocument::SaveToFile(const char* path) { return SaveToFile(path, RealFileSystem()); }

bool XmlDocument::SaveToFile(const char* path, FileSystem& fileSystem) {
  const std::string fullPath = path != nullptr ? path : "";
#ifdef _WIN32
  const size_t slash = fullPath.find_last_of("/\\");
#else
  const size_t slash = fullPath.rfind('/');
#endif
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : fullPath.substr(0, slash);
  const std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  std::string converted;
  const std::string* bytes = &textBuffer;
  if (!textBuffer.empty() && DeclaresUtf8()) {
    // Bytes that are no character of the code page become U+FFFD rather than stop the write.
    converted = GbkToUtf8Lossy(textBuffer);
    bytes = &converted;
  }
  std::string failure;
  if (!fileSystem.WriteFileDurably(dir, name, *bytes, &failure)) {
    // The system's words alone: the file system's reason is a sentence for the clerk.
    errorMessage = SystemErrorText(std::string(SystemWords(failure)));
    return false;
  }
  errorMessage = FormatText("%s%lld bytes", "", static_cast<long long>(bytes->size()));
  return true;
}

}  // namespace kelvane
