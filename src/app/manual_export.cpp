/*
 * Runs the export button's batch in three steps. PlanManualExport picks the listed invoices to
 * write and counts those passed over. RunManualExport feeds them on one log session to an
 * ExportBatch in groups of kExportGroupSize; after each group it hands back the rows exported or
 * found exported and reports progress. CloseManualExport turns the tally into a failure kind and
 * the closing message. ExportListed chains the three steps, marking rows as each group ends.
 */
#include "app/manual_export.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/invoice_listing.h"
#include "app/ports.h"
#include "export/altered_fields.h"
#include "export/export_batch.h"
#include "platform/code_page.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// The first line of the closing message: how the batch ended.
std::string Headline(const ExportTally& tally) {
  // A cancellation decides the headline even when other invoices failed.
  if (tally.cancelled > 0) return Gbk("导出已取消");
  const int notDone = tally.failed + tally.unrecorded + tally.left;
  if (notDone == 0) return Gbk("导出完毕");
  return Gbk(tally.exported == 0 ? "导出失败，没有导出任何发票" : "导出未全部完成");
}

// The message that closes a batch that was to write something.
MessageBoxText ClosingMessage(const ExportTally& tally, const std::string& outputDir,
                              const std::string& queried) {
  // Nothing written, failed, left or cancelled: every invoice was skipped or found exported, so
  // the message only says there was nothing to do.
  if (tally.exported + tally.failed + tally.unrecorded + tally.left + tally.cancelled == 0) {
    std::string text = Gbk(tally.foundExported > 0 ? "所有发票都已由另一个导出写出，无须重复导出"
                                                   : "所有发票之前都已经进行过导出，无须重复导出");
    // So that nobody takes an old range, still in the form, for today's.
    if (!queried.empty()) text += Gbk("\n（查询范围：") + queried + Gbk("）");
    return {std::move(text), Gbk("提示")};
  }
  const std::string dir = Utf8ToGbk(outputDir).value_or(outputDir);
  std::string text = Headline(tally) + Gbk("\n已导出") + std::to_string(tally.exported) +
                     Gbk("张发票，文件在 ") + dir;
  if (tally.foundExported > 0) {
    text += Gbk("\n有") + std::to_string(tally.foundExported) +
            Gbk("张发票在此期间已由另一个导出写出，没有重复导出");
  }
  if (tally.failed > 0) {
    text += Gbk("\n有") + std::to_string(tally.failed) + Gbk("张发票未能导出：") + tally.firstError;
  }
  if (tally.unrecorded > 0) {
    text += Gbk("\n有") + std::to_string(tally.unrecorded) +
            Gbk("张发票的文件已写入，但未能记入上传日志，下次导出时补记：") + tally.logError;
  }
  if (tally.left > 0) {
    text += Gbk("\n上传日志无法使用，另有") + std::to_string(tally.left) + Gbk("张发票未导出");
    // The log's reason is added here only when the unrecorded line has not already given it.
    if (tally.unrecorded == 0) text += Gbk("：") + tally.logError;
  }
  if (tally.cancelled > 0) {
    text += Gbk("\n因取消，另有") + std::to_string(tally.cancelled) + Gbk("张发票未导出");
  }
  if (!tally.altered.empty()) text += "\n" + AlteredFieldsText(tally.altered);
  // The third field is set only when no invoice at all was exported.
  return {std::move(text), Gbk("提示"), tally.exported == 0};
}

}  // namespace

std::optional<ManualExportPlan> PlanManualExport(const InvoiceListing& listing, bool allowRepeat,
                                                 const Clock& clock) {
  using Mark = ListedState::Mark;
  // An empty listing gives no plan; ExportListed then returns a default outcome and shows nothing.
  if (listing.Size() == 0) return std::nullopt;
  ManualExportPlan plan;
  plan.allowRepeat = allowRepeat;
  plan.batchTime = TimeStampText(clock());
  ExportTally& tally = plan.tally;
  for (size_t entry = 0; entry < listing.Size(); ++entry) {
    const Mark mark = listing.State(entry).mark;
    // Already exported entries are skipped unless repeating is allowed.
    if (mark == Mark::kExported && !allowRepeat) {
      ++tally.skipped;
      continue;
    }
    // Once the log counts as unusable, each later entry is only counted as left.
    if (tally.LogUnusable()) {
      ++tally.left;
      continue;
    }
    // An entry whose state could not be read is not exported; it is counted as left with this
    // reason.
    if (mark == Mark::kUnknown) {
      tally.CountLeft(Gbk("上传日志无法读取，导出状态未知"));
      continue;
    }
    // The plan points into the listing's current invoice list, which must stay alive and unchanged
    // until the run ends.
    plan.invoices.push_back(&listing.Invoices()[entry]);
    plan.rows.push_back(static_cast<int>(entry));
  }
  return plan;
}

ExportTally RunManualExport(const ManualExportPlan& plan, const InvoiceExporter& exporter,
                            const UploadLog& log, const BatchControl& control,
                            const std::function<void(std::vector<RowUpdate>)>& rowsDone) {
  const int total = static_cast<int>(plan.invoices.size());
  LogSession session(log);
  // A control without a cancelled callback is never cancelled.
  const std::function<bool()> cancelled = [&control] {
    return control.cancelled && control.cancelled();
  };
  // The rows of the invoices handed to the batch, in the order handed; and the rows to mark
  // once the group under way is done.
  std::vector<int> queuedRows;
  size_t reported = 0;
  std::vector<RowUpdate> updates;
  ExportBatch batch(
      exporter, session,
      [&](std::span<const ExportItem> items, std::span<const ItemResult> results) {
        for (size_t i = 0; i < results.size(); ++i) {
          if (results[i].result != ExportResult::kExported) continue;
          updates.push_back({queuedRows[reported + i], plan.batchTime, results[i].newSequence});
        }
        reported += items.size();
      },
      cancelled);
  // Progress starts at 0 of total only when there is something to export.
  if (control.progress && total > 0) control.progress(0, total);
  for (int next = 0; next < total; next += static_cast<int>(kExportGroupSize)) {
    // Cancellation is checked only between groups, and everything from next on counts as cancelled
    // unless the batch already stopped. Example: total 25 with groups of 10, cancelled after the
    // first group: 15 cancelled.
    if (cancelled() && !batch.Stopped()) {
      batch.Tally().cancelled += total - next;
      break;
    }
    const int end = std::min(total, next + static_cast<int>(kExportGroupSize));
    for (int i = next; i < end; ++i) {
      const InvoiceRecord& invoice = *plan.invoices[static_cast<size_t>(i)];
      const int row = plan.rows[static_cast<size_t>(i)];
      std::string upTime;
      std::string upSeq;
      // In place before the invoice is queued: queuing it may export the group at once.
      queuedRows.push_back(row);
      const LogLookup lookup = batch.AddUnlessLogged(invoice, plan.allowRepeat, &upTime, &upSeq);
      // Not held: the invoice stays queued in the batch and its row stays in queuedRows.
      if (lookup == LogLookup::kNotHeld) continue;
      // Held or failed lookups were not queued, so their row comes off again to keep queuedRows
      // aligned with the batch.
      queuedRows.pop_back();
      // An invoice another export already logged is shown with the log's time and sequence.
      if (lookup == LogLookup::kHeld) {
        ++batch.Tally().foundExported;
        updates.push_back({row, std::move(upTime), std::move(upSeq)});
      }
    }
    // Exports whatever is still queued, so every row of this group is reported before the updates
    // go out.
    batch.Flush();
    // exchange hands over the collected updates and leaves the vector empty for the next group.
    if (rowsDone && !updates.empty()) rowsDone(std::exchange(updates, {}));
    if (control.progress) control.progress(batch.Tally().Handled(), total);
  }
  // With what the plan passed over and left undone.
  ExportTally tally = std::move(batch.Tally());
  // The batch never saw the plan's skipped and left entries; the plan's log error is used only
  // when the batch had none.
  tally.skipped += plan.tally.skipped;
  tally.left += plan.tally.left;
  if (tally.logError.empty()) tally.logError = plan.tally.logError;
  return tally;
}

void MarkExportedRows(InvoiceListing& listing, std::span<const RowUpdate> rows) {
  for (const RowUpdate& update : rows) {
    listing.MarkExported(static_cast<size_t>(update.row), update.time, update.sequence);
  }
}

Outcome CloseManualExport(ExportTally tally, const std::string& outputDir,
                          const std::string& queried) {
  Outcome outcome;
  // Failure kinds rank unusable log, then cancellation, then failed writes; unrecorded invoices
  // alone give no failure kind.
  if (tally.LogUnusable()) {
    outcome.failure = Failure::kUploadLogUnusable;
  } else if (tally.cancelled > 0) {
    outcome.failure = Failure::kExportCancelled;
  } else if (tally.failed > 0) {
    outcome.failure = Failure::kFileNotWritten;
  }
  outcome.message = ClosingMessage(tally, outputDir, queried);
  outcome.tally = std::move(tally);
  return outcome;
}

Outcome ExportListed(InvoiceListing& listing, bool allowRepeat, const InvoiceExporter& exporter,
                     const UploadLog& log, MessagePort& messages, const Clock& clock,
                     const BatchControl& control, const std::string& queried) {
  std::optional<ManualExportPlan> plan = PlanManualExport(listing, allowRepeat, clock);
  if (!plan) return {};
  ExportTally tally =
      RunManualExport(*plan, exporter, log, control,
                      [&](std::vector<RowUpdate> rows) { MarkExportedRows(listing, rows); });
  Outcome outcome = CloseManualExport(std::move(tally), exporter.OutputDir(), queried);
  messages.Show(outcome.message);
  return outcome;
}

}  // namespace kelvane
