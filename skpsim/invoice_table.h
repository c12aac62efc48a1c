#pragma once

// The invoices issued on the disk, read from invoices.tsv: a header line that names
// columns after the disk fields, then one invoice per line, values tab-separated.

#include <optional>
#include <string>
#include <vector>

#include "disk_fields.h"

namespace kelvane::skpsim {

// The invoices in file order, values in GBK; a field without a column is empty, and so is
// a missing value at the end of a short line. No file means no invoices. Nothing comes
// back when the file cannot be read, names an unknown or repeated column, has a line
// with more values than the header has names, or holds a text without a GBK form.
std::optional<std::vector<DiskInvoice>> LoadInvoices(const std::string& dir);

}  // namespace kelvane::skpsim
