#include "export/export_batch.h"

#include <utility>

#include "taxdisk/invoice_record.h"

namespace kelvane {

ExportBatch::ExportBatch(const InvoiceExporter& invoiceExporter, LogSession& logSession,
                         GroupDone done, std::function<bool()> stop)
    : exporter(invoiceExporter),
      log(logSession),
      groupDone(std::move(done)),
      stopRequested(std::move(stop)) {
  queued.reserve(kExportGroupSize);
  // What a killed export wrote and never recorded is recorded before anything new is
  // written, so no more than one group's files ever stand in the folder without their rows.
  std::string error;
  if (!exporter.SettlePendingExports(log, &error)) StopForLog(error);
}

void ExportBatch::Add(ExportItem item) {
  if (Stopped()) {
    CountNotTried();
    return;
  }
  queued.push_back(std::move(item));
  if (queued.size() >= kExportGroupSize) Flush();
}

LogLookup ExportBatch::AddUnlessLogged(const InvoiceRecord& invoice, bool repeat,
                                       std::string* upTime, std::string* upSeq) {
  // After one failure the log is not asked again: each further call could wait seconds for a
  // lock. A record that cannot be an invoice is not asked about, so it cannot blame the log.
  if (Stopped() || InvoiceDefect(invoice)) {
    Add({&invoice, {}});
    return LogLookup::kNotHeld;
  }
  std::string error;
  const LogLookup lookup =
      log.FindEntry(invoice.fpdm, invoice.fphm, invoice.fpstate, *upTime, *upSeq, &error);
  switch (lookup) {
    case LogLookup::kHeld:
      if (!repeat) return lookup;
      break;
    case LogLookup::kFailed:
      StopForLog(error);
      return lookup;
    case LogLookup::kNotHeld:
      break;
  }
  // FindEntry leaves upSeq alone when the log has no row, and an empty text gives "01".
  Add({&invoice, *upSeq});
  return LogLookup::kNotHeld;
}

void ExportBatch::Flush() {
  if (queued.empty()) return;
  GroupResult group = exporter.ExportGroup(queued, log, stopRequested);
  for (size_t i = 0; i < group.items.size(); ++i) {
    const ItemResult& result = group.items[i];
    tally.Count(result.result, result.error);
    const bool written =
        result.result == ExportResult::kExported || result.result == ExportResult::kNotRecorded;
    if (written && !result.alteredElements.empty()) {
      const InvoiceRecord& record = *queued[i].record;
      tally.altered.push_back({record.fpdm, record.fphm, result.alteredElements});
    }
  }
  if (group.directoryError) directoryError = group.directoryError;
  if (groupDone) groupDone(queued, group.items);
  queued.clear();
}

void ExportBatch::StopForLog(const std::string& error) {
  tally.CountLeft(error);
  tally.left += static_cast<int>(queued.size());
  queued.clear();
}

void ExportBatch::CountNotTried() {
  if (tally.LogUnusable()) {
    ++tally.left;
  } else {
    tally.Count(ExportResult::kFileNotWritten, *directoryError);
  }
}

}  // namespace kelvane
