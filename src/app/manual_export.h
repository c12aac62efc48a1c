#pragma once

// The manual export command: exports the listed invoices that are not exported yet (or all of
// them, as repeats), marks them exported in the listing and closes the batch with a message. It
// comes in steps, so that the export itself can run away from the user-interface thread: the
// listing is read and marked only on that thread, before and after each group.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/outcome.h"
#include "export/export_document.h"
#include "platform/local_time.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

class InvoiceListing;
class MessagePort;
class UploadLog;

// What a press of the export button is to do, read from the listing.
struct ManualExportPlan {
  std::vector<const InvoiceRecord*> invoices;  // the invoices to export, in list order
  std::vector<int> rows;                       // the listing entry of each of them
  bool allowRepeat = false;                    // rows exported already go again
  ExportTally tally;                           // the rows passed over, and those left undone
  std::string batchTime;                       // shown in the rows exported
};

// A listing entry to mark exported, with the time and sequence it is to show.
struct RowUpdate {
  int row = 0;
  std::string time;
  std::string sequence;
};

// How a running batch is told of its progress and asked whether to go on; either may be empty.
struct BatchControl {
  // After each group: how many of the invoices to export have been dealt with (written,
  // failed, or found exported by another export meanwhile: what the closing message counts),
  // of how many.
  std::function<void(int done, int total)> progress;
  // Asked before each invoice; true ends the batch there, once the files written are recorded.
  std::function<bool()> cancelled;
};

// Reads the listing (user-interface thread): the clerk asks for every invoice not exported (with
// `allowRepeat`, those exported too). An invoice whose state is unknown is not exported, as it
// may have gone out already, nor is anything after it. Nothing when the listing is empty: the
// command then ends silently. The batch time is taken once from `clock`.
std::optional<ManualExportPlan> PlanManualExport(const InvoiceListing& listing, bool allowRepeat,
                                                 const Clock& clock);

// Exports the plan's invoices in groups on one connection to `log`, touching no port, so any
// thread may run it; call it while this program directory's exports take turns (the export
// lock is held). What the list showed may be old by now: each invoice's state and sequence
// come from the log as it is when its group's turn comes. An invoice the log holds in its
// state is passed over and its row shows that export (unless repeats are allowed); any other
// is exported with the sequence after the one the log holds for it ("01" when none). After
// each group `rowsDone` receives the entries to mark, then `control.progress` is told. Nothing
// is tried after the upload log has failed, or after `control.cancelled` said so (after the
// invoice under way); what was done stays done. Returns the count.
ExportTally RunManualExport(const ManualExportPlan& plan, const InvoiceExporter& exporter,
                            const UploadLog& log, const BatchControl& control,
                            const std::function<void(std::vector<RowUpdate>)>& rowsDone);

// Marks listing entries exported (user-interface thread), which their rows then show.
void MarkExportedRows(InvoiceListing& listing, std::span<const RowUpdate> rows);

// The batch's outcome with the message that closes it, captioned "提示". Its headline says
// how it ended: "导出完毕" only when every invoice asked for was exported (or found exported),
// "导出已取消", "导出未全部完成" when some failed, "导出失败" when none was written; then how
// many invoices were exported and where, how many were found exported by another export, how
// many files could not be written and why, what the log's failure left undone and what the
// cancel did. A warning when nothing was exported. A batch that found nothing to do names on a
// second line what the list came from, `queried` (GBK: the range of the query, see
// InvoiceSelection::RangeText), unless it is empty. Fails with kUploadLogUnusable once the log
// failed, else with kExportCancelled when cancelled, else with kFileNotWritten when a file
// was not written.
Outcome CloseManualExport(ExportTally tally, const std::string& outputDir,
                          const std::string& queried = {});

// All steps on the calling thread, the user-interface thread: the export button. The message
// is shown through `messages`, and the outcome carries it; `queried` as CloseManualExport.
Outcome ExportListed(InvoiceListing& listing, bool allowRepeat, const InvoiceExporter& exporter,
                     const UploadLog& log, MessagePort& messages, const Clock& clock = LocalNow,
                     const BatchControl& control = {}, const std::string& queried = {});

}  // namespace kelvane
