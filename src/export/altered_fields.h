#pragma once

// The fields of an export file that could not keep the device's bytes (bytes that are no GBK
// character, control bytes), and how the clerk is told of them: the invoice went out, but a
// name or a number in it may now differ from the invoice on the disk.

#include <span>
#include <string>
#include <vector>

namespace kelvane {

// One invoice whose file was written with altered fields.
struct AlteredInvoice {
  std::string fpdm;
  std::string fphm;
  std::vector<int> elements;  // the altered field elements' places (0 to 43), in file order
};

// The field element at `pos` (0 to 43) as a clerk knows it, GBK: its name on the invoice with
// the element's name after it, "购货单位（ghdw）", or the element's name alone where the
// invoice has no name for it.
std::string ExportElementTitle(int pos);

// One line (GBK) that names the invoices of `altered`, by code and number, and their altered
// fields, and asks the clerk to check them; the first few invoices are named, the rest
// counted. Empty when `altered` is.
std::string AlteredFieldsText(std::span<const AlteredInvoice> altered);

}  // namespace kelvane
