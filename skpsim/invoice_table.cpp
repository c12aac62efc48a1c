#include "invoice_table.h"

#include <string_view>

#include "disk_files.h"
#include "ini_text.h"
#include "platform/code_page.h"

namespace kelvane::skpsim {
namespace {

// Cuts the text into lines (LF or CRLF), dropping the empty ones.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string_view> Cells(std::string_view line) {
  std::vector<std::string_view> cells;
  while (true) {
    size_t tab = line.find('\t');
    cells.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return cells;
    line.remove_prefix(tab + 1);
  }
}

// For each column of the header, the disk field it holds; nothing for a bad header.
std::optional<std::vector<size_t>> ColumnFields(std::string_view header) {
  std::vector<size_t> fields;
  std::vector<bool> seen(kDiskFieldCount, false);
  for (std::string_view name : Cells(header)) {
    size_t field = DiskFieldIndex(TrimBlanks(name));
    if (field == kDiskFieldCount || seen[field]) return std::nullopt;
    seen[field] = true;
    fields.push_back(field);
  }
  return fields;
}

}  // namespace

std::optional<std::vector<DiskInvoice>> LoadInvoices(const std::string& dir) {
  FileText file = ReadWholeFile(JoinPath(dir, kInvoicesFile));
  if (file.status == FileText::Status::kMissing) return std::vector<DiskInvoice>();
  if (file.status == FileText::Status::kFailed) return std::nullopt;

  std::string_view text = file.text;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  std::vector<std::string_view> lines = Lines(text);
  std::vector<DiskInvoice> invoices;
  if (lines.empty()) return invoices;

  auto columns = ColumnFields(lines.front());
  if (!columns) return std::nullopt;
  invoices.reserve(lines.size() - 1);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string_view> cells = Cells(lines[i]);
    if (cells.size() > columns->size()) return std::nullopt;
    DiskInvoice& invoice = invoices.emplace_back();
    for (size_t c = 0; c < cells.size(); ++c) {
      auto value = Utf8ToGbk(cells[c]);
      if (!value) return std::nullopt;
      invoice[(*columns)[c]] = std::move(*value);
    }
  }
  return invoices;
}

}  // namespace kelvane::skpsim
