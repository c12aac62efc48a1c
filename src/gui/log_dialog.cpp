/*
 * Builds the viewer at fixed dialog-unit positions, fills the list by reading the log, and shows
 * the last read's failure once the dialog is up and after each query.
 */
#include "gui/log_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "app/log_listing.h"
#include "gui/dialog_units.h"
#include "gui/gbk_text.h"
#include "gui/report_list.h"

namespace kelvane {
namespace {

constexpr const auto& kColumns = kLogListColumns;

// The template's font is 宋体 10 point: 13 pixels, and dialog units of 1.75 pixels.
constexpr int kFontPixels = 13;
constexpr double kPixelsPerUnit = 1.75;

}  // namespace

LogDialog::LogDialog(const std::string& programDir, MessagePort& messagePort, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      log(programDir),
      messages(messagePort),
      codeEdit(new QLineEdit(this)),
      numberEdit(new QLineEdit(this)),
      list(new QTableWidget(this)) {
  setWindowTitle(QStringLiteral("上传日志"));
  setFont(SongFont(kFontPixels));
  // Made with no parent origin, so every position below is measured from the dialog's top-left.
  const DialogUnits units(kPixelsPerUnit);
  auto* query = new QPushButton(QStringLiteral("查询"), this);
  units.Place(query, 234, 11, 37, 14);
  query->setDefault(true);
  // The default button runs accept, so Enter queries instead of closing the dialog.
  connect(query, &QPushButton::clicked, this, &LogDialog::accept);
  units.Place(list, 7, 33, 287, 182);
  units.Place(new QLabel(QStringLiteral("发票代码:"), this), 7, 15, 34, 8);
  units.Place(codeEdit, 46, 12, 60, 12);
  units.Place(new QLabel(QStringLiteral("发票号码:"), this), 115, 15, 36, 8);
  units.Place(numberEdit, 154, 12, 60, 12);
  SetUpReportList(list, kColumns);
  // The whole template's rectangle, converted the same way, fixes the dialog's size so that it
  // cannot be resized.
  setFixedSize(units.Rect(0, 0, 301, 222).size());
  Fill();
  // Told once the dialog runs, in front of it.
  if (failure) QTimer::singleShot(0, this, &LogDialog::ShowFailure);
}

void LogDialog::accept() {
  Fill();
  ShowFailure();
}

void LogDialog::ShowFailure() {
  if (failure) messages.Show(LogListingFailureMessage(*failure));
}

void LogDialog::Fill() {
  // Emptied first, so no rows of an earlier read remain beside this read's rows.
  list->setRowCount(0);
  const std::deque<LogRow> rows =
      ListLog(log, ToGbk(codeEdit->text()), ToGbk(numberEdit->text()), &failure);
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    InsertReportRow(list, row);
    int column = 0;
    // Cells gives the row's texts in column order; column counts them from zero.
    for (const std::string* text : rows[row].Cells()) SetReportCell(list, row, column++, *text);
  }
}

}  // namespace kelvane
