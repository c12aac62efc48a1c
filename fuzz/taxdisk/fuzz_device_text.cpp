// Feeds any bytes to the decoders of the device library's three texts and checks what they
// promise: no read outside the text, a 12-byte disk number, one invoice per full group of 40
// items, records that keep the decoder's fixed fields, and an export document of each record
// that is whole GBK text without control bytes, whatever the fields hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/export_document.h"
#include "taxdisk/device_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

size_t CountItems(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find(kelvane::kItemEnd); at != std::string_view::npos;
       at = text.find(kelvane::kItemEnd, at + kelvane::kItemEnd.size())) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the end is caught.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view text(bytes);

  std::string diskNumber;
  if (kelvane::ReadDiskNumber(text, &diskNumber) == kelvane::DiskListResult::kFound) {
    Check(diskNumber.size() == 12);
    Check(text.find(diskNumber) != std::string_view::npos);
  }

  if (std::optional<std::string> date = kelvane::MotorVehicleStartDate(text)) {
    Check(text.find(*date) != std::string_view::npos);
  }

  kelvane::InvoiceTextReader reader(text);
  kelvane::InvoiceRecord record;
  size_t invoices = 0;
  while (reader.Next(&record)) {
    ++invoices;
    Check(record.kplx == "1" && record.dkbz == "1" && record.lgrq.empty());
    Check(record.dkdw_mc == record.xhdwmc && record.dkdw_dm == record.nsrsbh);
    const std::string document = kelvane::BuildExportDocument(record);
    Check(kelvane::WellFormedText(document) == document);
  }
  Check(invoices == CountItems(text) / kelvane::kDiskItemsPerInvoice);
  return 0;
}
