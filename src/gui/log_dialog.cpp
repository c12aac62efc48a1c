#include "gui/log_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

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

LogDialog::LogDialog(const std::string& programDir, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      log(programDir),
      codeEdit(new QLineEdit(this)),
      numberEdit(new QLineEdit(this)),
      list(new QTableWidget(this)) {
  setWindowTitle(QStringLiteral("上传日志"));
  setFont(SongFont(kFontPixels));
  const DialogUnits units(kPixelsPerUnit);
  auto* query = new QPushButton(QStringLiteral("查询"), this);
  units.Place(query, 234, 11, 37, 14);
  query->setDefault(true);
  connect(query, &QPushButton::clicked, this, &LogDialog::accept);
  units.Place(list, 7, 33, 287, 182);
  units.Place(new QLabel(QStringLiteral("发票代码:"), this), 7, 15, 34, 8);
  units.Place(codeEdit, 46, 12, 60, 12);
  units.Place(new QLabel(QStringLiteral("发票号码:"), this), 115, 15, 36, 8);
  units.Place(numberEdit, 154, 12, 60, 12);
  SetUpReportList(list, kColumns);
  setFixedSize(units.Rect(0, 0, 301, 222).size());
  Fill();
}

void LogDialog::accept() { Fill(); }

void LogDialog::Fill() {
  list->setRowCount(0);
  const std::deque<LogRow> rows = ListLog(log, ToGbk(codeEdit->text()), ToGbk(numberEdit->text()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    InsertReportRow(list, row);
    int column = 0;
    for (const std::string* text : rows[row].Cells()) SetReportCell(list, row, column++, *text);
  }
}

}  // namespace kelvane
