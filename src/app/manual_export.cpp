#include "app/manual_export.h"

#include <string>

#include "app/ports.h"
#include "export/export_document.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

// The message that closes a batch that was to write something.
std::string ClosingText(const ExportTally& tally) {
  if (tally.exported == 0 && tally.failed == 0) {
    return Gbk("所有发票之前都已经进行过导出，无须重复导出");
  }
  if (tally.failed == 0) return Gbk("导出完毕");
  return Gbk("导出完毕\n有") + std::to_string(tally.failed) + Gbk("张发票未能写入：") +
         tally.firstError;
}

}  // namespace

Outcome ExportListed(InvoiceListView& view, const InvoiceList& invoices, bool allowRepeat,
                     const InvoiceExporter& exporter, MessagePort& messages, const Clock& clock) {
  const int rowCount = view.RowCount();
  if (rowCount == 0 || static_cast<size_t>(rowCount) != invoices.size()) return {};
  static const std::string exported = Gbk("已导出");
  const std::string batchTime = TimeStampText(clock());
  ExportTally tally;
  for (int row = 0; row < rowCount; ++row) {
    const bool wasExported = view.CellText(row, kExportedColumn) == exported;
    if (wasExported && !allowRepeat) {
      ++tally.skipped;
      continue;
    }
    const std::string previousSequence =
        wasExported ? view.CellText(row, kExportSequenceColumn) : "0";
    std::string error;
    if (!exporter.ExportInvoice(invoices[static_cast<size_t>(row)], previousSequence, &error)) {
      tally.CountFailure(error);
      continue;
    }
    ++tally.exported;
    if (!wasExported) view.SetCellText(row, kExportedColumn, exported);
    view.SetCellText(row, kExportTimeColumn, batchTime);
    view.SetCellText(row, kExportSequenceColumn, NewSequence(previousSequence));
  }
  Outcome outcome = tally.failed == 0 ? Outcome{} : Failed(Failure::kFileNotWritten, {});
  outcome.message = {ClosingText(tally), Gbk("提示")};
  outcome.tally = std::move(tally);
  messages.ShowMessage(outcome.message.text, outcome.message.caption);
  return outcome;
}

}  // namespace kelvane
