#include "export/auto_export.h"

#include <string>

#include "export/export_document.h"
#include "uplog/upload_log.h"

namespace kelvane {

ExportTally ExportPendingInvoices(const InvoiceList& invoices,
                                  const std::function<bool()>& stillAutomatic, const UploadLog& log,
                                  const InvoiceExporter& exporter) {
  ExportTally tally;
  for (const InvoiceRecord& invoice : invoices) {
    // Asked before every invoice, so that leaving automatic mode stops a pass at the next one.
    if (!stillAutomatic()) continue;
    // After one failure the log is not asked again: each further call could wait seconds for
    // a lock, and an invoice whose entry cannot be read may have gone out already.
    if (tally.LogUnusable()) {
      ++tally.left;
      continue;
    }
    std::string upTime;
    // FindEntry leaves upSeq alone when the log has no row, and an empty text gives "01".
    std::string upSeq;
    std::string error;
    switch (log.FindEntry(invoice.fpdm, invoice.fphm, invoice.fpstate, upTime, upSeq, &error)) {
      case LogLookup::kHeld:
        ++tally.skipped;
        continue;
      case LogLookup::kFailed:
        tally.CountLeft(error);
        continue;
      case LogLookup::kNotHeld:
        break;
    }
    tally.Count(exporter.ExportInvoice(invoice, upSeq, &error), error);
  }
  return tally;
}

}  // namespace kelvane
