#include "gui/invoice_table.h"

#include <QHeaderView>
#include <algorithm>

#include "gui/report_list.h"

namespace kelvane {
namespace {

constexpr const auto& kColumns = kInvoiceListColumns;
constexpr int kTimeColumn = kInvoiceListTimeColumn;

}  // namespace

InvoiceTable::InvoiceTable(QWidget* parent) : QTableWidget(parent) {
  SetUpReportList(this, kColumns);
}

void InvoiceTable::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  int others = 0;
  for (int column = 0; column < kColumnCount; ++column) {
    if (column != kTimeColumn) others += kColumns[column].width;
  }
  horizontalHeader()->resizeSection(
      kTimeColumn,
      std::clamp(viewport()->width() - others, horizontalHeader()->minimumSectionSize(),
                 kColumns[kTimeColumn].width));
}

int InvoiceTable::RowCount() const { return rowCount(); }

std::string InvoiceTable::CellText(int row, int column) const {
  return ReportCell(this, row, column);
}

void InvoiceTable::SetCellText(int row, int column, const std::string& text) {
  SetReportCell(this, row, column, text);
}

void InvoiceTable::InsertRow(int row) { InsertReportRow(this, row); }

void InvoiceTable::DeleteAllRows() { setRowCount(0); }

}  // namespace kelvane
