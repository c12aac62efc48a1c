/*
 * Sets up the list's columns once, refills every row through the core's row callback, and on each
 * resize lets only the time column take the width the others leave.
 */
#include "gui/invoice_table.h"

#include <QHeaderView>
#include <algorithm>

#include "gui/report_list.h"

namespace kelvane {
namespace {

constexpr const auto& kColumns = kInvoiceListColumns;
constexpr int kTimeColumn = kInvoiceListTimeColumn;

}  // namespace

QtInvoiceList::QtInvoiceList(QWidget* parent) : QTableWidget(parent) {
  SetUpReportList(this, kColumns);
}

void QtInvoiceList::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  int others = 0;
  for (int column = 0; column < kColumnCount; ++column) {
    if (column != kTimeColumn) others += kColumns[column].width;
  }
  // With a 400-pixel viewport and the other columns taking 330, the time column gets 70, but never
  // more than its designed width nor less than the header's minimum.
  horizontalHeader()->resizeSection(
      kTimeColumn,
      std::clamp(viewport()->width() - others, horizontalHeader()->minimumSectionSize(),
                 kColumns[kTimeColumn].width));
}

void QtInvoiceList::ShowRows(int count, const std::function<Row(int)>& rowAt) {
  setRowCount(0);
  for (int row = 0; row < count; ++row) {
    InsertReportRow(this, row);
    ShowRow(row, rowAt(row));
  }
}

void QtInvoiceList::ShowRow(int row, const Row& cells) {
  for (int column = 0; column < kColumnCount; ++column) {
    SetReportCell(this, row, column, cells[static_cast<size_t>(column)]);
  }
}

}  // namespace kelvane
