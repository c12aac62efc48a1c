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
  horizontalHeader()->resizeSection(
      kTimeColumn,
      std::clamp(viewport()->width() - others, horizontalHeader()->minimumSectionSize(),
                 kColumns[kTimeColumn].width));
}

int QtInvoiceList::RowCount() const { return rowCount(); }

std::string QtInvoiceList::CellText(int row, int column) const {
  return ReportCell(this, row, column);
}

void QtInvoiceList::SetCellText(int row, int column, const std::string& text) {
  SetReportCell(this, row, column, text);
}

void QtInvoiceList::InsertRow(int row) { InsertReportRow(this, row); }

void QtInvoiceList::DeleteAllRows() { setRowCount(0); }

}  // namespace kelvane
