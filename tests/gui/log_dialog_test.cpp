// The upload-log viewer over a log file of its own: the rows it shows, its filters, the keys.

#include "gui/log_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "fake_ports.h"
#include "platform/code_page.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"

namespace kelvane {
namespace {

using Rows = std::vector<std::vector<std::string>>;  // UTF-8

class LogDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateUploadLog(program.File("Uplog.mdb"), nullptr));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(program.File("Uplog.mdb").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // Four rows that the expectations below trace: the one with an empty time is listed first,
    // then the rest newest first (05-02, 05-01, 04-30); the row with state '07' shows an empty
    // type cell.
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO Uplog VALUES ('3300', '00000001', '00', "
                           "'2024-05-01 10:00:00', '01');"
                           "INSERT INTO Uplog VALUES ('3300', '00000002', '03', '', '01');"
                           "INSERT INTO Uplog VALUES ('3301', '00000003', '01', "
                           "'2024-05-02 08:00:00', '02');"
                           "INSERT INTO Uplog VALUES ('3300', '00000004', '07', "
                           "'2024-04-30 23:59:59', '01');",
                           nullptr, nullptr, &error),
              SQLITE_OK)
        << error;
    sqlite3_close(db);
  }

  // Reads every cell's text row by row; it expects each cell to hold an item, since a missing one
  // would be dereferenced.
  Rows Shown(const LogDialog& dialog) const {
    const QTableWidget* list = dialog.List();
    Rows rows;
    for (int row = 0; row < list->rowCount(); ++row) {
      rows.emplace_back();
      for (int column = 0; column < list->columnCount(); ++column) {
        rows.back().push_back(list->item(row, column)->text().toStdString());
      }
    }
    return rows;
  }

  // The dialog's line edits in findChildren order; the tests treat 0 as the code filter and 1 as
  // the number filter.
  static QLineEdit* Filter(const LogDialog& dialog, int index) {
    return dialog.findChildren<QLineEdit*>().at(index);
  }

  TempDir program;
  RecordingMessages messages;
};

TEST_F(LogDialogTest, ListsTheLogWithRowsWithoutATimeOnTop) {
  LogDialog dialog(program.Dir(), messages);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("上传日志"));
  EXPECT_EQ(Shown(dialog), (Rows{{"1", "正票作废", "3300", "00000002", "发票参数错误，上传失败"},
                                 {"2", "负票", "3301", "00000003", "2024-05-02 08:00:00"},
                                 {"3", "正票", "3300", "00000001", "2024-05-01 10:00:00"},
                                 {"4", "", "3300", "00000004", "2024-04-30 23:59:59"}}));
}

TEST_F(LogDialogTest, ColumnsAreCentredWithTheirTitlesAndWidths) {
  LogDialog dialog(program.Dir(), messages);
  const QTableWidget* list = dialog.List();
  const std::vector<std::pair<QString, int>> columns = {
      {"序号", 40}, {"发票类型", 80}, {"发票代码", 100}, {"发票号码", 80}, {"上传时间", 180}};
  // Asserted before the loop so that columns[i] stays in range.
  ASSERT_EQ(list->columnCount(), static_cast<int>(columns.size()));
  for (int i = 0; i < list->columnCount(); ++i) {
    EXPECT_EQ(list->horizontalHeaderItem(i)->text(), columns[i].first);
    EXPECT_EQ(list->columnWidth(i), columns[i].second);
    // Only the first row's alignment is checked, so the log must hold at least one row.
    EXPECT_EQ(list->item(0, i)->textAlignment(), Qt::AlignCenter);
  }
  EXPECT_TRUE(list->showGrid());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(LogDialogTest, EnterInAFilterRunsTheQueryAgainWithoutDuplicatingRows) {
  LogDialog dialog(program.Dir(), messages);
  dialog.show();
  struct Case {
    QString code, number;
    Rows expected;
  };
  const std::vector<Case> cases = {
      {"3301", "", {{"1", "负票", "3301", "00000003", "2024-05-02 08:00:00"}}},
      {"", "00000001", {{"1", "正票", "3300", "00000001", "2024-05-01 10:00:00"}}},
      {"3300", "00000004", {{"1", "", "3300", "00000004", "2024-04-30 23:59:59"}}},
      {"330", "", {}},  // part of a code matches nothing
      {"", "", {}},     // every row again, once
  };
  for (const Case& c : cases) {
    Filter(dialog, 0)->setText(c.code);
    Filter(dialog, 1)->setText(c.number);
    // Return in the number filter runs the query; each case sets both filters first so that no
    // earlier case's text carries over.
    QTest::keyClick(Filter(dialog, 1), Qt::Key_Return);
    // With both filters empty only the count is checked: four rows, not four added to the previous
    // result, shows the list is cleared before each query.
    if (c.code.isEmpty() && c.number.isEmpty()) {
      EXPECT_EQ(Shown(dialog).size(), 4u);
    } else {
      EXPECT_EQ(Shown(dialog), c.expected) << c.code.toStdString() << "/" << c.number.toStdString();
    }
  }
}

// The main window warns of a log it cannot read; so does the viewer, when it opens and at each
// "查询", with an empty list.
TEST_F(LogDialogTest, ALogThatCannotBeReadGivesAnEmptyListAndAWarning) {
  // A fresh directory holds no Uplog.mdb, so the viewer has no log to read.
  TempDir empty;
  LogDialog dialog(empty.Dir(), messages);
  EXPECT_EQ(dialog.List()->rowCount(), 0);
  // The warning comes through the event loop, so the test waits for it instead of checking at
  // once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Shown().empty(); }, 5000));
  dialog.accept();
  const std::vector<ShownMessage> shown = messages.Shown();
  // Exactly two warnings are expected by the time the dialog has been accepted.
  ASSERT_EQ(shown.size(), 2u);
  for (const ShownMessage& message : shown) {
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the prefix.
    EXPECT_EQ(message.text.rfind(Gbk("上传日志无法读取："), 0), 0u) << GbkToUtf8Lossy(message.text);
    EXPECT_EQ(message.caption, Gbk("提示"));
    EXPECT_TRUE(message.warning);
  }
}

TEST_F(LogDialogTest, ALogReadToItsEndIsNotWarnedOf) {
  LogDialog dialog(program.Dir(), messages);
  dialog.accept();
  // Lets any warning queued on the event loop arrive before the list of shown messages is checked.
  QTest::qWait(20);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

TEST_F(LogDialogTest, EscapeClosesTheDialog) {
  LogDialog dialog(program.Dir(), messages);
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  // Escape closes the dialog through reject, so the result is Rejected.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace kelvane
