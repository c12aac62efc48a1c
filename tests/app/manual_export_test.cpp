#include "app/manual_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_document.h"
#include "export_test_support.h"
#include "fake_ports.h"
#include "log_sql.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

constexpr char kEarlier[] = "2024-01-01 08:00:00";

class ManualExport : public testing::Test, protected MemoryExport {
 protected:
  // Adds an invoice and its row; `state` is the row's "是否导出" text in UTF-8.
  void Add(const std::string& fpdm, const std::string& fphm, const char* state,
           const std::string& time = "", const std::string& sequence = "") {
    invoices.push_back(Invoice(fpdm, fphm));
    RecordingListView::Row row;
    row[2] = fpdm;
    row[3] = fphm;
    row[kExportedColumn] = Gbk(state);
    row[kExportTimeColumn] = time;
    row[kExportSequenceColumn] = sequence;
    view.rows.push_back(row);
  }

  Outcome Run(bool allowRepeat) {
    return ExportListed(view, invoices, allowRepeat, exporter, log.Log(), messages, [this] {
      LocalTime time = TestTime();
      time.second += clockReads++;
      return time;
    });
  }

  // "是否导出|导出时间|导出序号" of a row, in UTF-8.
  std::string Shown(int row) const {
    const RecordingListView::Row& cells = view.rows.at(row);
    return GbkToUtf8(cells[kExportedColumn]).value_or("?") + "|" + cells[kExportTimeColumn] + "|" +
           cells[kExportSequenceColumn];
  }

  RecordingListView view;
  RecordingMessages messages;
  InvoiceList invoices;
  int clockReads = 0;
};

TEST_F(ManualExport, AnEmptyListDoesNothing) {
  invoices.push_back(Invoice("A", "1"));
  Run(true);
  EXPECT_EQ(Written(files), "");
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ManualExport, AListThatDoesNotMatchTheInvoicesDoesNothing) {
  Add("A", "1", "未导出");
  Add("B", "2", "未导出");
  invoices.pop_back();
  Run(false);
  EXPECT_EQ(Written(files), "");
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_EQ(Shown(1), "未导出||");
}

TEST_F(ManualExport, NothingLeftToExportSaysSo) {
  Add("A", "1", "已导出", kEarlier, "01");
  Add("B", "2", "已导出", kEarlier, "03");
  Run(false);
  EXPECT_EQ(Written(files), "");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{
                                  Message("所有发票之前都已经进行过导出，无须重复导出", "提示")});
  EXPECT_EQ(Shown(1), std::string("已导出|") + kEarlier + "|03");
}

TEST_F(ManualExport, ExportsTheRowsNotExportedWithOneBatchTime) {
  Add("A", "1", "未导出");
  Add("B", "2", "已导出", kEarlier, "01");
  Add("C", "3", "未导出");
  Outcome outcome = Run(false);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.tally.exported, 2);
  EXPECT_EQ(outcome.tally.skipped, 1);
  EXPECT_EQ(outcome.message, Message("导出完毕\n已导出2张发票，文件在 /out", "提示"));
  EXPECT_EQ(Written(files), "A_1_01;C_3_01;");
  EXPECT_EQ(Shown(0), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(Shown(1), std::string("已导出|") + kEarlier + "|01");
  EXPECT_EQ(Shown(2), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(clockReads, 1);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{outcome.message});
  EXPECT_EQ(log.Row("A", "1"), "00 01");
  EXPECT_EQ(log.Row("B", "2"), "none");
}

TEST_F(ManualExport, RepeatsCarryTheShownSequencePlusOne) {
  Add("A", "1", "已导出", kEarlier, "01");
  Add("B", "2", "已导出", kEarlier, "");
  Add("C", "3", "已导出", kEarlier, "99");
  Add("D", "4", "未导出");
  Run(true);
  EXPECT_EQ(Written(files), "A_1_02;B_2_01;C_3_100;D_4_01;");
  EXPECT_EQ(Shown(0), "已导出|2024-03-06 10:20:30|02");
  EXPECT_EQ(Shown(1), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(Shown(2), "已导出|2024-03-06 10:20:30|100");
  EXPECT_EQ(Shown(3), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(log.Row("C", "3"), "00 100");
  EXPECT_EQ(messages.Shown(),
            std::vector<ShownMessage>{Message("导出完毕\n已导出4张发票，文件在 /out", "提示")});
}

TEST_F(ManualExport, ARowLoggedInAnotherStateStartsAgainAtOne) {
  log.Log().RecordExport("A", "1", "00", "03");
  Add("A", "1", "未导出");
  invoices[0].fpstate = "03";
  Run(false);
  EXPECT_EQ(Written(files), "A_1_01;");
  EXPECT_EQ(log.Row("A", "1"), "03 01");
}

TEST_F(ManualExport, RowsThatCouldNotBeWrittenKeepWhatTheyShowed) {
  Add("A", "1", "未导出");
  Add("B", "bad", "未导出");
  Add("C", "bad", "已导出", kEarlier, "03");
  Add("D", "4", "已导出", kEarlier, "01");
  files.FailWrites("_bad_");
  Outcome outcome = Run(true);
  EXPECT_EQ(outcome.failure, Failure::kFileNotWritten);
  EXPECT_EQ(outcome.tally.exported, 2);
  EXPECT_EQ(outcome.tally.failed, 2);
  EXPECT_EQ(outcome.tally.firstError, "No space left on device");
  EXPECT_EQ(Written(files), "A_1_01;D_4_02;");
  EXPECT_EQ(Shown(0), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(Shown(1), "未导出||");
  EXPECT_EQ(Shown(2), std::string("已导出|") + kEarlier + "|03");
  EXPECT_EQ(Shown(3), "已导出|2024-03-06 10:20:30|02");
  EXPECT_EQ(log.Row("B", "bad"), "none");
  EXPECT_EQ(messages.Shown(),
            std::vector<ShownMessage>{Message(
                "导出完毕\n已导出2张发票，文件在 /out\n有2张发票未能写入：No space left on device",
                "提示")});
}

// A file whose export cannot be recorded would be written again by the next export, so it
// counts as not done, and nothing is tried after it.
TEST_F(ManualExport, ALogThatCannotBeWrittenEndsTheBatchAndSaysWhatItLeft) {
  ASSERT_TRUE(RunOnLog(log.Log().DatabasePath(), kLogRefusesWrites));
  Add("A", "1", "已导出", kEarlier, "01");
  Add("B", "2", "未导出");
  Add("C", "3", "未导出");
  Add("D", "4", "未导出");
  Outcome outcome = Run(false);
  EXPECT_EQ(outcome.failure, Failure::kUploadLogUnusable);
  EXPECT_EQ(outcome.tally.skipped, 1);
  EXPECT_EQ(outcome.tally.unrecorded, 3);
  EXPECT_EQ(outcome.tally.left, 0);
  // One group: its files are written before the log refuses their rows.
  EXPECT_EQ(Written(files), "B_2_01;C_3_01;D_4_01;");
  EXPECT_EQ(Shown(1), "未导出||");
  EXPECT_EQ(Shown(2), "未导出||");
  const ShownMessage warning{
      Gbk("导出完毕\n已导出0张发票，文件在 /out\n"
          "有3张发票的文件已写入，但未能记入上传日志：上传日志 " +
          log.Log().DatabasePath() + " 无法使用（数据库提示：the log refuses writes）"),
      Gbk("提示"), true};
  EXPECT_EQ(outcome.message, warning);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{warning});
}

TEST_F(ManualExport, RowsWhoseStateIsUnknownAreNotExported) {
  Add("A", "1", "未导出");
  Add("B", "2", "未知");
  Add("C", "3", "未知");
  Outcome outcome = Run(true);
  EXPECT_EQ(outcome.failure, Failure::kUploadLogUnusable);
  EXPECT_EQ(Written(files), "A_1_01;");
  EXPECT_EQ(Shown(1), "未知||");
  EXPECT_EQ(outcome.message,
            Message("导出完毕\n已导出1张发票，文件在 /out\n"
                    "上传日志无法使用，另有2张发票未导出：上传日志无法读取，导出状态未知",
                    "提示"));
}

TEST_F(ManualExport, NothingWrittenAtAllIsAWarning) {
  Add("A", "bad", "未导出");
  files.FailWrites("_bad_");
  EXPECT_TRUE(Run(false).message.warning);
  EXPECT_TRUE(messages.Shown().at(0).warning);
}

}  // namespace
}  // namespace kelvane
