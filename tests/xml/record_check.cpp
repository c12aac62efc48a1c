/*
 * Checks an XmlDocument's element records against its text, and turns them into a form that can be
 * compared. CheckRecords starts from record 0, which stands for the whole document, and keeps an
 * explicit stack of parents. For each parent it follows the firstChild and nextSibling links. It
 * checks each child's parent link, its first-child mark and its previousSibling link. It also
 * checks that the child lies inside its parent's content in text order and that its tag bytes sit
 * where the lengths say. A visit counter catches records reached twice and records never reached.
 * Shape walks the same links in document order and collects five numbers per element.
 */
#include "record_check.h"

#include <algorithm>
#include <vector>

namespace kelvane {
namespace {

// Formats the first problem found, such as "record 3: wrong parent".
std::string Problem(int index, const char* what) {
  return "record " + std::to_string(index) + ": " + what;
}

}  // namespace

std::string CheckRecords(const XmlDocument& document) {
  const ElementTable& records = document.elements();
  const std::string& text = document.documentText();
  const int size = static_cast<int>(text.size());
  const int count = document.recordCount();
  // count includes record 0, so a document with no elements still has a count of 1.
  if (count < 1 || records.capacity() < count) return "no document record";
  const ElementRecord& root = records[0];
  // Record 0 has no tags of its own and must cover the whole text: start 0, length equal to the
  // text size.
  if (root.start != 0 || root.length != size || root.tagLengths != 0)
    return Problem(0, "does not span the text");

  int visited = 0;
  std::vector<int> parents{0};  // no recursion: documents may nest deeply
  while (!parents.empty()) {
    const int parent = parents.back();
    parents.pop_back();
    const ElementRecord& p = records[parent];
    // For record 0 the content is the whole text; for an element it runs from after its start tag
    // to ContentEnd.
    const int contentStart = parent == 0 ? 0 : p.start + p.StartTagLength();
    const int contentEnd = parent == 0 ? size : p.ContentEnd();
    const int first = p.firstChild;
    int position = contentStart;
    // previous starts at 0 and is never compared for the first child, whose previousSibling is
    // checked after the loop.
    int previous = 0;
    for (int child = first; child != 0; child = records[child].nextSibling) {
      if (child < 1 || child >= count) return Problem(child, "link out of range");
      // At most count - 1 records besides record 0 can be reached, so reaching count means some
      // record came twice. This also stops a link cycle. With count 3, visits 1 and 2 pass and a
      // third fails.
      if (++visited >= count) return Problem(child, "reached twice");
      const ElementRecord& c = records[child];
      if (c.parent != parent) return Problem(child, "wrong parent");
      if (c.Has(kFirstChildMark) != (child == first))
        return Problem(child, "wrong first-child mark");
      if (child != first && c.previousSibling != previous)
        return Problem(child, "wrong previous sibling");
      // position moves past each sibling, so siblings must not overlap and must come in text
      // order.
      if (c.start < position || c.start + c.length > contentEnd)
        return Problem(child, "outside its place");
      // The shortest start tag, such as "<a>", is 3 bytes.
      if (c.StartTagLength() < 3 || c.length < c.StartTagLength() + c.EndTagLength()) {
        return Problem(child, "wrong tag lengths");
      }
      if (text[c.start] != '<' || text[c.start + c.StartTagLength() - 1] != '>') {
        return Problem(child, "start tag not at its place");
      }
      // An end tag length of 0 means the element is only its start tag. Otherwise the end tag must
      // begin with "</" at ContentEnd, and the element must end in '>'.
      if (c.EndTagLength() == 0
              ? c.length != c.StartTagLength()
              : text.compare(c.ContentEnd(), 2, "</") != 0 || text[c.start + c.length - 1] != '>') {
        return Problem(child, "end tag not at its place");
      }
      position = c.start + c.length;
      previous = child;
      parents.push_back(child);
    }
    // The first child's previousSibling points back to the last child. With children 2 and 3,
    // record 2 must link to 3; an only child links to itself.
    if (first != 0 && records[first].previousSibling != previous)
      return Problem(first, "not linked to the last child");
  }
  // Counts the records that no link reached.
  if (visited != count - 1)
    return "records not reachable from the document: " + std::to_string(count - 1 - visited);
  return std::string();
}

std::vector<std::array<int, 5>> Shape(const XmlDocument& document) {
  const ElementTable& records = document.elements();
  std::vector<std::array<int, 5>> shape;
  std::vector<int> pending;
  // Children are pushed last first, so they come off in document order.
  auto pushChildren = [&](int parent) {
    const size_t mark = pending.size();
    for (int child = records[parent].firstChild; child != 0; child = records[child].nextSibling)
      pending.push_back(child);
    // Reversing the children just pushed makes the stack pop them in document order, which gives a
    // preorder walk.
    std::reverse(pending.begin() + static_cast<long>(mark), pending.end());
  };
  pushChildren(0);
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    const ElementRecord& r = records[index];
    shape.push_back({r.start, r.length, r.StartTagLength(), r.EndTagLength(), r.Level()});
    pushChildren(index);
  }
  return shape;
}

}  // namespace kelvane
