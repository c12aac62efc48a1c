#pragma once

// Decoding of the three texts the tax-disk library hands back: the disk list, the invoice
// kinds of an accepted password, and the invoices of a query. The texts are GBK and made of
// items, each closed by "qorv~"; an item's subfields are separated by "qorv^". Each decoder
// reads its text once, front to back, and takes any bytes without reading past the end.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "taxdisk/invoice_record.h"

namespace kelvane {

inline constexpr std::string_view kItemEnd = "qorv~";
inline constexpr std::string_view kSubfieldSeparator = "qorv^";

enum class DiskListResult {
  kFound,    // the disk number follows "1~"
  kNoDisk,   // no "1~" in the text
  kIllegal,  // the text ends within, or right after, the 12 characters after "1~"
};

// The disk number: the 12 bytes after the first "1~", which the text must go on after.
DiskListResult ReadDiskNumber(std::string_view diskList, std::string* diskNumber);

// The start date listed for the motor-vehicle invoice kind: the second subfield of the first
// item that has exactly four subfields and "5" as its first. Nothing when there is none.
std::optional<std::string> MotorVehicleStartDate(std::string_view kinds);

// Reads a query's invoices in text order: every 40 items form one invoice, in the disk's
// field order; items after the last full group of 40 are ignored.
class InvoiceTextReader {
 public:
  // `text` must outlive the reader.
  explicit InvoiceTextReader(std::string_view text) : rest(text) {}

  // Decodes the next invoice into `record` (as DecodeDiskFields does); false, with `record`
  // untouched, when no full invoice is left.
  bool Next(InvoiceRecord* record);

  // How many full invoices the rest of the text announces by its items, so that a list can
  // be sized once.
  size_t InvoicesLeft() const;

 private:
  std::string_view rest;
  std::array<std::string_view, kDiskItemsPerInvoice> items;
};

// The invoices of a query's answer that the program lists, in text order: blank voided forms
// ("02") are passed over, and so is an invoice (code and number) that the answer names again;
// when `day` (YYYY-MM-DD, as records hold dates) is not empty, only the invoices issued on it,
// or voided on it ("03", "04"), are kept.
InvoiceList ListedInvoices(std::string_view answer, const std::string& day);
// The same, keeping the invoices issued, or voided, on any day from `firstDay` through `lastDay`
// (both YYYY-MM-DD; no day is kept out when `firstDay` is empty).
InvoiceList ListedInvoices(std::string_view answer, const std::string& firstDay,
                           const std::string& lastDay);

}  // namespace kelvane
