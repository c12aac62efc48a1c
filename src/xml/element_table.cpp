#include "xml/element_table.h"

#include <cstdint>

namespace kelvane {

void ElementTable::Clear() {
  pages_.clear();  // the page table itself keeps its size
  firstPage_ = nullptr;
  capacity_ = 0;
}

void ElementTable::Reserve(int64_t wanted) {
  if (wanted <= capacity_) return;
  const int lastPage = capacity_ == 0 ? -1 : (capacity_ - 1) / kPageSize;
  // One new page at a time keeps a single request from committing memory far ahead of use.
  const int64_t nextPageEnd = static_cast<int64_t>(lastPage + 2) * kPageSize;
  if (wanted > nextPageEnd) wanted = nextPageEnd;
  if (wanted > INT32_MAX) wanted = INT32_MAX;
  const int newCapacity = static_cast<int>(wanted);
  const int newLastPage = (newCapacity - 1) / kPageSize;
  if (static_cast<size_t>(newLastPage) >= pages_.capacity()) pages_.reserve(2 * newLastPage + 4);

  // Only the last page is sized to the capacity; a partial page that stops being the last is
  // first replaced by a full one.
  auto resizePage = [this](int page, int oldSize, int newSize) {
    auto fresh = std::make_unique<ElementRecord[]>(newSize);
    for (int i = 0; i < oldSize; ++i) fresh[i] = pages_[page][i];
    pages_[page] = std::move(fresh);
  };
  const int lastPageSize = capacity_ - lastPage * kPageSize;
  if (newLastPage == lastPage) {
    resizePage(lastPage, lastPageSize, newCapacity - lastPage * kPageSize);
  } else {
    if (lastPage >= 0 && lastPageSize < kPageSize) resizePage(lastPage, lastPageSize, kPageSize);
    pages_.push_back(std::make_unique<ElementRecord[]>(newCapacity - newLastPage * kPageSize));
  }
  firstPage_ = pages_[0].get();
  capacity_ = newCapacity;
}

int ElementTable::LastChild(int parent) const {
  const int first = (*this)[parent].firstChild;
  return first ? (*this)[first].previousSibling : 0;
}

void ElementTable::LinkAfter(int parent, int anchor, int node) {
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

void ElementTable::MoveChildren(int from, int to) {
  const int first = (*this)[from].firstChild;
  if (!first) return;
  const int last = (*this)[first].previousSibling;
  for (int child = first; child; child = (*this)[child].nextSibling) (*this)[child].parent = to;
  (*this)[from].firstChild = 0;
  const int toFirst = (*this)[to].firstChild;
  if (!toFirst) {
    (*this)[to].firstChild = first;
    return;  // the moved chain keeps its first-child mark and its link to its last child
  }
  (*this)[first].Unmark(kFirstChildMark);
  const int toLast = (*this)[toFirst].previousSibling;
  (*this)[toLast].nextSibling = first;
  (*this)[first].previousSibling = toLast;
  (*this)[toFirst].previousSibling = last;
}

void ElementTable::Shift(int from, int delta) {
  for (int child = (*this)[from].firstChild; child; child = (*this)[child].nextSibling) {
    ShiftStarts(child, delta);
  }
  // Climb to the document record: what follows each ancestor moves, each ancestor grows.
  for (int node = from; node != 0;) {
    const ElementRecord& current = (*this)[node];
    for (int sibling = current.nextSibling; sibling; sibling = (*this)[sibling].nextSibling) {
      ShiftStarts(sibling, delta);
    }
    node = current.parent;
    (*this)[node].length += delta;
  }
}

void ElementTable::ShiftStarts(int root, int delta) {
  int node = root;
  for (;;) {
    (*this)[node].start += delta;
    if (const int child = (*this)[node].firstChild) {
      node = child;
      continue;
    }
    while (node != root && (*this)[node].nextSibling == 0) node = (*this)[node].parent;
    if (node == root) return;
    node = (*this)[node].nextSibling;
  }
}

}  // namespace kelvane
