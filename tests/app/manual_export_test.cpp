#include "app/manual_export.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/invoice_listing.h"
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
  // Adds an invoice to list; `state` is its row's "是否导出" text in UTF-8. An invoice
  // listed exported is so in the log too, as a query would have found it.
  void Add(const std::string& fpdm, const std::string& fphm, const char* state,
           const std::string& time = "", const std::string& sequence = "") {
    invoices.push_back(Invoice(fpdm, fphm));
    ListedState listed{ListedState::Mark::kNotExported, time, sequence};
    if (Gbk(state) == ExportedText()) {
      listed.mark = ListedState::Mark::kExported;
      ASSERT_TRUE(log.Log().RecordExport(fpdm, fphm, "00", sequence));
    } else if (Gbk(state) == UnknownStateText()) {
      listed.mark = ListedState::Mark::kUnknown;
    }
    states.push_back(listed);
  }

  // Lists what was added, then presses the export button.
  Outcome Run(bool allowRepeat, const BatchControl& control = {}) {
    listing.Replace(std::make_shared<const InvoiceList>(invoices), states);
    return ExportListed(
        listing, allowRepeat, exporter, log.Log(), messages,
        [this] {
          LocalTime time = TestTime();
          time.second += clockReads++;
          return time;
        },
        control);
  }

  // "是否导出|导出时间|导出序号" of a row, in UTF-8.
  std::string Shown(int row) const {
    const RecordingListView::Row& cells = view.rows.at(row);
    return GbkToUtf8(cells[kExportedColumn]).value_or("?") + "|" + cells[kExportTimeColumn] + "|" +
           cells[kExportSequenceColumn];
  }

  // The time the log holds for an invoice.
  std::string LoggedTime(const std::string& fpdm, const std::string& fphm) const {
    std::string upTime;
    std::string upSeq;
    log.Log().FindEntry(fpdm, fphm, "00", upTime, upSeq);
    return upTime;
  }

  RecordingListView view;
  InvoiceListing listing{view};
  RecordingMessages messages;
  InvoiceList invoices;
  std::vector<ListedState> states;
  int clockReads = 0;
};

TEST_F(ManualExport, AnEmptyListDoesNothing) {
  Run(true);
  EXPECT_EQ(Written(files), "");
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ManualExport, NothingLeftToExportSaysSo) {
  Add("11", "1", "已导出", kEarlier, "01");
  Add("22", "2", "已导出", kEarlier, "03");
  Run(false);
  EXPECT_EQ(Written(files), "");
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{
                                  Message("所有发票之前都已经进行过导出，无须重复导出", "提示")});
  EXPECT_EQ(Shown(1), std::string("已导出|") + kEarlier + "|03");
}

TEST_F(ManualExport, ExportsTheRowsNotExportedWithOneBatchTime) {
  Add("11", "1", "未导出");
  Add("22", "2", "已导出", kEarlier, "01");
  Add("33", "3", "未导出");
  Outcome outcome = Run(false);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.tally.exported, 2);
  EXPECT_EQ(outcome.tally.skipped, 1);
  EXPECT_EQ(outcome.message, Message("导出完毕\n已导出2张发票，文件在 /out", "提示"));
  EXPECT_EQ(Written(files), "11_1_01;33_3_01;");
  EXPECT_EQ(Shown(0), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(Shown(1), std::string("已导出|") + kEarlier + "|01");
  EXPECT_EQ(Shown(2), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(clockReads, 1);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{outcome.message});
  EXPECT_EQ(log.Row("11", "1"), "00 01");
  EXPECT_EQ(log.Row("22", "2"), "00 01");
}

// A buyer's rare character from a user-defined area of GBK goes into the file byte for byte;
// a stray byte and a control byte of the device's answer do not, and the closing message
// says which invoice and which fields lost them, the export still a success.
TEST_F(ManualExport, TellsWhichFieldsLostBytesAndKeepsRareCharactersWhole) {
  Add("11", "1", "未导出");
  Add("22", "2", "未导出");
  invoices[0].ghdw = Gbk("王") + "\xAA\xA1" + Gbk("啊");      // the user-defined 0xAAA1
  invoices[1].ghdw = Gbk("王") + "\xFE\x9F\x80" + Gbk("啊");  // 䶮, and 0x80 alone
  invoices[1].bz =
      "A\x01"
      "B";
  Outcome outcome = Run(false);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.message,
            Message("导出完毕\n已导出2张发票，文件在 /out\n"
                    "有1张发票的内容含有不是 GBK 文字的字节或控制字符，导出文件中已将其去掉（控制"
                    "字符换成空格）：发票代码 22 号码 2 的购货单位（ghdw）、备注（bz）。请在开票软"
                    "件中核对这些发票，必要时改正后再导出",
                    "提示"));
  std::vector<std::string> documents;
  for (const auto& [path, bytes] : files.Files()) documents.push_back(bytes);
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_NE(documents[0].find("<ghdw>\xCD\xF5\xAA\xA1\xB0\xA1</ghdw>"), std::string::npos);
  EXPECT_NE(documents[1].find("<ghdw>\xCD\xF5\xFE\x9F\xB0\xA1</ghdw>"), std::string::npos);
  EXPECT_NE(documents[1].find("<bz>A B</bz>"), std::string::npos);
}

TEST_F(ManualExport, RepeatsCarryTheLoggedSequencePlusOne) {
  Add("11", "1", "已导出", kEarlier, "01");
  Add("22", "2", "已导出", kEarlier, "");
  Add("33", "3", "已导出", kEarlier, "99");
  Add("44", "4", "未导出");
  Run(true);
  EXPECT_EQ(Written(files), "11_1_02;22_2_01;33_3_100;44_4_01;");
  EXPECT_EQ(Shown(0), "已导出|2024-03-06 10:20:30|02");
  EXPECT_EQ(Shown(1), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(Shown(2), "已导出|2024-03-06 10:20:30|100");
  EXPECT_EQ(Shown(3), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(log.Row("33", "3"), "00 100");
  EXPECT_EQ(messages.Shown(),
            std::vector<ShownMessage>{Message("导出完毕\n已导出4张发票，文件在 /out", "提示")});
}

// The list may be minutes old when the export gets its turn: another export (the automatic
// pass, another clerk's program, a second terminal) may have written its invoices since. What
// the log holds then decides, and the rows show what really happened.
TEST_F(ManualExport, WhatTheLogHoldsWhenTheTurnComesDecides) {
  struct Case {
    const char* what;
    const char* loggedMeanwhile;  // "state seq" written after the query, or ""
    const char* invoiceState;
    bool allowRepeat;
    std::string written;
    std::string shown;
    std::string logged;
  };
  const Case cases[] = {
      {"never logged", "", "00", false, "11_1_01;", "已导出|2024-03-06 10:20:30|01", "00 01"},
      {"exported by another export meanwhile", "00 01", "00", false, "", "已导出|<logged>|01",
       "00 01"},
      {"exported by another repeat meanwhile, repeat asked for", "00 02", "00", true, "11_1_03;",
       "已导出|2024-03-06 10:20:30|03", "00 03"},
      {"exported as 00 and voided since: the void takes the next number", "00 01", "03", false,
       "11_1_02;", "已导出|2024-03-06 10:20:30|02", "03 02"},
      {"voided after a repeat: the number never goes back", "00 02", "03", false, "11_1_03;",
       "已导出|2024-03-06 10:20:30|03", "03 03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.ClearWrites();
    TestLog fresh;
    RecordingListView rows;
    InvoiceListing listed(rows);
    RecordingMessages shown;
    listed.Replace(
        std::make_shared<const InvoiceList>(InvoiceList{Invoice("11", "1", c.invoiceState)}),
        {ListedState{}});
    const std::string state(c.loggedMeanwhile);
    if (!state.empty()) {
      ASSERT_TRUE(fresh.Log().RecordExport("11", "1", state.substr(0, 2), state.substr(3)));
    }
    std::string upTime;
    std::string upSeq;
    fresh.Log().FindEntry("11", "1", "", upTime, upSeq);
    Outcome outcome = ExportListed(listed, c.allowRepeat, exporter, fresh.Log(), shown, TestTime);
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(Written(files), c.written);
    std::string expectedShown = c.shown;
    if (const size_t at = expectedShown.find("<logged>"); at != std::string::npos) {
      expectedShown.replace(at, 8, upTime);
    }
    const RecordingListView::Row& cells = rows.rows.at(0);
    EXPECT_EQ(GbkToUtf8(cells[kExportedColumn]).value_or("?") + "|" + cells[kExportTimeColumn] +
                  "|" + cells[kExportSequenceColumn],
              expectedShown);
    EXPECT_EQ(fresh.Row("11", "1"), c.logged);
    EXPECT_EQ(outcome.tally.foundExported, c.written.empty() ? 1 : 0);
  }
}

// A file already under the name an export is to write (the morning's export of an invoice
// voided since, another invoice whose name differs only in case on Windows) is never
// replaced: that invoice fails with the reason, and the others go on.
TEST_F(ManualExport, AFileAlreadyThereIsNeverReplaced) {
  Add("11", "1", "未导出");
  Add("22", "2", "未导出");
  std::string error;
  files.WriteFileDurably("/out", ExportFileName(invoices[0], TestTime(), "01"), "theirs", &error);
  Outcome outcome = Run(false);
  EXPECT_EQ(outcome.failure, Failure::kFileNotWritten);
  EXPECT_EQ(outcome.tally.exported, 1);
  EXPECT_EQ(outcome.tally.failed, 1);
  EXPECT_EQ(files.Files().at("/out/" + ExportFileName(invoices[0], TestTime(), "01")), "theirs");
  EXPECT_EQ(Shown(0), "未导出||");
  EXPECT_EQ(log.Row("11", "1"), "none");
  const std::string reason = GbkToUtf8(outcome.tally.firstError).value_or("?");
  EXPECT_NE(reason.find("已有同名文件 " + ExportFileName(invoices[0], TestTime(), "01")),
            std::string::npos)
      << reason;
  EXPECT_NE(reason.find("没有覆盖"), std::string::npos) << reason;
}

TEST_F(ManualExport, RowsThatCouldNotBeWrittenKeepWhatTheyShowed) {
  Add("11", "1", "未导出");
  Add("22", "9", "未导出");
  Add("33", "9", "已导出", kEarlier, "03");
  Add("44", "4", "已导出", kEarlier, "01");
  files.FailWrites("_9_");
  Outcome outcome = Run(true);
  EXPECT_EQ(outcome.failure, Failure::kFileNotWritten);
  EXPECT_EQ(outcome.tally.exported, 2);
  EXPECT_EQ(outcome.tally.failed, 2);
  EXPECT_EQ(outcome.tally.firstError, "No space left on device");
  EXPECT_EQ(Written(files), "11_1_01;44_4_02;");
  EXPECT_EQ(Shown(0), "已导出|2024-03-06 10:20:30|01");
  EXPECT_EQ(Shown(1), "未导出||");
  EXPECT_EQ(Shown(2), std::string("已导出|") + kEarlier + "|03");
  EXPECT_EQ(Shown(3), "已导出|2024-03-06 10:20:30|02");
  EXPECT_EQ(log.Row("22", "9"), "none");
  EXPECT_EQ(messages.Shown(),
            std::vector<ShownMessage>{Message("导出未全部完成\n已导出2张发票，文件在 /out\n"
                                              "有2张发票未能导出：No space left on device",
                                              "提示")});
}

// The headline says how the batch ended: never "导出完毕" when something asked for was not
// done.
TEST_F(ManualExport, TheHeadlineSaysHowTheBatchEnded) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem& files, const std::string& logPath)> breakIt;
    const char* headline;
    bool warning;
  };
  const Case cases[] = {
      {"everything written", [](MemoryFileSystem&, const std::string&) {}, "导出完毕", false},
      {"one of two not written",
       [](MemoryFileSystem& fs, const std::string&) { fs.FailWrites("_2_"); }, "导出未全部完成",
       false},
      {"the output folder refuses every file",
       [](MemoryFileSystem& fs, const std::string&) { fs.FailWrites("", "Permission denied"); },
       "导出失败，没有导出任何发票", true},
      {"the log refuses every row",
       [](MemoryFileSystem&, const std::string& logPath) {
         ASSERT_TRUE(RunOnLog(logPath, kLogRefusesWrites));
       },
       "导出失败，没有导出任何发票", true},
  };
  const std::string logPath = log.Log().DatabasePath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.StopFailing();
    files.ClearWrites();
    ASSERT_TRUE(RunOnLog(logPath,
                         "DROP TRIGGER IF EXISTS refuseInsert;"
                         "DROP TRIGGER IF EXISTS refuseUpdate; DELETE FROM Uplog"));
    invoices.clear();
    states.clear();
    Add("11", "1", "未导出");
    Add("22", "2", "未导出");
    c.breakIt(files, logPath);
    Outcome outcome = Run(false);
    const std::string text = GbkToUtf8(outcome.message.text).value_or("?");
    EXPECT_EQ(text.substr(0, text.find('\n')), c.headline) << text;
    EXPECT_EQ(outcome.message.warning, c.warning);
    EXPECT_EQ(outcome.Succeeded(), std::string(c.headline) == "导出完毕");
  }
}

// A file whose export cannot be recorded would be written again by the next export, so it
// counts as not done, and nothing is tried after it.
TEST_F(ManualExport, ALogThatCannotBeWrittenEndsTheBatchAndSaysWhatItLeft) {
  Add("11", "1", "已导出", kEarlier, "01");
  ASSERT_TRUE(RunOnLog(log.Log().DatabasePath(), kLogRefusesWrites));
  Add("22", "2", "未导出");
  Add("33", "3", "未导出");
  Add("44", "4", "未导出");
  Outcome outcome = Run(false);
  EXPECT_EQ(outcome.failure, Failure::kUploadLogUnusable);
  EXPECT_EQ(outcome.tally.skipped, 1);
  EXPECT_EQ(outcome.tally.unrecorded, 3);
  EXPECT_EQ(outcome.tally.left, 0);
  // One group: its files are written before the log refuses their rows.
  EXPECT_EQ(Written(files), "22_2_01;33_3_01;44_4_01;");
  EXPECT_EQ(Shown(1), "未导出||");
  EXPECT_EQ(Shown(2), "未导出||");
  const ShownMessage warning{
      Gbk("导出失败，没有导出任何发票\n已导出0张发票，文件在 /out\n"
          "有3张发票的文件已写入，但未能记入上传日志，下次导出时补记：上传日志 " +
          log.Log().DatabasePath() + " 无法使用（数据库提示：the log refuses writes）"),
      Gbk("提示"), true};
  EXPECT_EQ(outcome.message, warning);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{warning});
}

TEST_F(ManualExport, RowsWhoseStateIsUnknownAreNotExported) {
  Add("11", "1", "未导出");
  Add("22", "2", "未知");
  Add("33", "3", "未知");
  Outcome outcome = Run(true);
  EXPECT_EQ(outcome.failure, Failure::kUploadLogUnusable);
  EXPECT_EQ(Written(files), "11_1_01;");
  EXPECT_EQ(Shown(1), "未知||");
  EXPECT_EQ(outcome.message,
            Message("导出未全部完成\n已导出1张发票，文件在 /out\n"
                    "上传日志无法使用，另有2张发票未导出：上传日志无法读取，导出状态未知",
                    "提示"));
}

// What the progress counts at the end and what the closing message counts are the same
// invoices: after a cancel in the middle of a group, the done count is what was written.
TEST_F(ManualExport, ProgressAndClosingMessageCountTheSameInvoices) {
  Add("22", "5", "未导出");
  for (int i = 1; i <= 40; ++i) Add("11", std::to_string(i), "未导出");
  files.FailWrites("_22_5_");
  int lastDone = -1;
  int lastTotal = -1;
  BatchControl control;
  control.progress = [&](int done, int total) {
    lastDone = done;
    lastTotal = total;
  };
  int asked = 0;
  // Cancelled while the second group is under way.
  control.cancelled = [&] { return ++asked > 20; };
  Outcome outcome = Run(false, control);
  const ExportTally& tally = outcome.tally;
  EXPECT_EQ(lastTotal, 41);
  EXPECT_EQ(lastDone, tally.exported + tally.failed);
  EXPECT_EQ(tally.exported + tally.failed + tally.cancelled, 41);
  EXPECT_EQ(static_cast<size_t>(tally.exported), files.Files().size());
  const std::string text = GbkToUtf8(outcome.message.text).value_or("?");
  EXPECT_NE(text.find("已导出" + std::to_string(tally.exported) + "张"), std::string::npos);
  EXPECT_NE(text.find("另有" + std::to_string(41 - lastDone) + "张发票未导出"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace kelvane
