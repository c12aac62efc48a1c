// The main window over the stand-in device library in a program directory of its own: start
// mode and size, the query form, manual export, mode switches, the worker's password request,
// the exit, the hidden log button, and the keys.

#include "gui/main_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

#include "gui/report_list.h"
#include "gui_test_support.h"
#include "memory_file_system.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "uplog/create_upload_log.h"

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
    auto dialog = std::make_unique<MainDialog>(stand.ProgramDir(), messages, options);
    dialog->Initialise();
    return dialog;
  }

  template <typename Widget>
  static Widget* Control(const MainDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static InvoiceTable* List(const MainDialog& dialog) {
    return Control<InvoiceTable>(dialog, "invoiceList");
  }
  static void Click(const MainDialog& dialog, const char* name) {
    Control<QAbstractButton>(dialog, name)->click();
  }
  static void QueryNumbers(const MainDialog& dialog, const char* code, const char* first,
                           const char* last) {
    Control<QRadioButton>(dialog, "byNumber")->setChecked(true);
    Control<QLineEdit>(dialog, "invoiceCode")->setText(code);
    Control<QLineEdit>(dialog, "numberFrom")->setText(first);
    Control<QLineEdit>(dialog, "numberTo")->setText(last);
    Click(dialog, "query");
  }

  // Each row as "number exported time-present sequence", UTF-8.
  static std::vector<std::string> RowStates(const MainDialog& dialog) {
    std::vector<std::string> rows;
    const InvoiceTable* list = List(dialog);
    for (int row = 0; row < list->RowCount(); ++row) {
      rows.push_back(list->CellText(row, 3) + " " + GbkToUtf8Lossy(list->CellText(row, 4)) + " " +
                     (list->CellText(row, 5).empty() ? "-" : "time") + " " +
                     list->CellText(row, 6));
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
    for (const auto& entry : std::filesystem::directory_iterator(output.Path(), error)) {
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

  StandInDisk stand;
  TempDir output;
  RecordingMessages messages;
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
    EXPECT_EQ(dialog->Core().AutoMode(), c.automatic);
    EXPECT_EQ(Control<QGroupBox>(*dialog, "manualGroup")->isHidden(), c.automatic);
    EXPECT_TRUE(Control<QRadioButton>(*dialog, "byDate")->isChecked());
    EXPECT_EQ(Control<QDateEdit>(*dialog, "dateFrom")->date(), QDate::currentDate());
    dialog->ExitProgram();
  }
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

TEST_F(MainDialogTest, WithoutTheDeviceLibraryTheWindowKeepsItsFirstSizeAndNoMode) {
  std::filesystem::remove(stand.Program().File("libskp.so"));
  StoreMode("1");
  auto dialog = Open();
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{Message("初始化程序失败", "提示")});
  EXPECT_EQ(dialog->size(), kTemplateSize);
  EXPECT_FALSE(Control<QRadioButton>(*dialog, "autoExport")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*dialog, "manualExport")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*dialog, "byDate")->isChecked());
  EXPECT_FALSE(dialog->Core().AutoMode());
  EXPECT_EQ(Control<QDateEdit>(*dialog, "dateTo")->date(), QDate::currentDate());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("机动车发票导出v1.7"));
}

TEST_F(MainDialogTest, TheListHasSevenCentredColumnsWithGridLinesAndRowSelection) {
  StoreMode("0");
  auto dialog = Open();
  const InvoiceTable* list = List(*dialog);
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
  Click(*dialog, "query");
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, 2)->textAlignment(), Qt::AlignCenter);
  EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("正票"));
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
      {kCode, "9", "10", "起始号码不能大于终止号码"},  // compared as texts
      {kCode, "09", "10", nullptr},
      {kCode, "00000002", "00000002", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " to " + c.last);
    messages.Clear();
    List(*dialog)->DeleteAllRows();
    QueryNumbers(*dialog, c.code, c.first, c.last);
    if (c.refusal) {
      EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{Message(c.refusal)});
      EXPECT_EQ(List(*dialog)->RowCount(), 0);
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
  Click(*dialog, "query");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{Message("起始日期不能大于终止日期")});
  EXPECT_EQ(List(*dialog)->RowCount(), 0);

  messages.Clear();
  to->setDate(QDate(2024, 3, 11));
  Click(*dialog, "query");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(RowStates(*dialog), std::vector<std::string>{"00000002 未导出 - "});
  EXPECT_EQ(from->displayFormat(), "yyyy/M/d");
}

TEST_F(MainDialogTest, ExportMarksTheRowsAndTheRepeatBoxExportsThemAgain) {
  StoreMode("0");
  auto dialog = Open();
  Click(*dialog, "query");
  List(*dialog)->SetCellText(1, 4, Gbk("已导出"));  // as if the log held it
  List(*dialog)->SetCellText(1, 6, "01");
  Click(*dialog, "export");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{ExportDone(2)});
  EXPECT_EQ(RowStates(*dialog),
            (std::vector<std::string>{"00000001 已导出 time 01", "00000002 已导出 - 01",
                                      "00000003 已导出 time 01"}));
  EXPECT_EQ(Exported(), (std::set<std::string>{"00000001_01", "00000003_01"}));

  messages.Clear();
  Click(*dialog, "export");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{
                                  Message("所有发票之前都已经进行过导出，无须重复导出", "提示")});

  messages.Clear();
  Click(*dialog, "allowRepeat");
  Click(*dialog, "export");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{ExportDone(3)});
  EXPECT_EQ(RowStates(*dialog),
            (std::vector<std::string>{"00000001 已导出 time 02", "00000002 已导出 time 02",
                                      "00000003 已导出 time 02"}));
  EXPECT_EQ(Exported().size(), 5u);

  // A new query shows what the log now holds.
  Click(*dialog, "query");
  EXPECT_EQ(RowStates(*dialog)[0], "00000001 已导出 time 02");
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
  EXPECT_EQ(List(*dialog)->RowCount(), 0);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});

  // Hidden where the icon can bring the window back, else minimised; either way it lives on.
  auto putAway = [&] { return TrayIcon::Available() ? dialog->isHidden() : dialog->isMinimized(); };
  QTest::keyClick(Control<QLineEdit>(*dialog, "invoiceCode"), Qt::Key_Escape);
  EXPECT_TRUE(putAway());
  emit dialog->Tray().Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(dialog->isVisible());
  dialog->showNormal();
  dialog->close();
  EXPECT_TRUE(putAway());
  EXPECT_TRUE(dialog->Tray().Present());
}

TEST_F(MainDialogTest, SwitchingModesMovesTheWorkerAndKeepsTheTopLeftCorner) {
  StoreMode("0");
  auto dialog = Open(20ms);
  dialog->move(40, 30);
  Click(*dialog, "query");
  ASSERT_EQ(List(*dialog)->RowCount(), 3);

  Click(*dialog, "autoExport");
  Click(*dialog, "autoExport");  // already automatic: no second worker
  EXPECT_EQ(dialog->geometry(), QRect(QPoint(40, 30), MainDialog::kAutomaticSize));
  EXPECT_TRUE(Control<QGroupBox>(*dialog, "manualGroup")->isHidden());
  EXPECT_EQ(Upmode(), "1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Exported().size() == 3; }, 5000));

  Click(*dialog, "manualExport");
  EXPECT_EQ(dialog->geometry(), QRect(QPoint(40, 30), MainDialog::kManualSize));
  EXPECT_FALSE(Control<QGroupBox>(*dialog, "manualGroup")->isHidden());
  EXPECT_EQ(List(*dialog)->RowCount(), 0);
  EXPECT_EQ(Upmode(), "0");
  EXPECT_FALSE(dialog->Core().AutoMode());
  // No worker is left to export an invoice issued now, however many passes it would take.
  stand.WriteInvoices(
      {Invoice("00000001"), Invoice("00000002"), Invoice("00000003"), Invoice("00000004")});
  QTest::qWait(200);
  EXPECT_EQ(Exported().size(), 3u);
  Click(*dialog, "export");  // the emptied list exports nothing, silently
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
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

TEST_F(MainDialogTest, TheHiddenLogButtonOpensTheLogViewer) {
  StoreMode("0");
  auto dialog = Open();
  auto* button = Control<QPushButton>(*dialog, "showUploadLog");
  EXPECT_TRUE(button->isHidden());
  QString title;
  OnNextModal([&](QWidget* viewer) {
    title = viewer->windowTitle();
    QTest::keyClick(viewer, Qt::Key_Escape);
  });
  button->click();
  EXPECT_EQ(title, QStringLiteral("上传日志"));
}

}  // namespace
}  // namespace kelvane
