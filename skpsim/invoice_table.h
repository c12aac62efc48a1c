#pragma once

// The invoices issued on the disk, read from invoices.tsv: a header line that names
// columns after the disk fields, then one invoice per line, values tab-separated.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk_fields.h"

namespace kelvane::skpsim {

class InvoiceTable {
 public:
  // The disk's invoices.tsv, read whole; no file means no invoices. Nothing when the file
  // cannot be read or its header names an unknown or repeated column.
  static std::optional<InvoiceTable> Load(const std::string& dir);

  // The size of the file's text: the values of all invoices together take no more bytes.
  size_t TextSize() const { return text.size(); }
  // The number of lines, which bounds the number of invoices.
  size_t LineCount() const;

  // Calls `visit` with each invoice in file order, values in GBK; a field without a column
  // is empty, and so is a missing value at the end of a short line. The invoice passed is
  // valid only during the call. False at a line with more values than the header has names,
  // or with a text that has no GBK form; `visit` has seen the invoices before it. One
  // invoice is held at a time, so that a disk of many thousands costs little more than its
  // file.
  bool ForEach(const std::function<void(const DiskInvoice&)>& visit) const;

 private:
  std::string text;
  std::string_view body;  // the lines after the header, within `text`
  std::vector<size_t> columns;
};

}  // namespace kelvane::skpsim
