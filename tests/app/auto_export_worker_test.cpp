// The automatic worker and the mode switches end to end: a Workstation over the stand-in
// device library, with a short wait between passes and export files kept in memory.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "app/workstation.h"
#include "log_sql.h"
#include "memory_file_system.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kInterval(30);
// A wait that no test sees the end of.
constexpr std::chrono::hours kNoPass(1);
// Long enough for anything that should happen, short enough to end a broken test.
constexpr milliseconds kPatience(30000);

const ShownMessage kLocked = Message("税控盘无法使用，密码被锁定，请到税务局解锁", "提示");

class AutoExportWorkerTest : public testing::Test, protected ThreadedWorkstation {
 protected:
  void SetUp() override {
    stand.WriteDisk("autoStartDate=20240301\n");
    stand.WriteInvoices({Invoice("00000001", "00", kToday), Invoice("00000002", "01", kToday),
                         Invoice("00000003", "00", kToday), Invoice("00000004", "00", "20240314")});
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
    Open(kInterval);
  }
};

TEST_F(AutoExportWorkerTest, TheFirstPassComesAfterOneFullWaitOnTheWorkersThread) {
  const auto start = std::chrono::steady_clock::now();
  workstation->SwitchToAutomatic();
  EXPECT_TRUE(workstation->AutoMode());
  ASSERT_TRUE(files.WaitForWrites(3, kPatience));
  const std::vector<WrittenFile> written = files.Writes();
  EXPECT_GE(written.front().time - start, kInterval);
  EXPECT_NE(written.front().thread, std::this_thread::get_id());
  EXPECT_EQ(SetIni(), "[set]\nupmode=1\n");

  workstation->SwitchToManual();
  EXPECT_FALSE(workstation->AutoMode());
  EXPECT_EQ(files.Names(), "00000001_01;00000002_01;00000003_01;");
  EXPECT_EQ(SetIni(), "[set]\nupmode=0\n");
  EXPECT_EQ(shown.Shown(), std::vector<ShownMessage>{});
}

TEST_F(AutoExportWorkerTest, EachPassOfTheWorkerIsToldAndTheModeIsKeptWhenAsked) {
  std::mutex mutex;
  std::vector<Outcome> passes;
  workstation = std::make_unique<Workstation>(
      stand.ProgramDir(), view, messages, prompt, uiThread, TestNow,
      WorkstationOptions{.fileSystem = &files,
                         .outputDir = "/out",
                         .autoExportInterval = kInterval,
                         .autoPassEnded = [&](const Outcome& outcome) {
                           std::lock_guard lock(mutex);
                           passes.push_back(outcome);
                         }});
  prompt.workstation = workstation.get();
  ASSERT_TRUE(workstation->BindLibrary().Succeeded());
  workstation->SwitchToAutomatic(ModeStorage::kKeep);
  ASSERT_TRUE(files.WaitForWrites(3, kPatience));
  workstation->ExitProgram();
  std::lock_guard lock(mutex);
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes.front().tally.exported, 3);
  EXPECT_EQ(SetIni(), "");
}

TEST_F(AutoExportWorkerTest, SwitchingToAutomaticAgainStartsNoSecondWorker) {
  // A log that forgets makes every pass write every file again (each taken away by the upload
  // client at once), so each shows whose it was.
  ASSERT_TRUE(RunOnLog(stand.Program().File("Uplog.mdb"), kLogForgetsEveryRow));
  files.TakeFilesAway();
  workstation->SwitchToAutomatic();
  workstation->SwitchToAutomatic();
  ASSERT_TRUE(files.WaitForWrites(3, kPatience));
  workstation->SwitchToAutomatic();
  ASSERT_TRUE(files.WaitForWrites(12, kPatience));
  workstation->SwitchToManual();
  std::set<std::thread::id> writers;
  for (const WrittenFile& file : files.Writes()) writers.insert(file.thread);
  EXPECT_EQ(writers.size(), 1u);
}

TEST_F(AutoExportWorkerTest, SwitchingToManualWhileTheWorkerWaitsEndsItAtOnce) {
  Open(kNoPass);
  workstation->InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday));
  ASSERT_EQ(view.rows.size(), 4u);
  workstation->SwitchToAutomatic();
  // Returns at once, not after the worker's wait.
  workstation->SwitchToManual();
  EXPECT_EQ(view.rows, std::vector<Row>{});
  // What the query found is kept, but with the listing emptied the export button does nothing.
  EXPECT_EQ(workstation->Invoices().size(), 4u);
  workstation->ExportListed(false);
  EXPECT_EQ(shown.Shown(), std::vector<ShownMessage>{});
  EXPECT_EQ(files.Names(), "");
  EXPECT_EQ(SetIni(), "[set]\nupmode=0\n");
}

TEST_F(AutoExportWorkerTest, ASinglePassStartsNoWorkerAndLeavesTheModeAlone) {
  workstation->SingleAutoExportPass();
  EXPECT_EQ(files.Names(), "00000001_01;00000002_01;00000003_01;");
  EXPECT_FALSE(workstation->AutoMode());
  // Were a worker running, its first pass would come after kInterval and write again.
  std::filesystem::remove(FileSystemPath(stand.Program().File("Uplog.mdb")));
  std::this_thread::sleep_for(kInterval * 4);
  EXPECT_EQ(files.Writes().size(), 3u);
  EXPECT_EQ(SetIni(), "");
}

TEST_F(AutoExportWorkerTest, AnInvoiceGoesOutOncePerStateAndAgainWhenVoidedToday) {
  // The passes run on the test's thread while the worker waits.
  Open(kNoPass);
  workstation->SwitchToAutomatic();
  Outcome first = workstation->AutoExportPass();
  Outcome second = workstation->AutoExportPass();
  EXPECT_EQ(files.Names(), "00000001_01;00000002_01;00000003_01;");
  EXPECT_TRUE(first.Succeeded());
  EXPECT_EQ(first.listed, 3);
  EXPECT_EQ(first.tally.exported, 3);
  EXPECT_EQ(second.tally.exported, 0);
  EXPECT_EQ(second.tally.skipped, 3);
  // Each pass first removes what killed exports left behind.
  EXPECT_EQ(files.Calls().front(), "remove-stale /out");

  stand.WriteInvoices({Invoice("00000001", "03", kToday, kToday), Invoice("00000002", "01", kToday),
                       Invoice("00000003", "00", kToday)});
  workstation->AutoExportPass();
  workstation->AutoExportPass();
  EXPECT_EQ(files.Names(), "00000001_01;00000002_01;00000003_01;00000001_02;");
  EXPECT_NE(files.Writes().back().bytes.find("<fpbz>1</fpbz>\r\n<zfrq>2024-03-15</zfrq>"),
            std::string::npos);
  std::string upTime, upSeq;
  EXPECT_EQ(workstation->Log().FindEntry(kCode, "00000001", "03", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upSeq, "02");
}

TEST_F(AutoExportWorkerTest, WithoutALogNoPassExportsAnythingAndEachSaysWhy) {
  std::filesystem::remove(FileSystemPath(stand.Program().File("Uplog.mdb")));
  Open(kNoPass);
  workstation->SwitchToAutomatic();
  for (int pass = 0; pass < 2; ++pass) {
    Outcome outcome = workstation->AutoExportPass();
    EXPECT_EQ(outcome.failure, Failure::kUploadLogUnusable);
    EXPECT_EQ(outcome.message.text,
              Gbk("上传日志无法使用，本次自动导出未完成：找不到上传日志 " +
                  stand.Program().File("Uplog.mdb") +
                  "：请运行 kelvane-cli init 建立它（数据库提示：unable to open database file）"));
    EXPECT_EQ(outcome.tally.left, 3);
  }
  EXPECT_EQ(files.Names(), "");
  EXPECT_EQ(shown.Shown(), std::vector<ShownMessage>{});
}

// Two exporters on one program directory would replace each other's files: while one
// exports, a pass of another leaves its work to the next pass, and a manual export says so.
TEST_F(AutoExportWorkerTest, AnotherExportUnderWayTakesItsTurnFirst) {
  Open(kNoPass);
  workstation->InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday));
  FileLock other(stand.Program().File("Uplog.mdb.lock"));
  ASSERT_EQ(other.TryLock(), FileLock::Result::kLocked);
  workstation->SwitchToAutomatic();
  EXPECT_EQ(workstation->AutoExportPass().failure, Failure::kExportBusy);
  workstation->SwitchToManual();
  workstation->InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday));
  EXPECT_EQ(workstation->ExportListed(false).failure, Failure::kExportBusy);
  EXPECT_EQ(shown.Shown(),
            std::vector<ShownMessage>{Message("另一个导出正在进行，请稍后再试", "提示")});
  EXPECT_EQ(files.Names(), "");
}

TEST_F(AutoExportWorkerTest, ARefusedStoredPasswordIsAskedForOnTheUserInterfaceThreadEachPass) {
  StorePassword("11111111");
  workstation->SwitchToAutomatic();
  // Cancelled twice: each pass's query ends there and nothing is written.
  ASSERT_TRUE(uiThread.RunNext(kPatience));
  ASSERT_TRUE(uiThread.RunNext(kPatience));
  EXPECT_EQ(files.Names(), "");
  prompt.typed = {"47104710"};
  ASSERT_TRUE(uiThread.RunNext(kPatience));
  ASSERT_TRUE(files.WaitForWrites(3, kPatience));
  workstation->SwitchToManual();
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>(3, StandInDisk::kNumber));
  EXPECT_EQ(prompt.threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
  EXPECT_EQ(files.Names(), "00000001_01;00000002_01;00000003_01;");
  EXPECT_EQ(SetIni().substr(0, SetIni().find("[RefusedPassword]")),
            "[set]\n661551234567=47104710\nupmode=0\n");
}

TEST_F(AutoExportWorkerTest, APasswordRequestPendingAtTheSwitchToManualIsDropped) {
  StorePassword("11111111");
  workstation->SwitchToAutomatic();
  ASSERT_TRUE(uiThread.WaitUntilPosted(kPatience));
  workstation->SwitchToManual();
  // Whatever the wait left queued finds the worker gone.
  while (uiThread.RunNext(milliseconds(0))) {
  }
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{});
  EXPECT_EQ(files.Names(), "");
}

TEST_F(AutoExportWorkerTest, TheLockedDiskMessageIsShownWhileTheWorkerIsWaitedFor) {
  stand.WriteDisk("autoStartDate=20240301\ntries=0\n");
  workstation->SwitchToAutomatic();
  // The message waits for the user-interface thread, which is in the switch's wait.
  ASSERT_TRUE(uiThread.WaitUntilPosted(kPatience));
  workstation->SwitchToManual();
  EXPECT_EQ(shown.Shown(), std::vector<ShownMessage>{kLocked});
  EXPECT_EQ(shown.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(files.Names(), "");
}

// The user-interface thread stops the worker in the middle of a pass, its first write held
// until the stop's wait handles events: another command, then the release.
struct StopCase {
  const char* name;
  std::function<void(Workstation&)> stop;
  std::function<void(Workstation&)> meanwhile;
  std::string written;
  bool autoModeAfter;
  bool released;  // the library is unbound afterwards
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopDuringAPass : public AutoExportWorkerTest,
                        public testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringAPass, EndsTheWorker) {
  const StopCase& c = GetParam();
  files.HoldNextWrite();
  workstation->SwitchToAutomatic();
  ASSERT_TRUE(files.WaitUntilHeld(kPatience));
  uiThread.Post([&] { c.meanwhile(*workstation); });
  uiThread.Post([&] { files.Release(); });
  c.stop(*workstation);
  EXPECT_EQ(files.Names(), c.written);
  EXPECT_EQ(workstation->AutoMode(), c.autoModeAfter);
  workstation->InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday));
  if (c.released) {
    EXPECT_EQ(shown.Shown(), (std::vector<ShownMessage>{Message("初始化程序失败", "提示")}));
  } else {
    EXPECT_EQ(view.rows.size(), 4u);
  }
}

const auto kExit = [](Workstation& w) { w.ExitProgram(); };
const auto kManual = [](Workstation& w) { w.SwitchToManual(); };
const auto kAutomatic = [](Workstation& w) { w.SwitchToAutomatic(); };
const auto kNothing = [](Workstation&) {};

INSTANTIATE_TEST_SUITE_P(
    Cases, StopDuringAPass,
    testing::Values(
        StopCase{"ExitFinishesThePass", kExit, kNothing, "00000001_01;00000002_01;00000003_01;",
                 true, true},
        StopCase{"ManualEndsItAtTheNextInvoice", kManual, kNothing, "00000001_01;", false, false},
        StopCase{"AutomaticMeanwhileIsIgnored", kManual, kAutomatic, "00000001_01;", false, false},
        StopCase{"ManualMeanwhileIsIgnored", kManual, kManual, "00000001_01;", false, false},
        StopCase{"ExitMeanwhileGoesAhead", kManual, kExit, "00000001_01;", false, true}),
    [](const testing::TestParamInfo<StopCase>& test) { return std::string(test.param.name); });

TEST_F(AutoExportWorkerTest, DestroyingTheWorkstationEndsItsWorker) {
  files.HoldNextWrite();
  workstation->SwitchToAutomatic();
  ASSERT_TRUE(files.WaitUntilHeld(kPatience));
  uiThread.Post([&] { files.Release(); });
  workstation.reset();
  // The pass under way stopped at the next invoice.
  EXPECT_EQ(files.Names(), "00000001_01;");
}

}  // namespace
}  // namespace kelvane
