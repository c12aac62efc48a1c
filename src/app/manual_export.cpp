#include "app/manual_export.h"

#include <string>

#include "app/ports.h"
#include "export/export_document.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

// The message that closes a batch that was to write something.
MessageBoxText ClosingMessage(const ExportTally& tally, const std::string& outputDir) {
  if (tally.exported + tally.failed + tally.unrecorded + tally.left == 0) {
    return {Gbk("所有发票之前都已经进行过导出，无须重复导出"), Gbk("提示")};
  }
  std::string text = Gbk("导出完毕\n已导出") + std::to_string(tally.exported) +
                     Gbk("张发票，文件在 ") + Utf8ToGbk(outputDir).value_or(outputDir);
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
  return {std::move(text), Gbk("提示"), tally.exported == 0};
}

}  // namespace

std::string ExportedText() { return Gbk("已导出"); }
std::string NotExportedText() { return Gbk("未导出"); }
std::string UnknownStateText() { return Gbk("未知"); }

Outcome ExportListed(InvoiceListView& view, const InvoiceList& invoices, bool allowRepeat,
                     const InvoiceExporter& exporter, MessagePort& messages, const Clock& clock) {
  const int rowCount = view.RowCount();
  if (rowCount == 0 || static_cast<size_t>(rowCount) != invoices.size()) return {};
  static const std::string exported = ExportedText();
  static const std::string notExported = NotExportedText();
  const std::string batchTime = TimeStampText(clock());
  ExportTally tally;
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
    const std::string previousSequence =
        wasExported ? view.CellText(row, kExportSequenceColumn) : "0";
    std::string error;
    const ExportResult result =
        exporter.ExportInvoice(invoices[static_cast<size_t>(row)], previousSequence, &error);
    tally.Count(result, error);
    if (result != ExportResult::kExported) continue;
    if (!wasExported) view.SetCellText(row, kExportedColumn, exported);
    view.SetCellText(row, kExportTimeColumn, batchTime);
    view.SetCellText(row, kExportSequenceColumn, NewSequence(previousSequence));
  }
  Outcome outcome;
  if (tally.LogUnusable()) {
    outcome.failure = Failure::kUploadLogUnusable;
  } else if (tally.failed > 0) {
    outcome.failure = Failure::kFileNotWritten;
  }
  outcome.message = ClosingMessage(tally, exporter.OutputDir());
  outcome.tally = std::move(tally);
  messages.Show(outcome.message);
  return outcome;
}

}  // namespace kelvane
