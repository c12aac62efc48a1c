/*
 * Exports the listed invoices one by one, marks each written row as exported with one shared batch
 * time and a new sequence, then reports how many failed and the first failure's reason.
 */
#include "export/manual_export.h"

#include <cstdio>
#include <string>

#include "app/ports.h"
#include "export/export_document.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

std::string TimeText(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

}  // namespace

void ExportListed(InvoiceListView& view, const InvoiceList& invoices, bool allowRepeat,
                  const InvoiceExporter& exporter, MessagePort& messages,
                  const std::function<LocalTime()>& clock) {
  const int rowCount = view.RowCount();
  // Rows and invoices are matched by index, so an empty view, or one out of step with the list,
  // exports nothing and shows no message.
  if (rowCount == 0 || static_cast<size_t>(rowCount) != invoices.size()) return;
  static const std::string exported = Gbk("已导出");
  // Taken once, so every row written in this batch shows the same time.
  const std::string batchTime = TimeText(clock());
  bool exportedAny = false;
  int failedCount = 0;
  std::string firstError;
  for (int row = 0; row < rowCount; ++row) {
    const bool wasExported = view.CellText(row, kExportedColumn) == exported;
    if (wasExported && !allowRepeat) continue;
    exportedAny = true;
    const std::string previousSequence =
        wasExported ? view.CellText(row, kExportSequenceColumn) : "0";
    std::string error;
    if (!exporter.ExportInvoice(invoices[static_cast<size_t>(row)], previousSequence, &error)) {
      if (failedCount++ == 0) firstError = error;
      continue;
    }
    if (!wasExported) view.SetCellText(row, kExportedColumn, exported);
    view.SetCellText(row, kExportTimeColumn, batchTime);
    view.SetCellText(row, kExportSequenceColumn, NewSequence(previousSequence));
  }
  std::string text;
  if (!exportedAny) {
    text = Gbk("所有发票之前都已经进行过导出，无须重复导出");
  } else if (failedCount == 0) {
    text = Gbk("导出完毕");
  } else {
    text = Gbk("导出完毕\n有") + std::to_string(failedCount) + Gbk("张发票未能写入：") + firstError;
  }
  messages.ShowMessage(text, Gbk("提示"));
}

}  // namespace kelvane
