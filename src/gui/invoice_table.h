#pragma once

// The main dialog's invoice list: a report-style list with the seven columns of a queried
// invoice, showing what the core tells it. The columns have their designed widths, but when a
// vertical scrollbar leaves less room than they take, the export time column gives up the
// difference, so that the list never scrolls sideways.

#include <QTableWidget>

#include "app/ports.h"

namespace kelvane {

class QtInvoiceList : public QTableWidget, public InvoiceListView {
 public:
  explicit QtInvoiceList(QWidget* parent = nullptr);

  void ShowRows(int count, const std::function<Row(int)>& rowAt) override;
  void ShowRow(int row, const Row& cells) override;

 protected:
  // Also told when only the viewport changes, as it does when the vertical scrollbar comes
  // or goes.
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kelvane
