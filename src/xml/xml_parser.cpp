// The reading side of XmlDocument: the parse behind SetText, stepping from node to node, and
// reading attribute values.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "xml/xml_document.h"
#include "xml/xml_escape.h"
#include "xml/xml_scanner.h"
#include "xml/xml_text.h"

namespace kelvane {
namespace {

// Hashes a name the way NamesEqual compares it.
struct NameHash {
  bool ignoreCase;
  size_t operator()(std::string_view name) const {
    uint64_t hash = 14695981039346656037ull;
    bool folding = ignoreCase;
    for (const char c : name) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte > 0x7F) folding = false;
      if (folding && byte >= 'A' && byte <= 'Z') byte += 'a' - 'A';
      hash = (hash ^ byte) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
  }
};

struct NameEqual {
  bool ignoreCase;
  bool operator()(std::string_view a, std::string_view b) const {
    return NamesEqual(a, b, ignoreCase);
  }
};

// Names in messages are cut to 50 bytes.
int Limit50(std::string_view name) { return name.size() < 50 ? static_cast<int>(name.size()) : 50; }

struct OpenElement {
  int record;
  std::string_view name;
};

// The elements the parse has seen start but not end, innermost on top. An end tag is matched
// from the top down; once the stack is deep, a count of the open elements of each name keeps
// an end tag that matches nothing from searching the whole stack each time.
class OpenElementStack {
 public:
  explicit OpenElementStack(bool ignoringCase)
      : ignoreCase(ignoringCase), counts(0, NameHash{ignoringCase}, NameEqual{ignoringCase}) {}

  bool empty() const { return items.empty(); }
  int size() const { return static_cast<int>(items.size()); }
  const OpenElement& operator[](int position) const { return items[position]; }
  const OpenElement& top() const { return items.back(); }

  void Push(OpenElement element) {
    if (items.size() == items.capacity()) items.reserve(2 * items.size() + 6);
    items.push_back(element);
    if (counting) ++counts[element.name];
  }

  // Leaves the bottom `size` elements.
  void PopTo(int size) {
    while (static_cast<int>(items.size()) > size) {
      if (counting) {
        auto count = counts.find(items.back().name);
        if (--count->second == 0) counts.erase(count);
      }
      items.pop_back();
    }
  }

  // The position of the innermost open element called `name`, or -1.
  int FindFromTop(std::string_view name) {
    if (items.empty()) return -1;
    if (NamesEqual(items.back().name, name, ignoreCase)) return size() - 1;
    if (!counting && items.size() > kUncountedDepth) {
      for (const OpenElement& element : items) ++counts[element.name];
      counting = true;
    }
    if (counting && counts.find(name) == counts.end()) return -1;
    for (int position = size() - 2; position >= 0; --position) {
      if (NamesEqual(items[position].name, name, ignoreCase)) return position;
    }
    return -1;
  }

 private:
  static constexpr size_t kUncountedDepth = 32;

  bool ignoreCase;
  bool counting = false;
  std::vector<OpenElement> items;
  std::unordered_map<std::string_view, int, NameHash, NameEqual> counts;
};

// Closes the open elements from `from` up as elements without end tag: each one's children
// become its following siblings under `target` (the element below them, or the builder's
// parent), and a malformed mark moves down to `target` with them.
void CloseWithoutEndTags(ElementTable& elements, OpenElementStack& open, int from, int target) {
  bool malformed = false;
  // Outermost first: each element is then already a child of `target` when its own children
  // move, so every child moves once.
  for (int position = from; position < open.size(); ++position) {
    const int index = open[position].record;
    ElementRecord& record = elements[index];
    record.Mark(kNoEndTagMark);
    record.length = record.StartTagLength();
    record.SetTagLengths(record.StartTagLength(), 0);
    if (record.Has(kMalformedMark)) {
      record.Unmark(kMalformedMark);
      malformed = true;
    }
    elements.MoveChildren(index, target);
  }
  if (malformed) elements[target].Mark(kMalformedMark);
  open.PopTo(from);
}

}  // namespace

template <typename MakeMessage>
void XmlDocument::NoteError(MakeMessage message) {
  if (errorMessage.empty()) errorMessage = message();
}

void XmlDocument::GrowRecords() {
  records.Reserve(std::max<int64_t>(nextFreeIndex * int64_t{3} / 2, nextFreeIndex + int64_t{1}));
}

void XmlDocument::Parse() {
  const std::string kept = std::move(errorMessage);
  errorMessage.clear();
  ResetPosition();
  records.Clear();
  nextFreeIndex = 1;
  records.Reserve(textBuffer.size() / 64 + 8);
  records[0] = ElementRecord();
  if (textBuffer.empty()) {
    errorMessage = "Empty document";
  } else {
    const int first = BuildElements(0);
    records[0].length = static_cast<int>(textBuffer.size());
    if (first == 0) {
      errorMessage = "No root element";
    } else if (records[first].nextSibling != 0) {
      errorMessage = "Root element has sibling";
    }
  }
  ResetPosition();
  if (!kept.empty()) errorMessage = errorMessage.empty() ? kept : kept + ", " + errorMessage;
}

int XmlDocument::BuildElements(int parent) {
  OpenElementStack open(IgnoresCase());
  TokenCursor cursor{textBuffer};
  ScannedNode node;
  int first = 0;
  int current = parent;
  for (;;) {
    const int kind = ScanNode(cursor, node);
    if (kind == kScanEndOfText) break;
    if (kind == kElement) {
      const int index = TakeRecord();
      if (first == 0) first = index;
      ElementRecord& record = records[index];
      record = ElementRecord();
      record.start = node.start;
      record.length = node.length;
      record.SetTagLengths(node.length, 0);
      record.SetLevel(open.size());
      records.LinkAfter(current, records.LastChild(current), index);
      if ((node.flags & kEmptyElementFlag) == 0) {
        open.Push({index, node.name});
        current = index;
      }
    } else if (kind == kScanEndTag) {
      const std::string_view name = cursor.Token();
      const int position = open.FindFromTop(name);
      if (position < 0) {
        records[0].Mark(kDocumentErrorMark);
        records[current].Mark(kMalformedMark);
        NoteError([&] {
          return FormatText("No start tag for end tag '%.*s' at offset %d", Limit50(name),
                            name.data(), node.start);
        });
        continue;
      }
      if (position < open.size() - 1) {
        records[0].Mark(kDocumentErrorMark);
        NoteError([&] {
          const OpenElement& inner = open.top();
          return FormatText(
              "End tag '%.*s' at offset %d does not match start tag '%.*s' at offset %d",
              Limit50(name), name.data(), node.start + 1, Limit50(inner.name), inner.name.data(),
              records[inner.record].start);
        });
        CloseWithoutEndTags(records, open, position + 1, open[position].record);
      }
      ElementRecord& record = records[open[position].record];
      record.length = node.start + node.length - record.start;
      record.SetTagLengths(record.StartTagLength(), node.length);
      current = record.parent;
      open.PopTo(position);
    } else if (kind == kScanMalformed) {
      records[0].Mark(kDocumentErrorMark);
      records[current].Mark(kMalformedMark);
      NoteError([&] { return node.Message(); });
    }
  }
  if (!open.empty()) {
    NoteError([&] {
      const OpenElement& inner = open.top();
      return FormatText("Element '%.*s' at offset %d not ended", Limit50(inner.name),
                        inner.name.data(), records[inner.record].start);
    });
    CloseWithoutEndTags(records, open, 0, parent);
    records[0].Mark(kDocumentErrorMark);
  }
  return first;
}

int XmlDocument::FindNextNode(int mask) {
  const ElementRecord& parent = records[parentIndex];
  // The level ends at the parent's end tag (an empty element has no nodes), or with the text.
  const int end = parentIndex != 0 ? parent.ContentEnd() : static_cast<int>(textBuffer.size());
  TokenCursor cursor{textBuffer};
  int last = currentIndex;  // the last element passed
  if (nodeType != 0 && nodeType != kElement) {
    cursor.next = nodeOffset + nodeLength;
  } else if (currentIndex != 0) {
    cursor.next = records[currentIndex].start + records[currentIndex].length;
  } else {
    cursor.next = parentIndex != 0 ? parent.start + parent.StartTagLength() : 0;
  }
  ScannedNode node;
  while (cursor.next < end) {
    const int kind = ScanNode(cursor, node);
    if (kind == kScanEndOfText) break;
    if (kind == kElement) {
      const int next = last != 0 ? records[last].nextSibling : parent.firstChild;
      if (next == 0) break;
      last = next;
      // Step over the element whole, children and all.
      cursor.next = records[next].start + records[next].length;
      if (mask != 0 && (mask & kElement) == 0) continue;
      currentIndex = next;
      childIndex = 0;
      nodeType = kElement;
      nodeOffset = 0;
      nodeLength = 0;
      return kElement;
    }
    const int found = kind == kScanEndTag ? kEndTag : kind == kScanMalformed ? kMalformed : kind;
    if (mask != 0 && (mask & found) == 0) continue;
    currentIndex = last;
    childIndex = 0;
    nodeType = found;
    nodeOffset = node.start;
    nodeLength = node.length;
    return found;
  }
  return 0;
}

std::string XmlDocument::GetAttribute(const char* name) const {
  if (name == nullptr) return std::string();
  // The search starts after the element's name, or after the instruction's target.
  int tagStart;
  int tagEnd;
  if (nodeType == kElement && currentIndex != 0) {
    tagStart = records[currentIndex].start;
    tagEnd = tagStart + records[currentIndex].StartTagLength();
  } else if (nodeType == kProcessingInstruction) {
    tagStart = nodeOffset;
    tagEnd = nodeOffset + nodeLength;
  } else {
    return std::string();
  }
  const std::string_view text = std::string_view(textBuffer).substr(0, tagEnd);
  TokenCursor cursor{text};
  if (nodeType == kElement) {
    cursor.next = TagNameEnd(text, tagStart + 1);
  } else {
    cursor.next = tagStart + 2;
    NextTagToken(cursor, false);
  }
  const int from = cursor.next;
  const AttributeSpan span =
      FindAttribute(text, from, name, AttributeLookup::kForReading, IgnoresCase());
  if (!span.found) return std::string();
  if (!span.hasValue) return Unescape(text.substr(span.nameStart, span.nameEnd - span.nameStart));
  const int quote = span.quoted ? 1 : 0;
  return Unescape(
      text.substr(span.valueStart + quote, span.valueEnd - span.valueStart - 2 * quote));
}

}  // namespace kelvane
