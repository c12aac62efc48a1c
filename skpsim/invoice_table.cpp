/*
 * Loads invoices.tsv whole and maps each header column name to a disk field index. It keeps a view
 * of the remaining lines so that ForEach can parse them one at a time when asked. The view lies
 * within the table's own text.
 */
#include "invoice_table.h"

#include <algorithm>

#include "disk_files.h"
#include "ini_text.h"
#include "platform/code_page.h"

namespace kelvane::skpsim {
namespace {

// Takes the first line (LF or CRLF) off `text`.
std::string_view NextLine(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Takes the first cell of a tab-separated line off `line`.
std::string_view NextCell(std::string_view& line) {
  size_t tab = line.find('\t');
  std::string_view cell = line.substr(0, tab);
  line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
  return cell;
}

// For each column of the header, the disk field it holds; nothing for a bad header.
std::optional<std::vector<size_t>> ColumnFields(std::string_view header) {
  std::vector<size_t> fields;
  std::vector<bool> seen(kDiskFieldCount, false);
  while (true) {
    const bool last = header.find('\t') == std::string_view::npos;
    // Each header cell is trimmed before lookup. The loop ends after the cell with no tab
    // following it. An unknown name (index kDiskFieldCount) or a name seen twice rejects the whole
    // header.
    size_t field = DiskFieldIndex(TrimBlanks(NextCell(header)));
    if (field == kDiskFieldCount || seen[field]) return std::nullopt;
    seen[field] = true;
    fields.push_back(field);
    if (last) return fields;
  }
}

}  // namespace

std::optional<InvoiceTable> InvoiceTable::Load(const std::string& dir) {
  FileText file = ReadWholeFile(JoinPath(dir, kInvoicesFile));
  InvoiceTable table;
  if (file.status == FileText::Status::kMissing) return table;
  if (file.status == FileText::Status::kFailed) return std::nullopt;

  table.text = std::move(file.text);
  std::string_view rest = table.text;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);  // a UTF-8 byte order mark
  std::string_view header;
  while (header.empty() && !rest.empty()) header = NextLine(rest);
  if (header.empty()) return table;

  auto columns = ColumnFields(header);
  if (!columns) return std::nullopt;
  table.columns = std::move(*columns);
  table.body = rest;
  return table;
}

size_t InvoiceTable::LineCount() const {
  // One more than the number of newlines: "a\nb" has one newline and two lines. A body ending in a
  // newline counts one empty line extra, so the result is an upper bound on the number of
  // invoices.
  return static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1;
}

bool InvoiceTable::ForEach(const std::function<void(const DiskInvoice&)>& visit) const {
  DiskInvoice invoice;
  std::string_view rest = body;
  while (!rest.empty()) {
    std::string_view line = NextLine(rest);
    // Blank lines hold no invoice and are skipped without calling visit.
    if (line.empty()) continue;
    // The same invoice object serves every line, so all fields are cleared first; otherwise a
    // short line would keep values from the line before.
    for (std::string& value : invoice) value.clear();
    for (size_t c = 0;; ++c) {
      // Reached only when a line has a cell beyond the header's columns; a short line leaves the
      // loop early through the last-cell check.
      if (c == columns.size()) return false;
      const bool last = line.find('\t') == std::string_view::npos;
      // File text is UTF-8 and callers get GBK. A cell with no GBK form stops the walk at this
      // line.
      auto value = Utf8ToGbk(NextCell(line));
      if (!value) return false;
      invoice[columns[c]] = std::move(*value);
      if (last) break;
    }
    visit(invoice);
  }
  return true;
}

}  // namespace kelvane::skpsim
