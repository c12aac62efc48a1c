// The main window over the stand-in device library in a program directory of its own: start
// mode and size, the query form, manual export, mode switches, the worker's password request,
// the exit, the hidden log button, and the keys.

#include "gui/main_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <numeric>
#include <set>
#include <thread>

#include "gui/log_dialog.h"
#include "gui/report_list.h"
#include "gui_test_support.h"
#include "log_sql.h"
#include "memory_file_system.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCode = "144001900111";
constexpr QSize kTemplateSize(635, 515);  // 423 x 343 dialog units of 1.5 pixels

std::string Today() { return QDate::currentDate().toString("yyyyMMdd").toStdString(); }

std::map<std::string, std::string> Invoice(const std::string& fphm,
                                           const std::string& kprq = Today()) {
  return {{"jshj", "117000.00"}, {"bhsj", "100000.00"}, {"zzsse", "17000.00"},
          {"fpstate", "00"},     {"fpdm", kCode},       {"fphm", fphm},
          {"kprq", kprq},        {"kpsj", "093000"},    {"nsrsbh", "330100000000001"},
          {"zfrq", "00000000"},  {"zfsj", "000000"}};
}

class MainDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    stand.WriteDisk();
    stand.WriteInvoices({Invoice("00000001"), Invoice("00000002"), Invoice("00000003")});
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
  }

  void StoreMode(const std::string& upmode) {
    stand.Program().Write("set.ini", "[set]\r\nupmode=" + upmode + "\r\n");
  }

  // The window as start-up makes it: created, then initialised.
  std::unique_ptr<MainDialog> Open(std::chrono::milliseconds interval = 1h,
                                   FileSystem* fileSystem = &RealFileSystem()) {
    WorkstationOptions options;
    options.outputDir = output.Path();
    options.autoExportInterval = interval;
    options.fileSystem = fileSystem;
    auto dialog =
        std::make_unique<MainDialog>(stand.ProgramDir(), messages, options, [this] { return now; });
    dialog->Initialise();
    return dialog;
  }

  template <typename Widget>
  static Widget* Control(const MainDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static QtInvoiceList* List(const MainDialog& dialog) {
    return Control<QtInvoiceList>(dialog, "invoiceList");
  }
  static void Click(const MainDialog& dialog, const char* name) {
    Control<QAbstractButton>(dialog, name)->click();
  }
  // The export button, then the events until the export, which runs on a thread of its own,
  // has ended.
  static void Export(MainDialog& dialog) {
    Click(dialog, "export");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Station().ManualOperationRunning(); }, 10000));
  }
  // The query button, then the events until the query, which asks the disk on a thread of
  // its own, has ended.
  static void Query(MainDialog& dialog) {
    Click(dialog, "query");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Station().ManualOperationRunning(); }, 10000));
  }
  static void QueryNumbers(MainDialog& dialog, const char* code, const char* first,
                           const char* last) {
    Control<QRadioButton>(dialog, "byNumber")->setChecked(true);
    Control<QLineEdit>(dialog, "invoiceCode")->setText(code);
    Control<QLineEdit>(dialog, "numberFrom")->setText(first);
    Control<QLineEdit>(dialog, "numberTo")->setText(last);
    Query(dialog);
  }

  // Each row as "number exported time-present sequence", UTF-8.
  static std::vector<std::string> RowStates(const MainDialog& dialog) {
    std::vector<std::string> rows;
    const QtInvoiceList* list = List(dialog);
    for (int row = 0; row < list->rowCount(); ++row) {
      rows.push_back(ReportCell(list, row, 3) + " " + GbkToUtf8Lossy(ReportCell(list, row, 4)) +
                     " " + (ReportCell(list, row, 5).empty() ? "-" : "time") + " " +
                     ReportCell(list, row, 6));
    }
    return rows;
  }

  // The export files written, as "number_sequence".
  // The closing message of a manual export that wrote `count` files.
  ShownMessage ExportDone(int count) const {
    return {
        Gbk("导出完毕\n已导出") + std::to_string(count) + Gbk("张发票，文件在 ") + output.Path(),
        Gbk("提示")};
  }

  std::set<std::string> Exported() const {
    std::set<std::string> files;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(FileSystemPath(output.Path()), error)) {
      std::string name = entry.path().stem().string();
      const size_t sequence = name.rfind('_');
      files.insert(name.substr(name.rfind('_', sequence - 1) + 1));
    }
    return files;
  }

  std::string Upmode() const {
    const std::string ini = stand.Program().Read("set.ini");
    const size_t at = ini.find("upmode=");
    return at == std::string::npos ? "none" : ini.substr(at + 7, 1);
  }

  // Where the desktop has no notification area, closing the window asks what to do: the
  // next such question is answered with "keep running".
  static void KeepRunningIfAsked() {
    if (TrayIcon::Available()) return;
    OnNextModal([](QWidget* question) {
      for (QAbstractButton* button : qobject_cast<QMessageBox*>(question)->buttons()) {
        if (button->text() == QStringLiteral("最小化运行")) button->click();
      }
    });
  }

  // Messages kept as shown, with a look at the window before each.
  struct WatchedMessages : RecordingMessages {
    void ShowMessage(const std::string& text, const std::string& caption) override {
      if (beforeEach) beforeEach();
      RecordingMessages::ShowMessage(text, caption);
    }
    std::function<void()> beforeEach;
  };

  StandInDisk stand;
  TempDir output;
  LocalTime now = LocalNow();  // the window's clock
  WatchedMessages messages;
};

TEST_F(MainDialogTest, TheStoredModeGivesTheStartModeAndSize) {
  struct Case {
    const char* upmode;  // nullptr: no set.ini
    bool automatic;
  };
  for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"2", false}, Case{nullptr, true}}) {
    SCOPED_TRACE(c.upmode ? c.upmode : "no set.ini");
    std::filesystem::remove(stand.Program().File("set.ini"));
    if (c.upmode) StoreMode(c.upmode);
    auto dialog = Open();
    const QSize size = c.automatic ? MainDialog::kAutomaticSize : MainDialog::kManualSize;
    EXPECT_EQ(dialog->size(), size);
    const QRect area = dialog->screen()->availableGeometry();
    EXPECT_EQ(dialog->pos(), QPoint(area.left() + (area.width() - size.width()) / 2,
                                    area.top() + (area.height() - size.height()) / 2));
    EXPECT_EQ(Control<QRadioButton>(*dialog, "autoExport")->isChecked(), c.automatic);
    EXPECT_EQ(Control<QRadioButton>(*dialog, "manualExport")->isChecked(), !c.automatic);
    EXPECT_EQ(dialog->Station().AutoMode(), c.automatic);
    EXPECT_EQ(Control<QGroupBox>(*dialog, "manualGroup")->isHidden(), c.automatic);
    EXPECT_TRUE(Control<QRadioButton>(*dialog, "byDate")->isChecked());
    EXPECT_EQ(Control<QDateEdit>(*dialog, "dateFrom")->date(), QDate::currentDate());
    dialog->ExitProgram();
  }
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

TEST_F(MainDialogTest, WithoutTheDeviceLibraryTheWindowKeepsItsFirstSizeAndNoMode) {
  const std::string library = stand.Program().File("libskp.so");
  std::filesystem::remove(library);
  StoreMode("1");
  auto dialog = Open();
  EXPECT_EQ(messages.Shown(),
            std::vector<ShownMessage>{Message(("初始化程序失败\n找不到 " + library +
                                               "，请把税控盘厂商提供的 libskp.so 放进程序目录")
                                                  .c_str(),
                                              "提示")});
  EXPECT_EQ(dialog->size(), kTemplateSize);
  EXPECT_FALSE(Control<QRadioButton>(*dialog, "autoExport")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*dialog, "manualExport")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*dialog, "byDate")->isChecked());
  EXPECT_FALSE(dialog->Station().AutoMode());
  EXPECT_EQ(Control<QDateEdit>(*dialog, "dateTo")->date(), QDate::currentDate());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("机动车发票导出v1.7"));
}

TEST_F(MainDialogTest, TheListHasSevenCentredColumnsWithGridLinesAndRowSelection) {
  StoreMode("0");
  auto dialog = Open();
  const QtInvoiceList* list = List(*dialog);
  const std::vector<std::pair<QString, int>> columns = {
      {"序号", 40},     {"发票类型", 80},  {"发票代码", 100}, {"发票号码", 80},
      {"是否导出", 60}, {"导出时间", 180}, {"导出序号", 60}};
  ASSERT_EQ(list->columnCount(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(list->horizontalHeaderItem(i)->text(), columns[i].first);
    EXPECT_EQ(list->columnWidth(i), columns[i].second);
  }
  EXPECT_EQ(list->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
  EXPECT_TRUE(list->showGrid());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(list->verticalHeader()->isHidden());
  Query(*dialog);
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, 2)->textAlignment(), Qt::AlignCenter);
  EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("正票"));
}

TEST_F(MainDialogTest, TheListNeedsNoHorizontalScrollbarWithOrWithoutTheVerticalOne) {
  StoreMode("0");
  auto dialog = Open();
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QtInvoiceList* list = List(*dialog);
  const std::vector<int> designed = {40, 80, 100, 80, 60, 180, 60};
  auto widths = [&] {
    std::vector<int> shown;
    for (int i = 0; i < list->columnCount(); ++i) shown.push_back(list->columnWidth(i));
    return shown;
  };
  auto total = [](const std::vector<int>& shown) {
    return std::accumulate(shown.begin(), shown.end(), 0);
  };
  for (int rows : {3, 40, 0}) {
    SCOPED_TRACE(rows);
    list->ShowRows(rows, [](int) { return InvoiceListView::Row{}; });
    const bool scrolls = rows == 40;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible() == scrolls; }));
    QTest::qWait(20);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_LE(total(widths()), list->viewport()->width());
    if (!scrolls) {
      EXPECT_EQ(widths(), designed);
    }
    // Only the export time, which has room to spare, gives up width to the scrollbar.
    for (int i : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(widths()[i], designed[i]) << i;
    EXPECT_GE(widths()[5], 160);
  }
}

TEST_F(MainDialogTest, TheQueryFormRefusesIncompleteOrReversedRanges) {
  StoreMode("0");
  auto dialog = Open();
  struct Case {
    const char* code;
    const char* first;
    const char* last;
    const char* refusal;  // nullptr: the query runs
  };
  const Case cases[] = {
      {"", "00000001", "00000003", "请输入发票代码"},
      {kCode, "", "00000003", "请输入起始发票号码"},
      {kCode, "00000001", "", "请输入终止发票号码"},
      {kCode, "10", "9", "起始号码不能大于终止号码"},  // compared as numbers
      {kCode, "2", "0000000l", "发票号码只能包含数字"},
      {kCode, "9", "10", nullptr},
      {kCode, "00000002", "00000002", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " to " + c.last);
    messages.Clear();
    List(*dialog)->ShowRows(0, {});
    QueryNumbers(*dialog, c.code, c.first, c.last);
    if (c.refusal) {
      EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{Message(c.refusal)});
      EXPECT_EQ(List(*dialog)->rowCount(), 0);
    } else {
      EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
    }
  }
  EXPECT_EQ(RowStates(*dialog), std::vector<std::string>{"00000002 未导出 - "});
}

TEST_F(MainDialogTest, TheDateRangeMayBeOneDayButNotReversed) {
  StoreMode("0");
  stand.WriteInvoices({Invoice("00000001", "20240310"), Invoice("00000002", "20240311")});
  auto dialog = Open();
  auto* from = Control<QDateEdit>(*dialog, "dateFrom");
  auto* to = Control<QDateEdit>(*dialog, "dateTo");
  from->setDate(QDate(2024, 3, 11));
  to->setDate(QDate(2024, 3, 10));
  Query(*dialog);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{Message("起始日期不能大于终止日期")});
  EXPECT_EQ(List(*dialog)->rowCount(), 0);

  messages.Clear();
  to->setDate(QDate(2024, 3, 11));
  Query(*dialog);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(RowStates(*dialog), std::vector<std::string>{"00000002 未导出 - "});
  EXPECT_EQ(from->displayFormat(), "yyyy/M/d");
}

TEST_F(MainDialogTest, TheDatePickersCalendarsAreChineseInAnyLocale) {
  StoreMode("0");
  // A German session, whose weeks begin on another day too, until the test ends.
  struct DefaultLocale {
    DefaultLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~DefaultLocale() { QLocale::setDefault(saved); }
    const QLocale saved;
  } german;
  auto dialog = Open();
  for (const char* name : {"dateFrom", "dateTo"}) {
    auto* picker = Control<QDateEdit>(*dialog, name);
    picker->setDate(QDate(2024, 3, 11));
    const QCalendarWidget* calendar = picker->calendarWidget();
    auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("三月")) << name;
    auto* days = calendar->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday) << name;
    EXPECT_EQ(days->model()->data(days->model()->index(0, 0)).toString(), QStringLiteral("周日"));
    EXPECT_EQ(picker->text(), "2024/3/11");
  }
}

TEST_F(MainDialogTest, ExportMarksTheRowsAndTheRepeatBoxExportsThemAgain) {
  StoreMode("0");
  const UploadLog log(stand.ProgramDir());
  ASSERT_TRUE(log.RecordExport(kCode, "00000002", "00", "01"));
  auto dialog = Open();
  Query(*dialog);
  // The log loses it after the query: the list still says it was exported.
  ASSERT_TRUE(RunOnLog(log.DatabasePath(), "DELETE FROM Uplog WHERE FPHM = '00000002'"));
  Export(*dialog);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{ExportDone(2)});
  EXPECT_EQ(RowStates(*dialog),
            (std::vector<std::string>{"00000001 已导出 time 01", "00000002 已导出 time 01",
                                      "00000003 已导出 time 01"}));
  EXPECT_EQ(Exported(), (std::set<std::string>{"00000001_01", "00000003_01"}));

  messages.Clear();
  Export(*dialog);
  const std::string day = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
  EXPECT_EQ(
      messages.Shown(),
      std::vector<ShownMessage>{Message(
          ("所有发票之前都已经进行过导出，无须重复导出\n（查询范围：" + day + " 至 " + day + "）")
              .c_str(),
          "提示")});

  messages.Clear();
  Click(*dialog, "allowRepeat");
  Export(*dialog);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{ExportDone(3)});
  // A repeat follows the log, not the row: the log never held 00000002, whatever its row said.
  EXPECT_EQ(RowStates(*dialog),
            (std::vector<std::string>{"00000001 已导出 time 02", "00000002 已导出 time 01",
                                      "00000003 已导出 time 02"}));
  EXPECT_EQ(Exported().size(), 5u);

  // A new query shows what the log now holds.
  Query(*dialog);
  EXPECT_EQ(RowStates(*dialog)[0], "00000001 已导出 time 02");

  // A new query shows what the log now holds.
  Query(*dialog);
  EXPECT_EQ(RowStates(*dialog)[0], "00000001 已导出 time 02");
}

// The export runs away from the window's thread: the window shows how far it got, keeps the
// controls that would change the list out of reach, and its cancel ends the export after the
// invoice under way, with the rows and the message telling what was done.
TEST_F(MainDialogTest, ALongExportShowsItsProgressAndCanBeCancelled) {
  std::vector<std::map<std::string, std::string>> invoices;
  // Counts of four digits: the label holds them whole.
  for (int i = 1; i <= 1822; ++i) {
    invoices.push_back(Invoice(QString::asprintf("%08d", i).toStdString()));
  }
  stand.WriteInvoices(invoices);
  StoreMode("0");
  MemoryFileSystem files;
  auto dialog = Open(1h, &files);
  Query(*dialog);
  ASSERT_EQ(List(*dialog)->rowCount(), 1822);
  auto* progressText = Control<QLabel>(*dialog, "exportProgressText");
  auto* progressBar = Control<QProgressBar>(*dialog, "exportProgress");
  auto* cancel = Control<QPushButton>(*dialog, "cancelExport");
  EXPECT_TRUE(cancel->isHidden());

  files.HoldNextWrite();
  Click(*dialog, "export");
  ASSERT_TRUE(files.WaitUntilHeld(5s));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !progressText->text().isEmpty(); }, 5000));
  EXPECT_EQ(progressText->text(), QStringLiteral("正在导出 0 / 1822"));
  EXPECT_EQ(progressBar->maximum(), 1822);
  EXPECT_FALSE(progressBar->isHidden());
  EXPECT_GE(progressText->width(),
            progressText->fontMetrics().horizontalAdvance(QStringLiteral("正在导出 1822 / 1822")));
  EXPECT_LT(progressText->geometry().right(), progressBar->geometry().left());
  for (const char* name : {"export", "query", "allowRepeat", "autoExport", "manualExport"}) {
    EXPECT_FALSE(Control<QWidget>(*dialog, name)->isEnabled()) << name;
  }
  // The window goes on handling what happens to it while the export waits.
  QTest::qWait(50);
  EXPECT_FALSE(cancel->isHidden());
  // The strip is gone by the time the closing message comes.
  bool stripShownBehindMessage = true;
  messages.beforeEach = [&] {
    stripShownBehindMessage =
        !cancel->isHidden() || !progressBar->isHidden() || !progressText->isHidden();
  };
  cancel->click();
  files.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Station().ManualOperationRunning(); }, 10000));
  EXPECT_FALSE(stripShownBehindMessage);

  EXPECT_EQ(files.Writes().size(), 1u);
  const std::vector<std::string> rows = RowStates(*dialog);
  EXPECT_EQ(rows[0], "00000001 已导出 time 01");
  EXPECT_EQ(rows[1], "00000002 未导出 - ");
  const ShownMessage cancelled{Gbk("导出已取消\n已导出1张发票，文件在 ") + output.Path() +
                                   Gbk("\n因取消，另有1821张发票未导出"),
                               Gbk("提示"), false};
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{cancelled});
  EXPECT_TRUE(cancel->isHidden());
  EXPECT_TRUE(progressBar->isHidden());
  EXPECT_TRUE(Control<QWidget>(*dialog, "export")->isEnabled());
}

TEST_F(MainDialogTest, EnterDoesNothingAndEscapeOrTheCloseBoxPutTheWindowAway) {
  StoreMode("0");
  auto dialog = Open();
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // A form that would list a row, were it sent.
  Control<QRadioButton>(*dialog, "byNumber")->setChecked(true);
  Control<QLineEdit>(*dialog, "invoiceCode")->setText(kCode);
  Control<QLineEdit>(*dialog, "numberFrom")->setText("00000001");
  Control<QLineEdit>(*dialog, "numberTo")->setText("00000001");
  for (const char* name : {"invoiceCode", "numberTo", "dateFrom", "query", "export"}) {
    auto* control = Control<QWidget>(*dialog, name);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Return);
    QTest::keyClick(control, Qt::Key_Enter, Qt::KeypadModifier);
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(List(*dialog)->rowCount(), 0);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});

  // Hidden where the icon can bring the window back, else minimised if the clerk keeps the
  // program running; either way it lives on.
  auto putAway = [&] { return TrayIcon::Available() ? dialog->isHidden() : dialog->isMinimized(); };
  KeepRunningIfAsked();
  QTest::keyClick(Control<QLineEdit>(*dialog, "invoiceCode"), Qt::Key_Escape);
  EXPECT_TRUE(putAway());
  emit dialog->Tray().Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(dialog->isVisible());
  dialog->showNormal();
  KeepRunningIfAsked();
  dialog->close();
  EXPECT_TRUE(putAway());
  EXPECT_TRUE(dialog->Tray().Present());
}

TEST_F(MainDialogTest, WithoutANotificationAreaClosingAsksWhetherToExitOrKeepRunning) {
  if (TrayIcon::Available()) GTEST_SKIP() << "the desktop has a notification area";
  StoreMode("1");
  struct Case {
    bool closeBox;       // else Escape in the window
    const char* answer;  // the button clicked, or nullptr for Escape in the question
    bool exits;
  };
  const Case cases[] = {
      {true, "最小化运行", false}, {false, "最小化运行", false}, {true, nullptr, false},
      {true, "退出程序", true},    {false, "退出程序", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.closeBox ? "close box, " : "Escape, ") << (c.answer ? c.answer : "Escape"));
    auto dialog = Open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QString title, text;
    OnNextModal([&](QWidget* modal) {
      auto* question = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(question, nullptr);
      title = question->windowTitle();
      text = question->text();
      if (!c.answer) {
        QTest::keyClick(question, Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* button : question->buttons()) {
        if (button->text() == QString::fromUtf8(c.answer)) button->click();
      }
    });
    if (c.closeBox) {
      dialog->close();
    } else {
      QTest::keyClick(dialog.get(), Qt::Key_Escape);
    }
    // The window's caption, which tells of the stand-in's demo disk.
    EXPECT_EQ(title, QStringLiteral("机动车发票导出v1.7（演示税控盘）"));
    EXPECT_TRUE(text.contains(QStringLiteral("没有通知区域"))) << text.toStdString();
    // The end is the tray's "退出": the icon removed, the window ended.
    EXPECT_EQ(finished.count(), c.exits ? 1 : 0);
    EXPECT_EQ(dialog->Tray().Present(), !c.exits);
    EXPECT_EQ(dialog->isMinimized(), !c.exits);
    EXPECT_EQ(dialog->isVisible(), !c.exits);
    if (!c.exits) dialog->ExitProgram();
  }
}

TEST_F(MainDialogTest, SwitchingModesMovesTheWorkerAndKeepsTheTopLeftCorner) {
  StoreMode("0");
  auto dialog = Open(20ms);
  dialog->move(40, 30);
  Query(*dialog);
  ASSERT_EQ(List(*dialog)->rowCount(), 3);

  Click(*dialog, "autoExport");
  Click(*dialog, "autoExport");  // already automatic: no second worker
  EXPECT_EQ(dialog->geometry(), QRect(QPoint(40, 30), MainDialog::kAutomaticSize));
  EXPECT_TRUE(Control<QGroupBox>(*dialog, "manualGroup")->isHidden());
  EXPECT_EQ(Upmode(), "1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Exported().size() == 3; }, 5000));

  Click(*dialog, "manualExport");
  EXPECT_EQ(dialog->geometry(), QRect(QPoint(40, 30), MainDialog::kManualSize));
  EXPECT_FALSE(Control<QGroupBox>(*dialog, "manualGroup")->isHidden());
  EXPECT_EQ(List(*dialog)->rowCount(), 0);
  EXPECT_EQ(Upmode(), "0");
  EXPECT_FALSE(dialog->Station().AutoMode());
  // No worker is left to export an invoice issued now, however many passes it would take.
  stand.WriteInvoices(
      {Invoice("00000001"), Invoice("00000002"), Invoice("00000003"), Invoice("00000004")});
  QTest::qWait(200);
  EXPECT_EQ(Exported().size(), 3u);
  Export(*dialog);  // the emptied list exports nothing, silently
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

TEST_F(MainDialogTest, ASwitchKeepsTheWholeWindowInsideTheWorkArea) {
  StoreMode("1");
  auto dialog = Open();
  const QRect area = dialog->screen()->availableGeometry();
  const int manualTop = area.bottom() + 1 - MainDialog::kManualSize.height();
  const int rightmost = area.right() + 1 - MainDialog::kManualSize.width();
  struct Case {
    QPoint automatic;  // where the automatic window is when the clerk switches
    QPoint manual;     // where the manual window is then
  };
  const Case cases[] = {
      {{40, 30}, {40, 30}},
      {{40, manualTop}, {40, manualTop}},
      // At the bottom of the screen, as the 1280x800 screen's clerk had it.
      {{40, area.bottom() + 1 - MainDialog::kAutomaticSize.height()}, {40, manualTop}},
      {{40, manualTop + 1}, {40, manualTop}},
      // Partly off the screen already, on any side.
      {{rightmost + 50, area.bottom() - 20}, {rightmost, manualTop}},
      {{area.left() - 30, area.top() - 10}, {area.left(), area.top()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.automatic.x() << "," << c.automatic.y());
    Click(*dialog, "autoExport");
    dialog->move(c.automatic);
    Click(*dialog, "manualExport");
    EXPECT_EQ(dialog->frameGeometry(), QRect(c.manual, MainDialog::kManualSize));
    // Back in automatic mode the window keeps the corner it got.
    Click(*dialog, "autoExport");
    EXPECT_EQ(dialog->pos(), c.manual);
  }
  dialog->ExitProgram();
}

TEST_F(MainDialogTest, ExitDuringAPassEndsAfterThePassHasExportedEverything) {
  StoreMode("1");
  // The first export file is held back, so that the exit comes in the middle of the pass.
  MemoryFileSystem files;
  files.HoldNextWrite();
  auto dialog = Open(10ms, &files);
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  ASSERT_TRUE(files.WaitUntilHeld(5s));
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    files.Release();
  });
  dialog->ExitProgram();
  releaser.join();
  EXPECT_EQ(files.Names(), "00000001_01;00000002_01;00000003_01;");
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(dialog->Tray().Present());
  EXPECT_FALSE(dialog->isVisible());
}

// A device call that never returns holds up the exit with the clerk's input held back: after
// a while the clerk is asked, with the call's name, and "yes" ends the program (here the end
// is recorded, and then the device answers so that the test's exit can finish).
TEST_F(MainDialogTest, AnExitHeldUpByAHungDeviceCallOffersToEndTheProgram) {
  StoreMode("1");
  stand.Hang("QueryJdcFP");
  WorkstationOptions options;
  options.outputDir = output.Path();
  options.autoExportInterval = 10ms;
  options.stallPatience = 50ms;
  int ends = 0;
  options.endProcess = [&] {
    ++ends;
    stand.Answer();
  };
  messages.Answer({true});
  MainDialog dialog(stand.ProgramDir(), messages, options);
  dialog.Initialise();
  ASSERT_TRUE(stand.WaitUntilHanging(5s));
  dialog.ExitProgram();
  EXPECT_EQ(ends, 1);
  const std::vector<std::string> questions = messages.Questions();
  ASSERT_FALSE(questions.empty());
  EXPECT_NE(GbkToUtf8Lossy(questions.front()).find("QueryJdcFP 调用尚未返回"), std::string::npos)
      << GbkToUtf8Lossy(questions.front());
}

TEST_F(MainDialogTest, TheTrayTipNamesTheLastAutomaticPass) {
  struct Case {
    FileSystem* fileSystem;
    const char* status;  // UTF-8: the end of the tip after the first pass
  };
  MemoryFileSystem fullDisk;
  fullDisk.FailWrites("", Gbk("磁盘已满"));
  MemoryFileSystem roomyDisk;
  // In this order: the full disk leaves the invoices to the next case.
  const Case cases[] = {
      {&fullDisk, "：导出 0 张，失败 3 张\n有3张发票未能写入：磁盘已满"},
      {&roomyDisk, "：导出 3 张，失败 0 张"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    StoreMode("1");
    WorkstationOptions options;
    options.outputDir = output.Path();
    options.autoExportInterval = 10ms;
    options.fileSystem = c.fileSystem;
    // The second pass is held before the window hears of it, so that the tip shows the first.
    std::atomic<int> passes = 0;
    ManualResetEvent released;
    options.autoPassEnded = [&](const Outcome&) {
      if (++passes > 1) released.Wait(10s);
    };
    MainDialog dialog(stand.ProgramDir(), messages, options);
    const QString name = QStringLiteral("机动车发票上传工具");
    EXPECT_EQ(dialog.Tray().Icon().toolTip(), name);
    dialog.Initialise();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Tray().Icon().toolTip() != name; }, 5000));
    const QString tip = dialog.Tray().Icon().toolTip();
    EXPECT_TRUE(tip.startsWith(name + QStringLiteral("\n上次自动导出 "))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QString::fromUtf8(c.status))) << tip.toStdString();
    released.Set();
    dialog.ExitProgram();
  }
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

TEST_F(MainDialogTest, AQueryWaitsForThePasswordWhileTheWindowShowsItIsQuerying) {
  stand.Program().Write(
      "set.ini", std::string("[set]\r\nupmode=0\r\n") + StandInDisk::kNumber + "=11111111\r\n");
  auto dialog = Open();
  auto* progressText = Control<QLabel>(*dialog, "exportProgressText");
  QString shownWhileAsked;
  bool queryEnabledWhileAsked = true;
  bool cancelShownWhileAsked = true;
  OnNextModal([&](QWidget* prompt) {
    shownWhileAsked = progressText->isHidden() ? QString() : progressText->text();
    queryEnabledWhileAsked = Control<QWidget>(*dialog, "query")->isEnabled();
    cancelShownWhileAsked = !Control<QWidget>(*dialog, "cancelExport")->isHidden();
    const QList<QLineEdit*> boxes = prompt->findChildren<QLineEdit*>();
    boxes.at(1)->setText("47104710");
    QTest::keyClick(boxes.at(1), Qt::Key_Return);
  });
  Query(*dialog);
  EXPECT_EQ(shownWhileAsked, QStringLiteral("正在查询，请稍候…"));
  EXPECT_FALSE(queryEnabledWhileAsked);
  EXPECT_FALSE(cancelShownWhileAsked);
  EXPECT_EQ(List(*dialog)->rowCount(), 3);
  EXPECT_TRUE(progressText->isHidden());
  EXPECT_TRUE(Control<QWidget>(*dialog, "query")->isEnabled());
  // Only why the dialog came: the stored password was refused.
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_TRUE(messages.Shown()[0].text.starts_with(Gbk("设置文件中保存的税控盘密码不正确。")));
}

TEST_F(MainDialogTest, TheWorkersPasswordRequestIsAnsweredOnTheUiThread) {
  StoreMode("1");
  stand.Program().Write(
      "set.ini", std::string("[set]\r\nupmode=1\r\n") + StandInDisk::kNumber + "=11111111\r\n");
  auto dialog = Open(10ms);
  QString shownNumber;
  bool onUiThread = false;
  OnNextModal([&](QWidget* prompt) {
    onUiThread = QThread::currentThread() == qApp->thread();
    const QList<QLineEdit*> boxes = prompt->findChildren<QLineEdit*>();
    shownNumber = boxes.at(0)->text();
    boxes.at(1)->setText("47104710");
    QTest::keyClick(boxes.at(1), Qt::Key_Return);
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return Exported().size() == 3; }, 5000));
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(shownNumber, StandInDisk::kNumber);
  EXPECT_NE(stand.Program().Read("set.ini").find("=47104710"), std::string::npos);
  dialog->ExitProgram();
}

TEST_F(MainDialogTest, ACancelledPasswordRequestEndsThePassWithoutExporting) {
  stand.Program().Write(
      "set.ini", std::string("[set]\r\nupmode=1\r\n") + StandInDisk::kNumber + "=11111111\r\n");
  auto dialog = Open(10ms);
  bool asked = false;
  OnNextModal([&](QWidget* prompt) {
    asked = true;
    for (QPushButton* button : prompt->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("取消")) button->click();
    }
    // Exit before the next pass asks again.
    QTimer::singleShot(0, dialog.get(), &MainDialog::ExitProgram);
  });
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  EXPECT_TRUE(finished.wait(5000));
  EXPECT_TRUE(asked);
  EXPECT_EQ(Exported(), std::set<std::string>{});
  EXPECT_NE(stand.Program().Read("set.ini").find("=11111111"), std::string::npos);
}

TEST_F(MainDialogTest, TheLogViewerOpensFromTheTrayMenuAndTheHiddenButton) {
  StoreMode("0");
  auto dialog = Open();
  auto* button = Control<QPushButton>(*dialog, "showUploadLog");
  EXPECT_TRUE(button->isHidden());
  // The title of the window that `open` runs modally, at once or from the event loop, closed
  // with Escape.
  auto opened = [](const std::function<void()>& open) {
    auto title = std::make_shared<QString>();
    OnNextModal([title](QWidget* viewer) {
      *title = viewer->windowTitle();
      QTest::keyClick(viewer, Qt::Key_Escape);
    });
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !title->isEmpty(); }, 5000));
    return *title;
  };
  EXPECT_EQ(opened([&] { dialog->Tray().Menu().actions().at(1)->trigger(); }),
            QStringLiteral("上传日志"));
  EXPECT_EQ(opened([&] { button->click(); }), QStringLiteral("上传日志"));
}

TEST_F(MainDialogTest, TheEventLogOpensFromTheTrayMenu) {
  StoreMode("0");
  auto dialog = Open();
  dialog->Tray().Menu().actions().at(2)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Shown().empty(); }, 5000));
  const ShownMessage shown = messages.Shown().back();
  EXPECT_EQ(shown.caption, Gbk("事件日志"));
  EXPECT_NE(shown.text.find(Gbk("启动：桌面程序\n")), std::string::npos);
  EXPECT_NE(shown.text.find(Gbk("完整的事件日志：") + stand.ProgramDir() + kEventLogFileName),
            std::string::npos);
}

TEST_F(MainDialogTest, TheTrayMenuAndAClickOnTheIconBringTheWindowBackRestored) {
  StoreMode("0");
  auto dialog = Open();
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"menu", [&] { dialog->Tray().Menu().actions().at(0)->trigger(); }},
      {"click", [&] { emit dialog->Tray().Icon().activated(QSystemTrayIcon::Trigger); }},
      {"double-click", [&] { emit dialog->Tray().Icon().activated(QSystemTrayIcon::DoubleClick); }},
  };
  for (const auto& [name, bringBack] : ways) {
    for (bool hidden : {false, true}) {
      SCOPED_TRACE(std::string(name) + (hidden ? ", minimised then hidden" : ", minimised"));
      dialog->show();
      dialog->showMinimized();
      if (hidden) dialog->hide();
      bringBack();
      QCoreApplication::processEvents();
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_FALSE(dialog->isMinimized());
    }
  }
}

// The title bar offers no maximise button: the windows have their sizes. The main window keeps
// its minimise button. Without CustomizeWindowHint a window manager gives every button.
TEST_F(MainDialogTest, NoWindowOffersToMaximise) {
  StoreMode("0");
  auto dialog = Open();
  LogDialog viewer(stand.ProgramDir(), messages);
  struct Case {
    const QWidget* window;
    bool minimise;
  };
  for (const Case& c : {Case{dialog.get(), true}, Case{dialog->findChild<QDialog*>(), false},
                        Case{&viewer, false}}) {
    ASSERT_NE(c.window, nullptr);
    SCOPED_TRACE(c.window->windowTitle().toStdString());
    const Qt::WindowFlags flags = c.window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  }
}

// A window that lives in the tray for days: shown on a new day, the pickers the clerk has not
// touched show that day, those the clerk set keep the clerk's day.
TEST_F(MainDialogTest, ThePickersTheClerkLeftAloneMoveOnToTheDayTheWindowIsShownOn) {
  StoreMode("0");
  now = LocalTime{2026, 12, 13, 17, 30, 0};
  auto dialog = Open();
  auto* from = Control<QDateEdit>(*dialog, "dateFrom");
  auto* to = Control<QDateEdit>(*dialog, "dateTo");
  EXPECT_EQ(from->date(), QDate(2026, 12, 13));
  EXPECT_EQ(to->date(), QDate(2026, 12, 13));
  dialog->show();
  from->setDate(QDate(2026, 12, 1));  // the clerk's choice
  // Put away in the tray, and shown again.
  auto showAgain = [&] {
    dialog->hide();
    dialog->show();
  };

  struct Step {
    const char* name;
    LocalTime now;
    std::function<void()> show;
    QDate to;
  };
  const std::vector<Step> steps = {
      {"same day", {2026, 12, 13, 23, 59, 0}, showAgain, QDate(2026, 12, 13)},
      {"next morning", {2026, 12, 14, 8, 0, 0}, showAgain, QDate(2026, 12, 14)},
      {"from the tray, the window still open",
       {2026, 12, 16, 9, 0, 0},
       [&] { dialog->Tray().Menu().actions().at(0)->trigger(); },
       QDate(2026, 12, 16)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    now = step.now;
    step.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(to->date(), step.to);
    EXPECT_EQ(from->date(), QDate(2026, 12, 1));
  }
}

// The session manager's request during an export: the invoice under way is written and what was
// written is recorded, and no message box waits for a clerk who may have gone. The program runs
// on, as the session's end may yet be called off.
TEST_F(MainDialogTest, TheSessionManagersRequestEndsTheExportAndRecordsWhatWasWritten) {
  StoreMode("0");
  MemoryFileSystem files;
  auto dialog = Open(1h, &files);
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  Query(*dialog);
  files.HoldNextWrite();
  messages.Clear();
  Click(*dialog, "export");
  ASSERT_TRUE(files.WaitUntilHeld(5s));
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    files.Release();
  });
  dialog->EndSession();  // what the session manager's commitDataRequest calls
  releaser.join();
  EXPECT_FALSE(dialog->Station().ManualOperationRunning());
  EXPECT_EQ(files.Names(), "00000001_01;");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  std::string error;
  int logged = 0;
  ASSERT_TRUE(dialog->Station().Log().ListEntries(
      {}, {}, [&](LogEntry&&) { ++logged; }, &error));
  EXPECT_EQ(logged, 1);
  EXPECT_NE(ReadFile(dialog->Station().Events().Path()).find("会话结束时的导出：导出已取消"),
            std::string::npos);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(RowStates(*dialog)[0], "00000001 已导出 time 01");
  // Called off: the next export tells the clerk again.
  Export(*dialog);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{ExportDone(2)});
}

// "检查运行环境" reports through the program's own binding, and waits for no query or export.
TEST_F(MainDialogTest, TheTrayMenuChecksTheEnvironment) {
  StoreMode("0");
  MemoryFileSystem files;
  auto dialog = Open(1h, &files);
  QAction* check = dialog->Tray().Menu().actions().at(3);
  ASSERT_EQ(check->text(), QStringLiteral("检查运行环境"));

  Query(*dialog);
  files.HoldNextWrite();
  Click(*dialog, "export");
  ASSERT_TRUE(files.WaitUntilHeld(5s));
  messages.Clear();
  check->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Shown().empty(); }, 5000));
  EXPECT_EQ(messages.Shown().front(),
            Message("正在查询或导出，请等它结束后再检查运行环境", "运行环境检查"));
  files.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Station().ManualOperationRunning(); }, 10000));

  messages.Clear();
  check->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Shown().empty(); }, 10000));
  const ShownMessage report = messages.Shown().front();
  EXPECT_EQ(report.caption, Gbk("运行环境检查"));
  const std::string text = GbkToUtf8Lossy(report.text);
  EXPECT_EQ(text.rfind("程序目录：OK ", 0), 0u) << text;
  EXPECT_NE(text.find("\n税控盘：OK 661551234567 有应答\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n其他 Kelvane：OK 本程序就是正在运行的 Kelvane"), std::string::npos);
  // Asking the disk for its number left the program's binding as it was.
  messages.Clear();
  Query(*dialog);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(RowStates(*dialog).size(), 3u);
}

}  // namespace
}  // namespace kelvane
