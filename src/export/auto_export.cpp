/*
 * Runs an automatic pass's exports through one ExportBatch on one LogSession, counting invoices
 * the log holds as skipped and flushing the last partial group.
 */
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
  // The batch's stop test is the negation, so a group under way also stops before its next file.
  ExportBatch batch(exporter, session, std::move(groupDone), [&] { return !stillAutomatic(); });
  for (const InvoiceRecord& invoice : invoices) {
    // Asked before every invoice, so that leaving automatic mode stops a pass at the next one.
    if (!stillAutomatic()) continue;
    std::string upTime;
    std::string upSeq;
    // The time and sequence are discarded here.
    if (batch.AddUnlessLogged(invoice, false, &upTime, &upSeq) == LogLookup::kHeld) {
      ++batch.Tally().skipped;
    }
  }
  batch.Flush();
  return std::move(batch.Tally());
}

}  // namespace kelvane
