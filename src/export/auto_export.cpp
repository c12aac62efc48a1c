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
    std::string upTime;
    // FindEntry leaves upSeq alone when the log has no row, and an empty text gives "01".
    std::string upSeq;
    if (log.FindEntry(invoice.fpdm, invoice.fphm, invoice.fpstate, upTime, upSeq)) {
      ++tally.skipped;
      continue;
    }
    std::string error;
    if (exporter.ExportInvoice(invoice, upSeq, &error)) {
      ++tally.exported;
    } else {
      tally.CountFailure(error);
    }
  }
  return tally;
}

}  // namespace kelvane
