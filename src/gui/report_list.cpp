/*
 * Sets up QTableWidget report lists and fills them cell by cell. InsertReportRow creates every
 * cell of a row, and SetReportCell fills only such cells, storing the decoded text for display and
 * the raw GBK bytes under a user role. ReportCell returns those bytes, so reading back never
 * re-encodes the shown text.
 */
#include "gui/report_list.h"

#include <QHeaderView>
#include <QTableWidget>

#include "gui/gbk_text.h"

namespace kelvane {
namespace {

// The role that holds a cell's own bytes beside the text it shows.
constexpr int kGbkRole = Qt::UserRole;

}  // namespace

void SetUpReportList(QTableWidget* list, std::span<const ReportColumn> columns) {
  list->setColumnCount(static_cast<int>(columns.size()));
  QStringList headers;
  for (const ReportColumn& column : columns) headers << QString::fromUtf8(column.header);
  list->setHorizontalHeaderLabels(headers);
  QHeaderView* header = list->horizontalHeader();
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setStretchLastSection(false);
  header->setHighlightSections(false);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    header->resizeSection(i, columns[i].width);
  }
  QHeaderView* rows = list->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  // A row is the font's height plus 4 pixels, e.g. 20 for a 16-pixel font; the minimum of 1 lets
  // rows be that small.
  rows->setDefaultSectionSize(list->fontMetrics().height() + 4);
  list->setShowGrid(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setWordWrap(false);
  // Rows stay where InsertReportRow put them, so the row numbers given to SetReportCell and
  // ReportCell stay valid.
  list->setSortingEnabled(false);
}

void InsertReportRow(QTableWidget* list, int row) {
  list->insertRow(row);
  for (int column = 0; column < list->columnCount(); ++column) {
    auto* item = new QTableWidgetItem();
    item->setTextAlignment(Qt::AlignCenter);
    list->setItem(row, column, item);
  }
}

void SetReportCell(QTableWidget* list, int row, int column, const std::string& gbk) {
  QTableWidgetItem* item = list->item(row, column);
  // A cell outside the table, or one that InsertReportRow did not create, has no item.
  if (item == nullptr) return;
  item->setText(FromGbk(gbk));
  item->setData(kGbkRole, QByteArray::fromStdString(gbk));
}

std::string ReportCell(const QTableWidget* list, int row, int column) {
  const QTableWidgetItem* item = list->item(row, column);
  if (item == nullptr) return {};
  return item->data(kGbkRole).toByteArray().toStdString();
}

}  // namespace kelvane
