#pragma once

// The element position records of an XmlDocument: fixed-size records that say where each
// element's text lies in the document text and how the elements nest. Records live in pages,
// so a record index stays valid however far the table grows.

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvane {

// The longest start tag and end tag a record can describe (22 and 10 bits of its tag field).
constexpr int kMaxStartTagLength = (1 << 22) - 1;  // 4,194,303
constexpr int kMaxEndTagLength = (1 << 10) - 1;    // 1,023

// Marks kept beside an element's depth.
constexpr uint32_t kFirstChildMark = 0x80000;
constexpr uint32_t kNoEndTagMark = 0x100000;       // closed by the parse without an end tag
constexpr uint32_t kMalformedMark = 0x200000;      // holds malformed markup or a stray end tag
constexpr uint32_t kDocumentErrorMark = 0x800000;  // record 0 only: the parse found errors

// One element: its text runs from `start` for `length` bytes, start tag through end tag.
// Record 0 describes the whole document; its start tag length is 0.
struct ElementRecord {
  int32_t start = 0;
  int32_t length = 0;
  uint32_t tagLengths = 0;     // low 22 bits: start tag; high 10 bits: end tag (0: none)
  uint32_t levelAndMarks = 0;  // low 16 bits: depth; high bits: marks
  int32_t parent = 0;
  int32_t firstChild = 0;
  int32_t nextSibling = 0;
  int32_t previousSibling = 0;  // the first child holds the last child instead

  int StartTagLength() const { return static_cast<int>(tagLengths & kMaxStartTagLength); }
  int EndTagLength() const { return static_cast<int>(tagLengths >> 22); }
  // The caller keeps both lengths within kMaxStartTagLength and kMaxEndTagLength.
  void SetTagLengths(int startTag, int endTag) {
    tagLengths = static_cast<uint32_t>(startTag) | (static_cast<uint32_t>(endTag) << 22);
  }
  int Level() const { return static_cast<int>(levelAndMarks & 0xFFFF); }
  // Depths past the field's 16 bits are kept as its largest value.
  void SetLevel(int level) {
    levelAndMarks =
        (levelAndMarks & ~0xFFFFu) | static_cast<uint32_t>(level < 0xFFFF ? level : 0xFFFF);
  }
  bool Has(uint32_t mark) const { return (levelAndMarks & mark) != 0; }
  void Mark(uint32_t mark) { levelAndMarks |= mark; }
  void Unmark(uint32_t mark) { levelAndMarks &= ~mark; }
  // Offset of the first byte after the element's content (its end tag, or its end).
  int ContentEnd() const { return start + length - EndTagLength(); }
};

// A paged array of ElementRecord addressed by index, with the tree operations that keep the
// parent and sibling links right.
class ElementTable {
 public:
  static constexpr int kPageSize = 65536;

  // A page never holds fewer records than this, so that a small document is built without
  // growing its table.
  static constexpr int kSmallestPage = 64;

  ElementTable() = default;
  // The first page may lie in the table itself.
  ElementTable(const ElementTable&) = delete;
  ElementTable& operator=(const ElementTable&) = delete;

  // Most documents fit in the first page, which is reached without the page table.
  ElementRecord& operator[](int index) {
    return index < kPageSize ? firstPage[index] : pages[(index >> 16) - 1][index & 0xFFFF];
  }
  const ElementRecord& operator[](int index) const {
    return index < kPageSize ? firstPage[index] : pages[(index >> 16) - 1][index & 0xFFFF];
  }

  int capacity() const { return recordCapacity; }

  // Discards every record. The first page stays for the records to come, so a document
  // reloaded with a small text allocates nothing.
  void Clear();
  // Makes room for `wanted` records, but never more than one page beyond the current last
  // page; records keep their indices and contents.
  void Reserve(int64_t wanted);

  // The last child of `parent`, 0 if it has none.
  int LastChild(int parent) const {
    const int first = (*this)[parent].firstChild;
    return first ? (*this)[first].previousSibling : 0;
  }
  // Links the unlinked record `node` under `parent`: after `anchor`, or first when `anchor` is 0.
  void LinkAfter(int parent, int anchor, int node) {
    ElementRecord& added = (*this)[node];
    added.parent = parent;
    if (anchor) {
      ElementRecord& before = (*this)[anchor];
      const int after = before.nextSibling;
      added.nextSibling = after;
      added.previousSibling = anchor;
      (*this)[after ? after : (*this)[parent].firstChild].previousSibling = node;
      before.nextSibling = node;
      return;
    }
    const int oldFirst = (*this)[parent].firstChild;
    added.Mark(kFirstChildMark);
    added.nextSibling = oldFirst;
    if (oldFirst) {
      ElementRecord& first = (*this)[oldFirst];
      first.Unmark(kFirstChildMark);
      added.previousSibling = first.previousSibling;
      first.previousSibling = node;
    } else {
      added.previousSibling = node;
    }
    (*this)[parent].firstChild = node;
  }
  // Moves every child of `from` to the end of the child list of `to`; levels are kept.
  void MoveChildren(int from, int to);
  // Accounts for `delta` bytes inserted (or removed) inside element `from`: the elements
  // after the change point start `delta` later and every ancestor grows by `delta`.
  void Shift(int from, int delta) {
    // Building appends at the end of its parent, where nothing follows: the walk over what
    // follows is only taken when something does.
    ElementRecord* node = &(*this)[from];
    bool following = node->firstChild != 0;
    for (int index = from; index != 0;) {
      following |= node->nextSibling != 0;
      index = node->parent;
      node = &(*this)[index];
      node->length += delta;
    }
    if (following) ShiftFollowing(from, delta);
  }

 private:
  // Adds `delta` to the start of every element after the change point inside `from`: its
  // descendants and the following siblings of it and of each of its ancestors, with theirs.
  void ShiftFollowing(int from, int delta);
  // Adds `delta` to the start of `root` and of all its descendants.
  void ShiftStarts(int root, int delta);

  // Makes page `page` hold `newSize` records, the first `oldSize` of them kept.
  void ResizePage(int page, int oldSize, int newSize);

  // The first page lies in the table itself while it is of the smallest size, so that a small
  // document allocates nothing for its records; a larger first page is allocated.
  ElementRecord smallFirstPage[kSmallestPage];
  std::unique_ptr<ElementRecord[]> largeFirstPage;
  ElementRecord* firstPage = nullptr;
  std::vector<std::unique_ptr<ElementRecord[]>> pages;  // the pages after the first
  int recordCapacity = 0;
};

}  // namespace kelvane
