#pragma once

// The report-style lists of the program's dialogs: fixed columns with centred headers and
// cells, grid lines, whole-row selection, no editing. Each cell keeps the GBK bytes it was
// given, and reads back exactly those.

#include <span>
#include <string>

#include "desktop/report_columns.h"

class QTableWidget;

namespace kelvane {

void SetUpReportList(QTableWidget* list, std::span<const ReportColumn> columns);

// Inserts a row of empty centred cells at `row` (0 to the row count).
void InsertReportRow(QTableWidget* list, int row);

// Out-of-range cells are left alone, and read as empty.
void SetReportCell(QTableWidget* list, int row, int column, const std::string& gbk);
std::string ReportCell(const QTableWidget* list, int row, int column);

}  // namespace kelvane
