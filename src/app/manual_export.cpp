#include "app/manual_export.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/ports.h"
#include "export/export_batch.h"
#include "platform/code_page.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// The message that closes a batch that was to write something.
MessageBoxText ClosingMessage(const ExportTally& tally, const std::string& outputDir) {
  if (tally.exported + tally.failed + tally.unrecorded + tally.left + tally.cancelled == 0) {
    return {Gbk("所有发票之前都已经进行过导出，无须重复导出"), Gbk("提示")};
  }
  std::string text = Gbk(tally.cancelled > 0 ? "导出已取消" : "导出完毕") + Gbk("\n已导出") +
                     std::to_string(tally.exported) + Gbk("张发票，文件在 ") +
                     Utf8ToGbk(outputDir).value_or(outputDir);
  if (tally.failed > 0) {
    text += Gbk("\n有") + std::to_string(tally.failed) + Gbk("张发票未能写入：") + tally.firstError;
  }
  if (tally.unrecorded > 0) {
    text += Gbk("\n有") + std::to_string(tally.unrecorded) +
            Gbk("张发票的文件已写入，但未能记入上传日志：") + tally.logError;
  }
  if (tally.left > 0) {
    text += Gbk("\n上传日志无法使用，另有") + std::to_string(tally.left) + Gbk("张发票未导出");
    if (tally.unrecorded == 0) text += Gbk("：") + tally.logError;
  }
  if (tally.cancelled > 0) {
    text += Gbk("\n因取消，另有") + std::to_string(tally.cancelled) + Gbk("张发票未导出");
  }
  return {std::move(text), Gbk("提示"), tally.exported == 0};
}

}  // namespace

std::string ExportedText() { return Gbk("已导出"); }
std::string NotExportedText() { return Gbk("未导出"); }
std::string UnknownStateText() { return Gbk("未知"); }

std::optional<ManualExportPlan> PlanManualExport(const InvoiceListView& view,
                                                 const InvoiceList& invoices, bool allowRepeat,
                                                 const Clock& clock) {
  const int rowCount = view.RowCount();
  if (rowCount == 0 || static_cast<size_t>(rowCount) != invoices.size()) return std::nullopt;
  static const std::string exported = ExportedText();
  static const std::string notExported = NotExportedText();
  ManualExportPlan plan;
  plan.batchTime = TimeStampText(clock());
  ExportTally& tally = plan.tally;
  for (int row = 0; row < rowCount; ++row) {
    const std::string state = view.CellText(row, kExportedColumn);
    const bool wasExported = state == exported;
    if (wasExported && !allowRepeat) {
      ++tally.skipped;
      continue;
    }
    if (tally.LogUnusable()) {
      ++tally.left;
      continue;
    }
    if (!wasExported && state != notExported) {
      tally.CountLeft(Gbk("上传日志无法读取，导出状态未知"));
      continue;
    }
    plan.items.push_back({&invoices[static_cast<size_t>(row)],
                          wasExported ? view.CellText(row, kExportSequenceColumn) : "0"});
    plan.rows.push_back(row);
  }
  return plan;
}

ExportTally RunManualExport(const ManualExportPlan& plan, const InvoiceExporter& exporter,
                            const UploadLog& log, const BatchControl& control,
                            const std::function<void(std::vector<RowUpdate>)>& rowsDone) {
  const int total = static_cast<int>(plan.items.size());
  int done = 0;
  LogSession session(log);
  const std::function<bool()> cancelled = [&control] {
    return control.cancelled && control.cancelled();
  };
  ExportBatch batch(
      exporter, session,
      [&](std::span<const ExportItem> items, std::span<const ItemResult> results) {
        std::vector<RowUpdate> updates;
        for (size_t i = 0; i < results.size(); ++i) {
          if (results[i].result != ExportResult::kExported) continue;
          updates.push_back({plan.rows[static_cast<size_t>(done) + i], results[i].newSequence});
        }
        done += static_cast<int>(items.size());
        if (rowsDone && !updates.empty()) rowsDone(std::move(updates));
        if (control.progress) control.progress(done, total);
      },
      cancelled);
  if (control.progress && total > 0) control.progress(0, total);
  for (int next = 0; next < total; next += static_cast<int>(kExportGroupSize)) {
    if (cancelled() && !batch.Stopped()) {
      batch.Tally().cancelled += total - next;
      break;
    }
    const int end = std::min(total, next + static_cast<int>(kExportGroupSize));
    for (int i = next; i < end; ++i) batch.Add(plan.items[static_cast<size_t>(i)]);
    batch.Flush();
  }
  // With what the plan passed over and left undone.
  ExportTally tally = std::move(batch.Tally());
  tally.skipped += plan.tally.skipped;
  tally.left += plan.tally.left;
  if (tally.logError.empty()) tally.logError = plan.tally.logError;
  return tally;
}

void MarkExportedRows(InvoiceListView& view, std::span<const RowUpdate> rows,
                      const std::string& batchTime) {
  static const std::string exported = ExportedText();
  for (const RowUpdate& update : rows) {
    view.SetCellText(update.row, kExportedColumn, exported);
    view.SetCellText(update.row, kExportTimeColumn, batchTime);
    view.SetCellText(update.row, kExportSequenceColumn, update.newSequence);
  }
}

Outcome CloseManualExport(ExportTally tally, const std::string& outputDir) {
  Outcome outcome;
  if (tally.LogUnusable()) {
    outcome.failure = Failure::kUploadLogUnusable;
  } else if (tally.cancelled > 0) {
    outcome.failure = Failure::kExportCancelled;
  } else if (tally.failed > 0) {
    outcome.failure = Failure::kFileNotWritten;
  }
  outcome.message = ClosingMessage(tally, outputDir);
  outcome.tally = std::move(tally);
  return outcome;
}

Outcome ExportListed(InvoiceListView& view, const InvoiceList& invoices, bool allowRepeat,
                     const InvoiceExporter& exporter, const UploadLog& log, MessagePort& messages,
                     const Clock& clock, const BatchControl& control) {
  std::optional<ManualExportPlan> plan = PlanManualExport(view, invoices, allowRepeat, clock);
  if (!plan) return {};
  ExportTally tally = RunManualExport(
      *plan, exporter, log, control,
      [&](std::vector<RowUpdate> rows) { MarkExportedRows(view, rows, plan->batchTime); });
  Outcome outcome = CloseManualExport(std::move(tally), exporter.OutputDir());
  messages.Show(outcome.message);
  return outcome;
}

}  // namespace kelvane
