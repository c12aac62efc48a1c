#pragma once

// The main dialog's invoice list: a report-style list with the seven columns of a queried
// invoice, and the core's view of it. The columns have their designed widths, but when a
// vertical scrollbar leaves less room than they take, the export time column gives up the
// difference, so that the list never scrolls sideways.

#include <QTableWidget>

#include "app/ports.h"

namespace kelvane {

class QtInvoiceList : public QTableWidget, public InvoiceListView {
 public:
  explicit QtInvoiceList(QWidget* parent = nullptr);

  int RowCount() const override;
  std::string CellText(int row, int column) const override;
  void SetCellText(int row, int column, const std::string& text) override;
  void InsertRow(int row) override;
  void DeleteAllRows() override;

 protected:
  // Also told when only the viewport changes, as it does when the vertical scrollbar comes
  // or goes.
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kelvane
