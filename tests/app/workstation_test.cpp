// The invoice query run end to end: a Workstation over the stand-in device library in a
// program directory of its own, with recording fakes for the ports.

#include "app/workstation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/auto_pass_report.h"
#include "app/event_log.h"
#include "memory_file_system.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

Row UnexportedRow(int number, const char* word, const std::string& fphm) {
  return {std::to_string(number), Gbk(word), kCode, fphm, Gbk("未导出"), "", ""};
}

class WorkstationQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    prompt.workstation = &workstation;
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
    stand.WriteDisk("autoStartDate=20240301\n");
    stand.WriteInvoices({Invoice("00000001", "00", "20240310"),
                         Invoice("00000002", "01", "20240312"),
                         Invoice("00000003", "00", "20240315")});
    ASSERT_TRUE(workstation.BindLibrary().Succeeded());
  }

  void QueryByDate() { workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)); }
  void QueryToday() { workstation.InvoiceQuery(InvoiceSelection::Automatic(kToday)); }

  std::string SetIni() const { return stand.Program().ReadText("set.ini"); }
  // set.ini without the memory of refused passwords.
  std::string SetSection() const {
    const std::string text = SetIni();
    return text.substr(0, text.find("[RefusedPassword]"));
  }
  // The wrong passwords the stand-in has counted since the last right one.
  std::string DiskFailures() const { return ReadFile(stand.Disk().File("state.ini")); }

  StandInDisk stand;
  RecordingListView view;
  RecordingMessages messages;
  ScriptedPrompt prompt;
  QueuedUiThread uiThread;
  Workstation workstation{stand.ProgramDir(), view, messages, prompt, uiThread};
};

TEST_F(WorkstationQueryTest, ManualQueryListsEveryInvoiceWithItsState) {
  QueryByDate();
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(Numbers(workstation.Invoices()),
            (std::vector<std::string>{"00000001", "00000002", "00000003"}));
  EXPECT_EQ(workstation.Invoices()[1].jshj, "-117000.00");
  EXPECT_EQ(workstation.Invoices()[0].xhdwmc, Gbk("杭州汽车销售有限公司"));
  EXPECT_EQ(view.rows, (std::vector<Row>{UnexportedRow(1, "正票", "00000001"),
                                         UnexportedRow(2, "负票", "00000002"),
                                         UnexportedRow(3, "正票", "00000003")}));
  // With no key for the disk the default password was tried, and it was right.
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{});
  EXPECT_EQ(SetIni(), "");
}

TEST_F(WorkstationQueryTest, RowsShowTheExportStateTheLogHolds) {
  UploadLog log(stand.ProgramDir(), [] { return LocalTime{2024, 3, 15, 10, 20, 30}; });
  log.RecordExport(kCode, "00000001", "00", "01");
  log.RecordExport(kCode, "00000003", "00", "02");
  stand.WriteInvoices(
      {Invoice("00000001", "00", "20240310"), Invoice("00000002", "02", "20240311"),
       Invoice("00000003", "03", "20240312", kToday), Invoice("00000004", "04", "20240313", kToday),
       Invoice("00000005", "02", "20240314"), Invoice("00000006", "07", "20240315")});
  QueryByDate();
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  // Blank voided forms are passed over and the row numbers close up; the log's state for
  // 00000003 is "00", so its voided state is not exported yet.
  EXPECT_EQ(view.rows, (std::vector<Row>{{"1", Gbk("正票"), kCode, "00000001", Gbk("已导出"),
                                          "2024-03-15 10:20:30", "01"},
                                         UnexportedRow(2, "正票作废", "00000003"),
                                         UnexportedRow(3, "负票作废", "00000004"),
                                         {"4", "07", kCode, "00000006", Gbk("未导出"), "", ""}}));
  EXPECT_EQ(Numbers(workstation.Invoices()),
            (std::vector<std::string>{"00000001", "00000003", "00000004", "00000006"}));
}

// The disk selects by issue date; a void in the range of an invoice issued before it is still
// a change the clerk has to export.
TEST_F(WorkstationQueryTest, ADateQueryListsWhatWasIssuedOrVoidedInItsRange) {
  stand.WriteInvoices({Invoice("00000001", "03", "20240301", "20240313"),
                       Invoice("00000002", "03", "20240302", "20240314"),
                       Invoice("00000003", "04", "20240305", "20240315"),
                       Invoice("00000004", "00", "20240313"), Invoice("00000005", "00", "20240314"),
                       Invoice("00000006", "03", "20240314", "20240315"),
                       Invoice("00000007", "00", "20240315")});
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"20240314", "20240314", {"00000002", "00000005", "00000006"}},
      {"20240314", kToday, {"00000002", "00000003", "00000005", "00000006", "00000007"}},
      {"20240301", "20240301", {"00000001"}},
      // Before the disk's start date, which the disk is asked from otherwise.
      {"20240201", "20240229", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    EXPECT_TRUE(workstation.InvoiceQuery(InvoiceSelection::ByDate(c.from, c.to)).Succeeded());
    EXPECT_EQ(Numbers(workstation.Invoices()), c.listed);
    EXPECT_EQ(view.rows.size(), c.listed.size());
  }
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

TEST_F(WorkstationQueryTest, AnUnreadableLogIsAskedOnceAndTheRowsSayTheirStateIsUnknown) {
  std::filesystem::remove(FileSystemPath(stand.Program().File("Uplog.mdb")));
  Outcome outcome = workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday));
  EXPECT_EQ(outcome.failure, Failure::kUploadLogUnusable);
  EXPECT_EQ(outcome.listed, 3);
  const ShownMessage message = Message(
      ("上传日志无法读取，发票的导出状态未知：找不到上传日志 " + stand.Program().File("Uplog.mdb") +
       "：请运行 kelvane-cli init 建立它（数据库提示：unable to open database file）")
          .c_str(),
      "提示");
  EXPECT_EQ(outcome.message, message);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{message});
  for (const Row& row : view.rows) EXPECT_EQ(row[4], Gbk("未知"));
}

TEST_F(WorkstationQueryTest, QueryByNumberRange) {
  workstation.InvoiceQuery(InvoiceSelection::ByNumber(kCode, "2", "3"));
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(view.rows, (std::vector<Row>{UnexportedRow(1, "负票", "00000002"),
                                         UnexportedRow(2, "正票", "00000003")}));
  workstation.InvoiceQuery(InvoiceSelection::ByNumber("144001900112", "1", "3"));
  EXPECT_EQ(view.rows, std::vector<Row>{});
  EXPECT_EQ(workstation.Invoices().size(), 0u);
}

TEST_F(WorkstationQueryTest, EachFailureStopsWithItsMessageAndLeavesTheListAlone) {
  struct Case {
    std::string disk;  // disk.ini
    Failure failure;
    std::string message;
    bool shownInManualMode;
    bool shownInAutomaticMode;
    std::string manualAddition = {};  // what a manual query's message says besides
  };
  const std::string number = std::string("number=") + StandInDisk::kNumber + "\n";
  const Case cases[] = {
      {"[disk]\n", Failure::kNoDisk, Gbk("没有税控盘接入电脑"), true, false},
      {"[disk]\ndisklist=0~661551234567~\n", Failure::kNoDisk, Gbk("没有税控盘接入电脑"), true,
       false},
      {"[disk]\ndisklist=1~661551234567\n", Failure::kIllegalDisk, Gbk("税控盘非法"), true, false},
      {"[disk]\n" + number + "kinds=0,2\n", Failure::kNotMotorVehicle,
       Gbk("税控盘不支持机动车行业"), true, false},
      {"[disk]\n" + number + "authtext=5qorv^20240301qorv^0qorv~\n", Failure::kNotMotorVehicle,
       Gbk("税控盘不支持机动车行业"), true, false},
      {"[disk]\n" + number + "queryresult=183\n", Failure::kDeviceError,
       Gbk("没有查询到对应的发票信息，信息代码[00B7]"), true, false},
      {"[disk]\n" + number + "tries=0\n", Failure::kPasswordLocked,
       Gbk("税控盘无法使用，密码被锁定，请到税务局解锁"), true, true},
      // Another disk's number: AuthPassword answers with an error code, which the clerk is
      // shown with the rows that are not this query's.
      {"[disk]\n" + number + "disklist=1~999999999999~\n", Failure::kDeviceError,
       Gbk("税控盘密码认证出现错误，错误码[00A1]。"), true, false,
       Gbk("\n列表未刷新，其中仍是上次查询的结果。")},
  };
  QueryByDate();
  const std::vector<Row> rows = view.rows;
  const InvoiceList invoices = workstation.Invoices();
  ASSERT_EQ(rows.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    stand.WriteDiskIni(c.disk);
    for (bool automatic : {false, true}) {
      std::vector<ShownMessage> before = messages.Shown();
      Outcome outcome =
          workstation.InvoiceQuery(automatic ? InvoiceSelection::Automatic(kToday)
                                             : InvoiceSelection::ByDate("20240301", kToday));
      const ShownMessage message{c.message + (automatic ? "" : c.manualAddition), Gbk("提示")};
      EXPECT_EQ(outcome.failure, c.failure);
      EXPECT_EQ(outcome.message, message);
      std::vector<ShownMessage> expected = before;
      if (automatic ? c.shownInAutomaticMode : c.shownInManualMode) expected.push_back(message);
      EXPECT_EQ(messages.Shown(), expected) << "automatic " << automatic;
      EXPECT_EQ(view.rows, rows);
      EXPECT_EQ(workstation.Invoices(), invoices);
    }
  }
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{});
}

// A pass exports only what its own query found: when that query fails, the list is an
// older query's (the clerk's own, of other days, perhaps left half exported on purpose), and
// none of it goes out.
TEST_F(WorkstationQueryTest, AnAutomaticPassWhoseQueryFailsExportsNothing) {
  MemoryFileSystem files;
  Workstation own{stand.ProgramDir(),
                  view,
                  messages,
                  prompt,
                  uiThread,
                  TestNow,
                  WorkstationOptions{.fileSystem = &files, .outputDir = "/out"}};
  prompt.workstation = &own;
  ASSERT_TRUE(own.BindLibrary().Succeeded());
  ASSERT_EQ(own.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).listed, 3);
  const std::string number = std::string("number=") + StandInDisk::kNumber + "\n";
  struct Case {
    std::string disk;
    Failure failure;
  };
  const Case cases[] = {
      {"[disk]\n", Failure::kNoDisk},
      {"[disk]\n" + number + "queryresult=183\n", Failure::kDeviceError},
      {"[disk]\n" + number + "kinds=0,2\n", Failure::kNotMotorVehicle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    stand.WriteDiskIni(c.disk);
    const Outcome outcome = own.SingleAutoExportPass();
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.tally.exported, 0);
    EXPECT_EQ(files.Writes().size(), 0u);
  }
  // With the disk back, the pass takes today's invoice only.
  stand.WriteDisk("autoStartDate=20240301\n");
  EXPECT_EQ(own.SingleAutoExportPass().tally.exported, 1);
  EXPECT_EQ(files.Names(), "00000003_01;");
}

TEST_F(WorkstationQueryTest, OnlyBlankVoidedFormsEmptyTheListSilently) {
  QueryByDate();
  ASSERT_EQ(view.rows.size(), 3u);
  stand.WriteInvoices({Invoice("00000007", "02", "20240310"), Invoice("00000008", "02", kToday)});
  QueryByDate();
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(view.rows, std::vector<Row>{});
  EXPECT_EQ(workstation.Invoices().size(), 0u);
}

TEST_F(WorkstationQueryTest, AWrongStoredPasswordIsAskedForAndTheAnswerStored) {
  stand.Program().Write("set.ini", "[set]\nupmode=0\n661551234567=11111111\n");
  prompt.typed = {"4710471", "22222222", "47104710"};
  QueryByDate();
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{StandInDisk::kNumber});
  EXPECT_EQ(prompt.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(prompt.messages, (std::vector<std::string>{
                                 Gbk("口令长度为8个字符，请重新输入。"),
                                 Gbk("税控盘密码认证失败。\n税控盘的回答：3，还可尝试3次。")}));
  EXPECT_EQ(prompt.notices, std::vector<std::string>{
                                Gbk("设置文件中保存的税控盘密码不正确。\n税控盘密码认证失败。\n"
                                    "税控盘的回答：4，还可尝试至少4次。")});
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(view.rows.size(), 3u);
  EXPECT_EQ(SetSection(), "[set]\nupmode=0\n661551234567=47104710\n");

  // The stored password now serves without asking.
  view.rows.clear();
  QueryByDate();
  EXPECT_EQ(prompt.shownDiskNumbers.size(), 1u);
  EXPECT_EQ(view.rows.size(), 3u);
}

// A set.ini this run may not read (kept from other users; here a directory, which stops root
// too) hides the stored password: the default one is not sent in its place, as it could spend
// one of the disk's tries.
TEST_F(WorkstationQueryTest, AnUnreadableSettingsFileStopsTheQueryBeforeAnyPasswordIsSent) {
  stand.WriteDisk("autoStartDate=20240301\npassword=12345678\n");
  std::filesystem::create_directory(FileSystemPath(stand.Program().File("set.ini")));
  const std::string text =
      "设置文件无法读取：" + stand.Program().File("set.ini") +
      "\n为免耗尽税控盘的密码尝试次数，没有向税控盘发送任何密码。\n"
      "请让管理员恢复这个文件的读写权限（它可能是以管理员身份运行本程序时留下的），"
      "然后重试。";
  Outcome manual = workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday));
  EXPECT_EQ(manual.failure, Failure::kSettingsUnreadable);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{Message(text.c_str(), "提示")});
  Outcome automatic = workstation.InvoiceQuery(InvoiceSelection::Automatic(kToday));
  EXPECT_EQ(automatic.failure, Failure::kSettingsUnreadable);
  EXPECT_EQ(automatic.message.text, Gbk(text));
  EXPECT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{});
  EXPECT_EQ(DiskFailures(), "");
}

TEST_F(WorkstationQueryTest, ACancelledPromptEndsTheQuerySilently) {
  QueryByDate();
  stand.WriteDisk("autoStartDate=20240301\npassword=12345678\n");
  prompt.typed = {"87654321"};
  QueryByDate();
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{StandInDisk::kNumber});
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(view.rows.size(), 3u);
  EXPECT_EQ(SetSection(), "");
}

TEST_F(WorkstationQueryTest, AutomaticQueryKeepsTodaysIssuedAndVoidedInvoices) {
  stand.WriteInvoices({Invoice("00000001", "00", "20240314"), Invoice("00000002", "00", kToday),
                       Invoice("00000003", "03", "20240305", kToday),
                       Invoice("00000004", "03", "20240305", "20240314"),
                       Invoice("00000005", "04", "20240314", kToday),
                       Invoice("00000006", "01", "20240314", kToday),
                       Invoice("00000007", "02", kToday), Invoice("00000008", "03", kToday, kToday),
                       Invoice("00000009", "01", kToday)});
  view.rows = {UnexportedRow(1, "正票", "00000099")};
  QueryToday();
  EXPECT_EQ(Numbers(workstation.Invoices()),
            (std::vector<std::string>{"00000002", "00000003", "00000005", "00000008", "00000009"}));
  EXPECT_EQ(workstation.Invoices()[2].jshj, "-117000.00");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(view.rows, std::vector<Row>{UnexportedRow(1, "正票", "00000099")});
}

TEST_F(WorkstationQueryTest, TheWorkersPasswordRequestRunsOnTheUserInterfaceThread) {
  stand.Program().Write("set.ini", "[set]\n661551234567=11111111\n");
  prompt.typed = {"22222222", "47104710"};
  std::thread worker([this] { QueryToday(); });
  ASSERT_TRUE(uiThread.RunNext(std::chrono::seconds(30)));
  worker.join();
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{StandInDisk::kNumber});
  EXPECT_EQ(prompt.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(prompt.messages,
            std::vector<std::string>{Gbk("税控盘密码认证失败。\n税控盘的回答：3，还可尝试3次。")});
  EXPECT_EQ(Numbers(workstation.Invoices()), std::vector<std::string>{"00000003"});
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(SetSection(), "[set]\n661551234567=47104710\n");
}

// A disk locks itself after a few wrong passwords, and only the tax office can undo that. A
// refused stored password is therefore sent once, and then never again without a person:
// not by the next manual query, not by the worker's passes, not after a restart.
TEST_F(WorkstationQueryTest, ARefusedStoredPasswordIsNeverSentAgainUntilAPersonGivesOne) {
  stand.WriteDisk("autoStartDate=20240301\npassword=12345678\ntries=3\n");
  stand.Program().Write("set.ini", "[set]\n661551234567=11111111\n");
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).failure,
              Failure::kPasswordCancelled);
    std::thread worker([this] {
      EXPECT_EQ(workstation.InvoiceQuery(InvoiceSelection::Automatic(kToday)).failure,
                Failure::kPasswordCancelled);
    });
    ASSERT_TRUE(uiThread.RunNext(std::chrono::seconds(30)));
    worker.join();
  }
  {
    ScriptedPrompt restartedPrompt;
    Workstation restarted(stand.ProgramDir(), view, messages, restartedPrompt, uiThread);
    restartedPrompt.workstation = &restarted;
    ASSERT_TRUE(restarted.BindLibrary().Succeeded());
    EXPECT_EQ(restarted.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).failure,
              Failure::kPasswordCancelled);
    EXPECT_EQ(restartedPrompt.shownDiskNumbers.size(), 1u);
  }
  EXPECT_EQ(prompt.shownDiskNumbers.size(), 20u);
  EXPECT_EQ(DiskFailures(), "[state]\nfailures=1\n");
  EXPECT_EQ(SetSection(), "[set]\n661551234567=11111111\n");

  // A person's right password is stored and sent from then on.
  prompt.typed = {"12345678"};
  EXPECT_TRUE(workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).Succeeded());
  EXPECT_TRUE(workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).Succeeded());
  EXPECT_EQ(prompt.shownDiskNumbers.size(), 21u);
  EXPECT_EQ(SetSection(), "[set]\n661551234567=12345678\n");
}

// A set.ini that cannot be read may hold the disk's password: the default sent in its place
// would spend one of the disk's tries, pass after pass.
TEST_F(WorkstationQueryTest, AnUnreadableSettingsFileSendsNoPassword) {
  stand.WriteDisk("autoStartDate=20240301\npassword=12345678\ntries=3\n");
  std::filesystem::create_directory(FileSystemPath(stand.Program().File("set.ini")));
  const ShownMessage why{UnreadableSettingsMessage(workstation.ProgramSettings()), Gbk("提示")};
  for (bool automatic : {false, true}) {
    Outcome outcome =
        workstation.InvoiceQuery(automatic ? InvoiceSelection::Automatic(kToday)
                                           : InvoiceSelection::ByDate("20240301", kToday));
    EXPECT_EQ(outcome.failure, Failure::kSettingsUnreadable);
    EXPECT_EQ(outcome.message, why);
  }
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{why});
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{});
  EXPECT_EQ(DiskFailures(), "");
}

TEST_F(WorkstationQueryTest, APasswordRefusedBeforeAndAcceptedFromThePromptIsSentAgain) {
  stand.Program().Write("set.ini", "[set]\n661551234567=11111111\n");
  stand.WriteDisk("autoStartDate=20240301\npassword=11111111\n");
  Settings(stand.ProgramDir()).RememberRefusal(StandInDisk::kNumber, "11111111");
  // The tax office has reset the disk, and the clerk gives the same password again.
  prompt.typed = {"11111111"};
  EXPECT_TRUE(workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).Succeeded());
  EXPECT_TRUE(workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).Succeeded());
  EXPECT_EQ(prompt.shownDiskNumbers.size(), 1u);
}

TEST_F(WorkstationQueryTest, TheWorkerGoesOnOnlyWithAPasswordTheDiskAcceptedInThatShowing) {
  // An earlier request of this run was answered with the right password.
  stand.Program().Write("set.ini", "[set]\n661551234567=11111111\n");
  prompt.typed = {"47104710"};
  std::thread first([this] { QueryToday(); });
  ASSERT_TRUE(uiThread.RunNext(std::chrono::seconds(30)));
  first.join();
  ASSERT_EQ(workstation.Invoices().size(), 1u);

  // The disk's password changes; the clerk types seven characters, then cancels.
  stand.WriteDisk("autoStartDate=20240301\npassword=12345678\n");
  prompt.typed = {"1234567"};
  Outcome outcome;
  std::thread second(
      [&] { outcome = workstation.InvoiceQuery(InvoiceSelection::Automatic(kToday)); });
  ASSERT_TRUE(uiThread.RunNext(std::chrono::seconds(30)));
  second.join();
  EXPECT_EQ(outcome.failure, Failure::kPasswordCancelled);
  EXPECT_EQ(workstation.PasswordState().password, "1234567");
  EXPECT_EQ(DiskFailures(), "[state]\nfailures=1\n");
}

TEST_F(WorkstationQueryTest, ACancelledRequestEndsTheWorkersQuery) {
  stand.WriteDisk("autoStartDate=20240301\npassword=12345678\n");
  std::thread worker([this] { QueryToday(); });
  ASSERT_TRUE(uiThread.RunNext(std::chrono::seconds(30)));
  worker.join();
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{StandInDisk::kNumber});
  EXPECT_EQ(workstation.Invoices().size(), 0u);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

// The technician's trail of a morning: the start, a refused stored password and the clerk's
// tries, the passes and their failures, a mode switch, the end. No password is ever in it.
TEST_F(WorkstationQueryTest, TheEventLogTellsWhatHappenedWithoutAPassword) {
  TempDir output;
  WorkstationOptions options;
  options.outputDir = output.Path();
  options.eventSource = Gbk("桌面程序");
  ScriptedPrompt clerk;
  Workstation station(
      stand.ProgramDir(), view, messages, clerk, uiThread,
      [] { return LocalTime{2024, 3, 15, 9, 0, 0}; }, options);
  clerk.workstation = &station;
  ASSERT_TRUE(station.BindLibrary().Succeeded());
  stand.Program().Write("set.ini", "[set]\n661551234567=11111111\n");
  clerk.typed = {"22222222", "47104710"};
  Outcome outcome;
  std::thread worker([&] { outcome = station.SingleAutoExportPass(); });
  ASSERT_TRUE(uiThread.RunNext(std::chrono::seconds(30)));
  worker.join();
  ASSERT_TRUE(outcome.Succeeded());
  stand.WriteDiskIni("[disk]\n");
  ASSERT_EQ(station.SingleAutoExportPass().failure, Failure::kNoDisk);
  station.SwitchToManual();
  station.ExitProgram();

  const std::string log = stand.Program().Read(kEventLogFileName);
  EXPECT_EQ(log,
            "2024-03-15 09:00:00 启动：桌面程序\n"
            "2024-03-15 09:00:00 设置文件中保存的税控盘密码不正确。；税控盘密码认证失败。；"
            "税控盘的回答：4，还可尝试至少4次。\n"
            "2024-03-15 09:00:00 密码窗口：税控盘密码认证失败。；税控盘的回答：3，还可尝试3次。\n"
            "2024-03-15 09:00:00 自动导出：今天的发票 1 张，导出 1 张，失败 0 张\n"
            "2024-03-15 09:00:00 自动导出未完成：没有税控盘接入电脑（导出 0 张，失败 0 张）\n"
            "2024-03-15 09:00:00 切换到手动导出模式\n"
            "2024-03-15 09:00:00 退出：桌面程序\n");
  for (const char* password : {"11111111", "22222222", "47104710"}) {
    EXPECT_EQ(log.find(password), std::string::npos) << password;
  }
}

// A pass that wrote a field without a byte the device handed over is a success, and says
// which invoice and which field lost it: on a line of the trail of its own, after the pass's
// line, and in a warning of the notification area.
TEST_F(WorkstationQueryTest, AnAutomaticPassTellsWhichFieldLostAByte) {
  MemoryFileSystem files;
  Workstation station(stand.ProgramDir(), view, messages, prompt, uiThread, TestNow,
                      WorkstationOptions{.fileSystem = &files, .outputDir = "/out"});
  prompt.workstation = &station;
  ASSERT_TRUE(station.BindLibrary().Succeeded());
  std::map<std::string, std::string> invoice = Invoice("00000009", "00", kToday);
  invoice["bz"] =
      "A\x01"
      "B";
  stand.WriteInvoices({invoice});
  const Outcome outcome = station.SingleAutoExportPass();
  ASSERT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.tally.exported, 1);
  const std::string altered =
      "有1张发票的内容含有不是 GBK 文字的字节或控制字符，导出文件中已将其去掉（控制字符换成空格）："
      "发票代码 144001900111 号码 00000009 的备注（bz）。请在开票软件中核对这些发票，必要时改正后"
      "再导出";
  EXPECT_EQ(stand.Program().Read(kEventLogFileName),
            "2024-03-15 10:15:00 自动导出：今天的发票 1 张，导出 1 张，失败 0 张\n"
            "2024-03-15 10:15:00 " +
                altered + "\n");
  const AutoPassTexts report = DescribeAutoPass(outcome, TestNow());
  EXPECT_EQ(report.noticeTitle, Gbk("自动导出：请核对发票内容"));
  EXPECT_EQ(report.noticeText, Gbk(altered));
  EXPECT_EQ(report.status, Gbk("上次自动导出 10:15：导出 1 张，失败 0 张"));
}

TEST(WorkstationBinding, AMissingLibraryIsReportedAndNothingIsQueried) {
  TempDir program;
  RecordingListView view;
  RecordingMessages messages;
  ScriptedPrompt prompt;
  QueuedUiThread uiThread;
  Workstation workstation(program.Dir(), view, messages, prompt, uiThread);
  prompt.workstation = &workstation;
  EXPECT_EQ(workstation.BindLibrary().failure, Failure::kLibraryNotBound);
  // The binding tells why, on a second line; a query after it only that it cannot go on.
  const std::string path = program.File(kTaxDiskLibraryName);
  const std::string why =
      "找不到 " + path + "，请把税控盘厂商提供的 " + kTaxDiskLibraryName + " 放进程序目录";
  const ShownMessage unbound = Message(("初始化程序失败\n" + why).c_str(), "提示");
  const ShownMessage failed = Message("初始化程序失败", "提示");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{unbound});

  EXPECT_EQ(workstation.InvoiceQuery(InvoiceSelection::Automatic(kToday)).failure,
            Failure::kLibraryNotBound);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{unbound});
  EXPECT_EQ(workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).failure,
            Failure::kLibraryNotBound);
  EXPECT_EQ(messages.Shown(), (std::vector<ShownMessage>{unbound, failed}));

  PasswordDialogState& state = workstation.PasswordState();
  state.diskNumber = "661551234567";
  state.password = "47104710";
  EXPECT_EQ(workstation.CheckPassword(state).message.text, Gbk("初始化程序失败"));
}

}  // namespace
}  // namespace kelvane
