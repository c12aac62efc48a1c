#pragma once

// A list-view control in report mode as both dialogs use it: centred columns of fixed pixel
// widths, grid lines and whole-row selection; and the invoice list's port over it. Columns are
// counted as shown, from 0.

#include <windows.h>

#include <span>
#include <string>

#include "app/ports.h"
#include "desktop/report_columns.h"

namespace kelvane {

// Gives `list` its columns, grid lines and whole-row selection.
void SetUpReportList(HWND list, std::span<const ReportColumn> columns);

// Gives the columns their designed widths, except that column `giving` gives up what the list's
// client area, narrowed by a vertical scrollbar, lacks for them (down to a tenth of its width),
// so that the list does not scroll sideways.
void FitReportColumns(HWND list, std::span<const ReportColumn> columns, int giving);

// True for a WM_NOTIFY from a report list's header that would give the list's hidden first
// column a width; the dialog answers TRUE to refuse it.
bool IsPlaceholderResize(LPARAM notice);

// Cells of a report list as GBK texts, by the column shown.
std::string ReportCell(HWND list, int row, int column);
void SetReportCell(HWND list, int row, int column, const std::string& text);
// Inserts an empty row at `row`.
void InsertReportRow(HWND list, int row);

// The main dialog's invoice list (control 1012), showing what the core tells it. Its columns are
// fitted again whenever its rows are replaced.
class Win32InvoiceList : public InvoiceListView {
 public:
  explicit Win32InvoiceList(HWND listControl = nullptr) : list(listControl) {}
  void Attach(HWND listControl);
  // After the list has changed its size.
  void FitColumns();

  void ShowRows(int count, const std::function<Row(int)>& rowAt) override;
  void ShowRow(int row, const Row& cells) override;

 private:
  HWND list;
};

}  // namespace kelvane
