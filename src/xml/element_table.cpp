#include "xml/element_table.h"

#include <algorithm>
#include <cstdint>

namespace kelvane {

void ElementTable::Clear() {
  pages.clear();  // the page table itself keeps its size
  recordCapacity = firstPage ? std::min(recordCapacity, kPageSize) : 0;
}

void ElementTable::Reserve(int64_t wanted) {
  if (wanted <= recordCapacity) return;
  const int lastPage = recordCapacity == 0 ? -1 : (recordCapacity - 1) / kPageSize;
  // One new page at a time keeps a single request from committing memory far ahead of use.
  const int64_t nextPageEnd = static_cast<int64_t>(lastPage + 2) * kPageSize;
  if (wanted > nextPageEnd) wanted = nextPageEnd;
  if (wanted > INT32_MAX) wanted = INT32_MAX;
  const int newLastPage = static_cast<int>((wanted - 1) / kPageSize);
  const int newLastPageSize =
      std::max(static_cast<int>(wanted - int64_t{newLastPage} * kPageSize), kSmallestPage);
  if (newLastPage > 0 && static_cast<size_t>(newLastPage) > pages.capacity()) {
    pages.reserve(2 * newLastPage + 4);
  }

  // Only the last page is sized to the capacity; a partial page that stops being the last is
  // first replaced by a full one.
  const int lastPageSize = recordCapacity - lastPage * kPageSize;
  if (newLastPage == lastPage) {
    ResizePage(lastPage, lastPageSize, newLastPageSize);
  } else {
    if (lastPage >= 0 && lastPageSize < kPageSize) ResizePage(lastPage, lastPageSize, kPageSize);
    ResizePage(newLastPage, 0, newLastPageSize);
  }
  recordCapacity = newLastPage * kPageSize + newLastPageSize;
}

void ElementTable::ResizePage(int page, int oldSize, int newSize) {
  if (page == 0 && newSize <= kSmallestPage) {
    // Only a first page not yet made is this small.
    firstPage = smallFirstPage;
    return;
  }
  auto fresh = std::make_unique<ElementRecord[]>(newSize);
  if (oldSize > 0) {
    std::copy_n(page == 0 ? firstPage : pages[page - 1].get(), oldSize, fresh.get());
  }
  if (page == 0) {
    largeFirstPage = std::move(fresh);
    firstPage = largeFirstPage.get();
  } else if (static_cast<size_t>(page) <= pages.size()) {
    pages[page - 1] = std::move(fresh);
  } else {
    pages.push_back(std::move(fresh));
  }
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

void ElementTable::ShiftFollowing(int from, int delta) {
  for (int child = (*this)[from].firstChild; child; child = (*this)[child].nextSibling) {
    ShiftStarts(child, delta);
  }
  for (int node = from; node != 0; node = (*this)[node].parent) {
    for (int sibling = (*this)[node].nextSibling; sibling; sibling = (*this)[sibling].nextSibling) {
      ShiftStarts(sibling, delta);
    }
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
