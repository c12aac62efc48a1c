// The Query and Export buttons of both desktop windows over the stand-in device library: a form
// the check refuses never makes the window look busy, and the message that closes a query or an
// export comes only once the window has stopped looking busy, whatever the end was.

#include "desktop/manual_buttons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_lock.h"
#include "taxdisk/tax_disk_library.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPatience(30000);

// What the window showed, each step with the number of messages shown before it.
class RecordingBusyView : public BusyView {
 public:
  explicit RecordingBusyView(RecordingMessages& shownMessages) : shown(shownMessages) {}

  void SetBusy(Busy busy) override {
    const char* names[] = {"idle", "querying", "exporting"};
    Record(names[static_cast<int>(busy)]);
    idle = busy == Busy::kIdle;
  }
  void ShowExportProgress(int done, int total) override {
    Record("progress " + std::to_string(done) + "/" + std::to_string(total));
  }

  std::vector<std::string> steps;
  bool idle = true;

 private:
  void Record(const std::string& step) {
    steps.push_back(step + " after " + std::to_string(shown.Shown().size()) + " messages");
  }

  RecordingMessages& shown;
};

class ManualButtonsTest : public testing::Test, protected ThreadedWorkstation {
 protected:
  void SetUp() override {
    stand.WriteDisk("autoStartDate=20240301\n");
    stand.WriteInvoices({Invoice("00000001", "00", kToday), Invoice("00000002", "00", kToday)});
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
    Open();
  }

  static QueryForm ByDate(const char* from, const char* to) {
    QueryForm form;
    form.dateFrom = from;
    form.dateTo = to;
    return form;
  }
  static QueryForm ByNumber(const char* code, const char* first, const char* last) {
    QueryForm form;
    form.byDate = false;
    form.invoiceCode = code;
    form.numberFrom = first;
    form.numberTo = last;
    return form;
  }

  // Plays the user-interface thread until the operation the button started has ended.
  void Settle() {
    while (workstation->ManualOperationRunning() && uiThread.RunNext(kPatience)) {
    }
    ASSERT_FALSE(workstation->ManualOperationRunning());
  }

  void PressQueryAndSettle(const QueryForm& form) {
    PressQuery(*workstation, form, window);
    Settle();
  }
  void PressExportAndSettle(bool allowRepeat) {
    PressExport(*workstation, allowRepeat, window);
    Settle();
  }

  RecordingBusyView window{shown};
};

TEST_F(ManualButtonsTest, ARefusedFormIsToldWithoutTheWindowEverLookingBusy) {
  struct Case {
    QueryForm form;
    const char* refusal;
  };
  const Case cases[] = {
      {ByDate(kToday, "20240301"), "起始日期不能大于终止日期"},
      {ByNumber("", "1", "3"), "请输入发票代码"},
      {ByNumber(kCode, "", "3"), "请输入起始发票号码"},
      {ByNumber(kCode, "3", ""), "请输入终止发票号码"},
      {ByNumber(kCode, "10", "9"), "起始号码不能大于终止号码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    shown.Clear();
    window.steps.clear();
    PressQueryAndSettle(c.form);
    EXPECT_EQ(window.steps, std::vector<std::string>{});
    EXPECT_EQ(shown.Shown(), std::vector<ShownMessage>{Message(c.refusal)});
  }
  EXPECT_EQ(view.rows.size(), 0u);
}

TEST_F(ManualButtonsTest, TheMessageThatClosesAQueryComesOnceTheWindowIsIdle) {
  struct Case {
    const char* disk;  // the stand-in disk's settings
    std::vector<ShownMessage> messages;
  };
  const Case cases[] = {
      {"autoStartDate=20240301\n", {}},
      {"autoStartDate=20240301\nqueryresult=183\n",
       {Message("没有查询到对应的发票信息，信息代码[00B7]", "提示")}},
      {"autoStartDate=20240301\ntries=0\n",
       {Message("税控盘无法使用，密码被锁定，请到税务局解锁", "提示")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    stand.WriteDisk(c.disk);
    shown.Clear();
    window.steps.clear();
    PressQueryAndSettle(ByDate("20240301", kToday));
    EXPECT_EQ(window.steps,
              (std::vector<std::string>{"querying after 0 messages", "idle after 0 messages"}));
    EXPECT_EQ(shown.Shown(), c.messages);
  }
}

TEST_F(ManualButtonsTest, TheMessageThatClosesAnExportComesOnceTheWindowIsIdle) {
  PressQueryAndSettle(ByDate("20240301", kToday));
  ASSERT_EQ(view.rows.size(), 2u);
  struct Case {
    const char* name;
    bool holdLock;  // another export holds the program directory's export lock
    std::vector<std::string> steps;
    const char* message;
  };
  const Case cases[] = {
      {"refused",
       true,
       {"exporting after 0 messages", "idle after 0 messages"},
       "另一个导出正在进行，请稍后再试"},
      {"exported",
       false,
       {"exporting after 0 messages", "progress 0/2 after 0 messages",
        "progress 2/2 after 0 messages", "idle after 0 messages"},
       "导出完毕\n已导出2张发票，文件在 /out"},
      {"nothing to do",
       false,
       {"exporting after 0 messages", "idle after 0 messages"},
       "所有发票之前都已经进行过导出，无须重复导出\n（查询范围：2024-03-01 至 2024-03-15）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileLock other(stand.Program().File("Uplog.mdb.lock"));
    if (c.holdLock) {
      ASSERT_EQ(other.TryLock(), FileLock::Result::kLocked);
    }
    shown.Clear();
    window.steps.clear();
    PressExportAndSettle(false);
    EXPECT_EQ(window.steps, c.steps);
    ASSERT_EQ(shown.Shown().size(), 1u);
    EXPECT_EQ(shown.Shown()[0].text, Gbk(c.message));
  }
}

// An old range left in the form must not read like "today is done".
TEST_F(ManualButtonsTest, AnExportWithNothingToDoNamesTheQueriedRange) {
  struct Case {
    QueryForm form;
    const char* range;
  };
  const Case cases[] = {
      {ByDate("20240301", "20240315"), "2024-03-01 至 2024-03-15"},
      {ByNumber(kCode, "00000001", "00000002"), "发票代码 144001900111，号码 00000001 至 00000002"},
  };
  PressQueryAndSettle(ByDate("20240301", kToday));
  PressExportAndSettle(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    PressQueryAndSettle(c.form);
    shown.Clear();
    PressExportAndSettle(false);
    ASSERT_EQ(shown.Shown().size(), 1u);
    EXPECT_EQ(
        GbkToUtf8Lossy(shown.Shown()[0].text),
        std::string("所有发票之前都已经进行过导出，无须重复导出\n（查询范围：") + c.range + "）");
  }
}

// The tray's check asks the disk through the program's own binding, away from the
// user-interface thread, and never while a query or an export has the manual thread.
TEST_F(ManualButtonsTest, TheEnvironmentCheckUsesTheProgramsBindingOnTheManualThread) {
  // A second binding of the library would find no file now; the program's binding still
  // answers.
  std::filesystem::rename(FileSystemPath(stand.Program().File(kTaxDiskLibraryName)),
                          FileSystemPath(stand.Program().File("moved")));
  const std::string failuresBefore = ReadFile(stand.Disk().File("state.ini"));

  PressQuery(*workstation, ByDate("20240301", kToday), window);
  EXPECT_FALSE(workstation->StartEnvironmentCheck(
      {}, [](std::vector<CheckLine>) { ADD_FAILURE() << "a check beside a query"; }));
  Settle();

  std::vector<std::string> report;
  bool told = false;
  ASSERT_TRUE(workstation->StartEnvironmentCheck("kelvane", [&](std::vector<CheckLine> lines) {
    told = true;
    for (const CheckLine& line : lines) report.push_back(GbkToUtf8Lossy(CheckLineText(line)));
  }));
  // The report comes through the user-interface thread's queue, once the work has ended.
  EXPECT_FALSE(told);
  EXPECT_TRUE(workstation->ManualOperationRunning());
  Settle();
  ASSERT_TRUE(told);
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[2],
            "设备库入口：OK GetAllSKPBSPNo、AuthPassword、QueryJdcFP、skpRelease 都已找到");
  EXPECT_EQ(report[3], "税控盘：OK 661551234567 有应答");
  EXPECT_EQ(report.back(), "其他 Kelvane：OK 本程序就是正在运行的 Kelvane，不会再运行第二个");
  // The output directory is the program's own.
  bool outputNamed = false;
  for (const std::string& line : report)
    outputNamed |= line.rfind("输出目录：", 0) == 0 && line.find("/out") != std::string::npos;
  EXPECT_TRUE(outputNamed);
  EXPECT_EQ(ReadFile(stand.Disk().File("state.ini")), failuresBefore);
  // The binding is the program's still: the next query is answered.
  shown.Clear();
  PressQueryAndSettle(ByDate("20240301", kToday));
  EXPECT_EQ(view.rows.size(), 2u);
  EXPECT_TRUE(shown.Shown().empty());
}

// A session that ends during an export: the invoice under way is finished and the files
// written are recorded, nothing more is started, and the closing message, which nobody could
// answer, goes to the event log.
TEST_F(ManualButtonsTest, AtTheSessionsEndTheExportUnderWayIsRecordedWithoutAMessage) {
  PressQueryAndSettle(ByDate("20240301", kToday));
  files.HoldNextWrite();
  shown.Clear();
  PressExport(*workstation, false, window);
  ASSERT_TRUE(files.WaitUntilHeld(kPatience));
  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(50));
    files.Release();
  });
  workstation->SessionEnding();
  release.join();
  EXPECT_FALSE(workstation->ManualOperationRunning());
  EXPECT_TRUE(shown.Shown().empty());
  EXPECT_EQ(files.Writes().size(), 1u);
  std::string error;
  int logged = 0;
  ASSERT_TRUE(workstation->Log().ListEntries(
      {}, {}, [&](LogEntry&&) { ++logged; }, &error))
      << error;
  EXPECT_EQ(logged, 1);
  const std::string events = ReadFile(workstation->Events().Path());
  EXPECT_NE(events.find("会话结束时的导出：导出已取消；已导出1张发票"), std::string::npos)
      << events;
  // The session's end called off: the clerk is told again.
  PressExportAndSettle(false);
  ASSERT_EQ(shown.Shown().size(), 1u);
  EXPECT_EQ(shown.Shown()[0].text.rfind(Gbk("导出完毕"), 0), 0u);
}

}  // namespace
}  // namespace kelvane
