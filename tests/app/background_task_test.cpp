// The manual export and query on a thread of their own: the rows are marked or filled and the
// progress told on the user-interface thread, a cancel ends the export after the invoice under
// way, the query's password dialog runs on the user-interface thread, and nothing that would
// change the list runs beside either.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/workstation.h"
#include "memory_file_system.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

using std::chrono::milliseconds;

constexpr int kInvoices = 40;  // two full groups and a part of one
constexpr milliseconds kPatience(30000);

class BackgroundExportTest : public testing::Test, protected ThreadedWorkstation {
 protected:
  void SetUp() override {
    stand.WriteDisk("autoStartDate=20240301\n");
    std::vector<std::map<std::string, std::string>> invoices;
    for (int i = 1; i <= kInvoices; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%08d", i);
      invoices.push_back(Invoice(number, "00", kToday));
    }
    stand.WriteInvoices(invoices);
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
    Open();
    ASSERT_TRUE(
        workstation->InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday)).Succeeded());
    ASSERT_EQ(view.rows.size(), static_cast<size_t>(kInvoices));
  }

  // Starts the export with a listener that keeps what it is told on this thread.
  void Start(bool allowRepeat) {
    ExportListener listener;
    listener.progress = [this](int done, int total) {
      progress.push_back(std::to_string(done) + "/" + std::to_string(total));
    };
    listener.finished = [this](const Outcome& outcome) { finished = outcome; };
    ASSERT_TRUE(workstation->StartExportListed(allowRepeat, std::move(listener)));
  }

  // Plays the user-interface thread until the export has told of its end.
  void RunUntilFinished() {
    while (!finished && uiThread.RunNext(kPatience)) {
    }
    ASSERT_TRUE(finished.has_value());
    EXPECT_FALSE(workstation->ManualOperationRunning());
  }

  int RowsExported() const {
    int count = 0;
    for (const Row& row : view.rows) count += row[4] == Gbk("已导出");
    return count;
  }

  std::vector<std::string> progress;
  std::optional<Outcome> finished;
};

TEST_F(BackgroundExportTest, RowsAndProgressAreToldOnTheUserInterfaceThreadGroupByGroup) {
  Start(false);
  // Nothing reaches the rows but through this thread.
  ASSERT_TRUE(files.WaitForWrites(kInvoices, kPatience));
  EXPECT_EQ(RowsExported(), 0);
  RunUntilFinished();
  EXPECT_EQ(progress, (std::vector<std::string>{"0/40", "16/40", "32/40", "40/40"}));
  EXPECT_EQ(RowsExported(), kInvoices);
  EXPECT_TRUE(finished->Succeeded());
  EXPECT_EQ(finished->tally.exported, kInvoices);
  EXPECT_EQ(shown.Shown(),
            std::vector<ShownMessage>{Message("导出完毕\n已导出40张发票，文件在 /out", "提示")});
  for (const WrittenFile& file : files.Writes()) EXPECT_NE(file.thread, std::this_thread::get_id());
  // What killed exports left behind goes before anything is written.
  EXPECT_EQ(files.Calls().front(), "remove-stale /out");
}

TEST_F(BackgroundExportTest, ACancelEndsTheExportAfterTheInvoiceUnderWayAndKeepsWhatItDid) {
  files.HoldNextWrite();
  Start(false);
  ASSERT_TRUE(files.WaitUntilHeld(kPatience));
  // While the export runs the list is not replaced, and a second export does not start.
  QueryForm form;
  form.dateFrom = "20240301";
  form.dateTo = kToday;
  EXPECT_EQ(workstation->Query(form).failure, Failure::kExportBusy);
  EXPECT_FALSE(workstation->StartExportListed(false, {}));
  workstation->CancelExport();
  files.Release();
  RunUntilFinished();
  EXPECT_EQ(finished->failure, Failure::kExportCancelled);
  EXPECT_EQ(finished->tally.exported, 1);
  EXPECT_EQ(finished->tally.cancelled, 39);
  EXPECT_EQ(files.Writes().size(), 1u);
  EXPECT_EQ(RowsExported(), 1);
  EXPECT_EQ(view.rows[0][4], Gbk("已导出"));
  EXPECT_EQ(view.rows[1][4], Gbk("未导出"));
  // The progress ends where the message counts: one invoice, not the group it began.
  EXPECT_EQ(progress, (std::vector<std::string>{"0/40", "1/40"}));
  EXPECT_EQ(shown.Shown().back(),
            Message("导出已取消\n已导出1张发票，文件在 /out\n因取消，另有39张发票未导出", "提示"));
  // What was written stays logged: the next export takes the rest.
  shown.Clear();
  finished.reset();
  Start(false);
  RunUntilFinished();
  EXPECT_EQ(finished->tally.exported, 39);
  EXPECT_EQ(finished->tally.skipped, 1);
  EXPECT_EQ(RowsExported(), kInvoices);
}

TEST_F(BackgroundExportTest, ExitCancelsTheExportAndWaitsForItsEnd) {
  files.HoldNextWrite();
  Start(true);
  ASSERT_TRUE(files.WaitUntilHeld(kPatience));
  std::thread release([this] {
    std::this_thread::sleep_for(milliseconds(50));
    files.Release();
  });
  workstation->ExitProgram();
  release.join();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->tally.exported, 1);
  EXPECT_EQ(RowsExported(), 1);
}

class BackgroundQueryTest : public BackgroundExportTest {
 protected:
  void SetUp() override {
    BackgroundExportTest::SetUp();
    stand.WriteInvoices({Invoice("00000001", "00", kToday), Invoice("00000002", "00", kToday)});
  }

  void StartQuery() {
    QueryForm form;
    form.dateFrom = "20240301";
    form.dateTo = kToday;
    ASSERT_TRUE(
        workstation->StartQuery(form, [this](const Outcome& outcome) { finished = outcome; }));
  }
};

TEST_F(BackgroundQueryTest, TheRowsAreFilledOnTheUserInterfaceThreadAtTheEnd) {
  StartQuery();
  // The list of the last query stays until this thread fills the new one; nothing that would
  // read or replace it starts meanwhile.
  EXPECT_EQ(view.rows.size(), static_cast<size_t>(kInvoices));
  EXPECT_FALSE(workstation->StartQuery(QueryForm{}, nullptr));
  EXPECT_FALSE(workstation->StartExportListed(false, {}));
  RunUntilFinished();
  EXPECT_TRUE(finished->Succeeded());
  EXPECT_EQ(finished->listed, 2);
  EXPECT_EQ(Numbers(workstation->Invoices()), (std::vector<std::string>{"00000001", "00000002"}));
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_EQ(view.rows[1][3], "00000002");
  EXPECT_EQ(view.rows[1][4], Gbk("未导出"));
  EXPECT_EQ(shown.Shown(), std::vector<ShownMessage>{});
}

TEST_F(BackgroundQueryTest, AFormRefusedOrADiskFailureIsShownAndLeavesTheRows) {
  QueryForm reversed;
  reversed.dateFrom = kToday;
  reversed.dateTo = "20240301";
  ASSERT_TRUE(
      workstation->StartQuery(reversed, [this](const Outcome& outcome) { finished = outcome; }));
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->failure, Failure::kFormRefused);
  EXPECT_FALSE(workstation->ManualOperationRunning());

  finished.reset();
  shown.Clear();
  stand.WriteDisk("autoStartDate=20240301\nqueryresult=183\n");
  StartQuery();
  RunUntilFinished();
  EXPECT_EQ(finished->failure, Failure::kDeviceError);
  EXPECT_EQ(shown.Shown(),
            std::vector<ShownMessage>{Message("没有查询到对应的发票信息，信息代码[00B7]", "提示")});
  EXPECT_EQ(view.rows.size(), static_cast<size_t>(kInvoices));
}

TEST_F(BackgroundQueryTest, ARefusedStoredPasswordIsAskedForOnTheUserInterfaceThread) {
  StorePassword("11111111");
  prompt.typed = {"47104710"};
  StartQuery();
  RunUntilFinished();
  EXPECT_EQ(prompt.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_TRUE(finished->Succeeded());
  EXPECT_EQ(view.rows.size(), 2u);
}

TEST_F(BackgroundQueryTest, ExitWhileThePasswordIsAwaitedDropsTheQueryAndLeavesTheRows) {
  StorePassword("11111111");
  prompt.typed = {"47104710"};
  StartQuery();
  ASSERT_TRUE(uiThread.WaitUntilPosted(kPatience));
  workstation->ExitProgram();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->failure, Failure::kPasswordCancelled);
  EXPECT_EQ(prompt.shownDiskNumbers, std::vector<std::string>{});
  EXPECT_EQ(view.rows.size(), static_cast<size_t>(kInvoices));
}

}  // namespace
}  // namespace kelvane
