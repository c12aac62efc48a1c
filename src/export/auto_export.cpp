#include "export/auto_export.h"

#include <string>
#include <utility>

#include "export/export_batch.h"
#include "export/export_document.h"
#include "uplog/upload_log.h"

namespace kelvane {

ExportTally ExportPendingInvoices(const InvoiceList& invoices,
                                  const std::function<bool()>& stillAutomatic, const UploadLog& log,
                                  const InvoiceExporter& exporter,
                                  ExportBatch::GroupDone groupDone) {
  LogSession session(log);
  ExportBatch batch(exporter, session, std::move(groupDone), [&] { return !stillAutomatic(); });
  for (const InvoiceRecord& invoice : invoices) {
    // Asked before every invoice, so that leaving automatic mode stops a pass at the next one.
    if (!stillAutomatic()) continue;
    // After one failure the log is not asked again: each further call could wait seconds for
    // a lock, and an invoice whose entry cannot be read may have gone out already.
    if (batch.Stopped()) {
      batch.Add({&invoice, {}});
      continue;
    }
    std::string upTime;
    // FindEntry leaves upSeq alone when the log has no row, and an empty text gives "01".
    std::string upSeq;
    std::string error;
    switch (session.FindEntry(invoice.fpdm, invoice.fphm, invoice.fpstate, upTime, upSeq, &error)) {
      case LogLookup::kHeld:
        ++batch.Tally().skipped;
        continue;
      case LogLookup::kFailed:
        batch.StopForLog(error);
        continue;
      case LogLookup::kNotHeld:
        break;
    }
    batch.Add({&invoice, std::move(upSeq)});
  }
  batch.Flush();
  return std::move(batch.Tally());
}

}  // namespace kelvane
