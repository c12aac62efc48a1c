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
  explicit OpenElementStack(bool ignoreCase)
      : ignoreCase_(ignoreCase), counts_(0, NameHash{ignoreCase}, NameEqual{ignoreCase}) {}

  bool empty() const { return items_.empty(); }
  int size() const { return static_cast<int>(items_.size()); }
  const OpenElement& operator[](int position) const { return items_[position]; }
  const OpenElement& top() const { return items_.back(); }

  void Push(OpenElement element) {
    if (items_.size() == items_.capacity()) items_.reserve(2 * items_.size() + 6);
    items_.push_back(element);
    if (counting_) ++counts_[element.name];
  }

  // Leaves the bottom `size` elements.
  void PopTo(int size) {
    while (static_cast<int>(items_.size()) > size) {
      if (counting_) {
        auto count = counts_.find(items_.back().name);
        if (--count->second == 0) counts_.erase(count);
      }
      items_.pop_back();
    }
  }

  // The position of the innermost open element called `name`, or -1.
  int FindFromTop(std::string_view name) {
    if (items_.empty()) return -1;
    if (NamesEqual(items_.back().name, name, ignoreCase_)) return size() - 1;
    if (!counting_ && items_.size() > kUncountedDepth) {
      for (const OpenElement& element : items_) ++counts_[element.name];
      counting_ = true;
    }
    if (counting_ && counts_.find(name) == counts_.end()) return -1;
    for (int position = size() - 2; position >= 0; --position) {
      if (NamesEqual(items_[position].name, name, ignoreCase_)) return position;
    }
    return -1;
  }

 private:
  static constexpr size_t kUncountedDepth = 32;

  bool ignoreCase_;
  bool counting_ = false;
  std::vector<OpenElement> items_;
  std::unordered_map<std::string_view, int, NameHash, NameEqual> counts_;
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
  if (errorText_.empty()) errorText_ = message();
}

void XmlDocument::GrowRecords() {
  elements_.Reserve(
      std::max<int64_t>(nextFreeIndex_ * int64_t{3} / 2, nextFreeIndex_ + int64_t{1}));
}

void XmlDocument::Parse() {
  const std::string kept = std::move(errorText_);
  errorText_.clear();
  ResetPosition();
  elements_.Clear();
  nextFreeIndex_ = 1;
  elements_.Reserve(documentText_.size() / 64 + 8);
  elements_[0] = ElementRecord();
  if (documentText_.empty()) {
    errorText_ = "Empty document";
  } else {
    const int first = BuildElements(0);
    elements_[0].length = static_cast<int>(documentText_.size());
    if (first == 0) {
      errorText_ = "No root element";
    } else if (elements_[first].nextSibling != 0) {
      errorText_ = "Root element has sibling";
    }
  }
  ResetPosition();
  if (!kept.empty()) errorText_ = errorText_.empty() ? kept : kept + ", " + errorText_;
}

int XmlDocument::BuildElements(int parent) {
  OpenElementStack open(IgnoresCase());
  TokenCursor cursor{documentText_};
  ScannedNode node;
  int first = 0;
  int current = parent;
  for (;;) {
    const int kind = ScanNode(cursor, node);
    if (kind == kScanEndOfText) break;
    if (kind == kElement) {
      const int index = TakeRecord();
      if (first == 0) first = index;
      ElementRecord& record = elements_[index];
      record = ElementRecord();
      record.start = node.start;
      record.length = node.length;
      record.SetTagLengths(node.length, 0);
      record.SetLevel(open.size());
      elements_.LinkAfter(current, elements_.LastChild(current), index);
      if ((node.flags & kEmptyElementFlag) == 0) {
        open.Push({index, node.name});
        current = index;
      }
    } else if (kind == kScanEndTag) {
      const std::string_view name = cursor.Token();
      const int position = open.FindFromTop(name);
      if (position < 0) {
        elements_[0].Mark(kDocumentErrorMark);
        elements_[current].Mark(kMalformedMark);
        NoteError([&] {
          return FormatText("No start tag for end tag '%.*s' at offset %d", Limit50(name),
                            name.data(), node.start);
        });
        continue;
      }
      if (position < open.size() - 1) {
        elements_[0].Mark(kDocumentErrorMark);
        NoteError([&] {
          const OpenElement& inner = open.top();
          return FormatText(
              "End tag '%.*s' at offset %d does not match start tag '%.*s' at offset %d",
              Limit50(name), name.data(), node.start + 1, Limit50(inner.name), inner.name.data(),
              elements_[inner.record].start);
        });
        CloseWithoutEndTags(elements_, open, position + 1, open[position].record);
      }
      ElementRecord& record = elements_[open[position].record];
      record.length = node.start + node.length - record.start;
      record.SetTagLengths(record.StartTagLength(), node.length);
      current = record.parent;
      open.PopTo(position);
    } else if (kind == kScanMalformed) {
      elements_[0].Mark(kDocumentErrorMark);
      elements_[current].Mark(kMalformedMark);
      NoteError([&] { return node.Message(); });
    }
  }
  if (!open.empty()) {
    NoteError([&] {
      const OpenElement& inner = open.top();
      return FormatText("Element '%.*s' at offset %d not ended", Limit50(inner.name),
                        inner.name.data(), elements_[inner.record].start);
    });
    CloseWithoutEndTags(elements_, open, 0, parent);
    elements_[0].Mark(kDocumentErrorMark);
  }
  return first;
}

int XmlDocument::FindNextNode(int mask) {
  const ElementRecord& parent = elements_[parentIndex_];
  // The level ends at the parent's end tag (an empty element has no nodes), or with the text.
  const int end = parentIndex_ != 0 ? parent.ContentEnd() : static_cast<int>(documentText_.size());
  TokenCursor cursor{documentText_};
  int last = currentIndex_;  // the last element passed
  if (nodeType_ != 0 && nodeType_ != kElement) {
    cursor.next = nodeOffset_ + nodeLength_;
  } else if (currentIndex_ != 0) {
    cursor.next = elements_[currentIndex_].start + elements_[currentIndex_].length;
  } else {
    cursor.next = parentIndex_ != 0 ? parent.start + parent.StartTagLength() : 0;
  }
  ScannedNode node;
  while (cursor.next < end) {
    const int kind = ScanNode(cursor, node);
    if (kind == kScanEndOfText) break;
    if (kind == kElement) {
      const int next = last != 0 ? elements_[last].nextSibling : parent.firstChild;
      if (next == 0) break;
      last = next;
      // Step over the element whole, children and all.
      cursor.next = elements_[next].start + elements_[next].length;
      if (mask != 0 && (mask & kElement) == 0) continue;
      currentIndex_ = next;
      childIndex_ = 0;
      nodeType_ = kElement;
      nodeOffset_ = 0;
      nodeLength_ = 0;
      return kElement;
    }
    const int found = kind == kScanEndTag ? kEndTag : kind == kScanMalformed ? kMalformed : kind;
    if (mask != 0 && (mask & found) == 0) continue;
    currentIndex_ = last;
    childIndex_ = 0;
    nodeType_ = found;
    nodeOffset_ = node.start;
    nodeLength_ = node.length;
    return found;
  }
  return 0;
}

std::string XmlDocument::GetAttribute(const char* name) const {
  if (name == nullptr) return std::string();
  // The search starts after the element's name, or after the instruction's target.
  int tagStart;
  int tagEnd;
  if (nodeType_ == kElement && currentIndex_ != 0) {
    tagStart = elements_[currentIndex_].start;
    tagEnd = tagStart + elements_[currentIndex_].StartTagLength();
  } else if (nodeType_ == kProcessingInstruction) {
    tagStart = nodeOffset_;
    tagEnd = nodeOffset_ + nodeLength_;
  } else {
    return std::string();
  }
  const std::string_view text = std::string_view(documentText_).substr(0, tagEnd);
  TokenCursor cursor{text};
  if (nodeType_ == kElement) {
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
