#pragma once

// A list-view control in report mode as both dialogs use it: centred columns of fixed pixel
// widths, grid lines and whole-row selection; and the invoice list's port over it.

#include <span>
#include <string>

#include "app/ports.h"
#include "app/report_columns.h"
#include "platform/windows_ui.h"

namespace kelvane {

// Gives `list` its columns, grid lines and whole-row selection.
void SetUpReportList(HWND list, std::span<const ReportColumn> columns);

// Cells of a report list as GBK texts.
std::string ReportCell(HWND list, int row, int column);
void SetReportCell(HWND list, int row, int column, const std::string& text);
// Inserts an empty row at `row`.
void InsertReportRow(HWND list, int row);

// The main dialog's invoice list (control 1012) as the core sees it.
class ListViewPort : public InvoiceListView {
 public:
  explicit ListViewPort(HWND listControl = nullptr) : list(listControl) {}
  void Attach(HWND listControl) { list = listControl; }

  int RowCount() const override;
  std::string CellText(int row, int column) const override;
  void SetCellText(int row, int column, const std::string& text) override;
  void InsertRow(int row) override;
  void DeleteAllRows() override;

 private:
  HWND list;
};

}  // namespace kelvane
