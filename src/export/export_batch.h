#pragma once

// A batch of exports run group by group on one upload-log session, as the manual export and
// the automatic pass run them, with the count of what became of each invoice.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "export/export_document.h"
#include "export/export_tally.h"
#include "uplog/upload_log.h"

namespace kelvane {

class ExportBatch {
 public:
  // Told of each group once it is done, with its invoices and what became of them.
  using GroupDone =
      std::function<void(std::span<const ExportItem> items, std::span<const ItemResult> results)>;

  // The exporter and the session must outlive the batch. The exports that an ended batch
  // left pending are settled first (InvoiceExporter::SettlePendingExports); when the log
  // fails there, the batch is stopped before it starts. `stopRequested`, when given, is asked
  // before each file but the first of a group: once it says so, the group's other invoices
  // count as cancelled, and what was written is recorded.
  ExportBatch(const InvoiceExporter& exporter, LogSession& log, GroupDone groupDone = nullptr,
              std::function<bool()> stopRequested = nullptr);

  // Queues `item` (whose record must outlive the batch) and exports the group once it holds
  // kExportGroupSize invoices. Once the batch has stopped the item is not exported: it counts
  // as left undone when the upload log failed, as not written when the directory did.
  void Add(ExportItem item);
  // Queues `invoice` unless the log holds it in its current state (and `repeat` is false).
  // The log is asked now, so what another export did meanwhile counts, and the export takes
  // the sequence after the logged one ("01" when none). kNotHeld: queued; kHeld: passed over,
  // with the logged export's time and sequence in `upTime` and `upSeq`; kFailed: the log
  // failed, the batch stops and the invoice counts as left undone. A record that cannot be an
  // invoice, and any invoice once the batch has stopped, is queued without asking the log: it
  // then fails with its own reason, or counts as not done.
  LogLookup AddUnlessLogged(const InvoiceRecord& invoice, bool repeat, std::string* upTime,
                            std::string* upSeq);
  // Exports the invoices queued, if any.
  void Flush();
  // The upload log failed outside the batch (a lookup): the invoices queued and those added
  // later are left undone, with this reason.
  void StopForLog(const std::string& error);

  // True once the upload log or the output directory has failed: an export that cannot be
  // recorded would be written again by the next batch, and files whose names are not durable
  // must not pile up beyond a group.
  bool Stopped() const { return tally.LogUnusable() || directoryError; }
  ExportTally& Tally() { return tally; }

 private:
  void CountNotTried();

  const InvoiceExporter& exporter;
  LogSession& log;
  GroupDone groupDone;
  std::function<bool()> stopRequested;
  std::vector<ExportItem> queued;
  ExportTally tally;
  std::optional<std::string> directoryError;
};

}  // namespace kelvane
