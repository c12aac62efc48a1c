// Exports in groups: the order of the durable steps, and what a failure in any of them leaves
// counted as exported (only what has both its file and its row made durable).

#include "export/export_batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/auto_export.h"
#include "export_test_support.h"
#include "log_sql.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

using ::testing::HasSubstr;

constexpr int kInvoices = 20;  // a full group and a part of one

// The invoice numbers from `first` to `last`, as Logged gives them.
std::string Numbers(int first, int last) {
  std::string numbers;
  for (int i = first; i <= last; ++i) numbers += std::to_string(i) + ";";
  return numbers;
}

// kInvoices invoices of code "11", numbered from 1, exported into memory.
struct BatchRun : MemoryExport {
  BatchRun() {
    for (int i = 1; i <= kInvoices; ++i) invoices.push_back(Invoice("11", std::to_string(i)));
  }

  // Exports every invoice as a first export; returns what was counted.
  ExportTally Run() {
    LogSession session(log.Log());
    ExportBatch batch(exporter, session,
                      [this](std::span<const ExportItem> items, std::span<const ItemResult>) {
                        groups.push_back(static_cast<int>(items.size()));
                      });
    for (const InvoiceRecord& invoice : invoices) batch.Add({&invoice, "0"});
    batch.Flush();
    return batch.Tally();
  }

  // The invoices the log holds, as "1;2;...".
  std::string Logged() const {
    std::string logged;
    for (const InvoiceRecord& invoice : invoices) {
      if (log.Row(invoice.fpdm, invoice.fphm) != "none") logged += invoice.fphm + ";";
    }
    return logged;
  }

  InvoiceList invoices;
  std::vector<int> groups;
};

TEST(ExportBatch, AGroupSharesOneDirectoryFlushAndIsRecordedAfterIt) {
  BatchRun run;
  ExportTally tally = run.Run();
  const std::vector<int>& groups = run.groups;
  EXPECT_EQ(tally.exported, kInvoices);
  EXPECT_EQ(groups, (std::vector<int>{16, 4}));
  std::vector<std::string> expected;
  for (int group : groups) {
    expected.push_back("create /out");
    for (int i = 0; i < group; ++i) expected.push_back("write-unflushed");
    expected.push_back("flush /out");
  }
  std::vector<std::string> calls = run.files.Calls();
  // The names are checked elsewhere; here only the kind and order of the steps.
  for (std::string& call : calls) call = call.substr(0, call.find(" /out/"));
  EXPECT_EQ(calls, expected);
  for (const WrittenFile& file : run.files.Writes())
    EXPECT_TRUE(file.directoryFlushed) << file.name;
  EXPECT_EQ(run.Logged(), Numbers(1, kInvoices));
}

// Whatever fails, the invoices counted and logged as exported are exactly those whose files
// and rows were both made durable; a group that fails is never partly recorded.
TEST(ExportBatch, AFailureAnywhereLeavesExactlyTheDurableExportsCounted) {
  struct Case {
    const char* what;
    std::function<void(MemoryExport&)> breakIt;
    int exported, failed, unrecorded, left;
    std::string logged;  // invoice numbers 1 to 20 that the log holds, in ranges
    std::string reason;
  };
  const Case cases[] = {
      {"one file of the second group cannot be written",
       [](MemoryExport& run) { run.files.FailWrites("_11_18_"); }, 19, 1, 0, 0,
       Numbers(1, 17) + "19;20;", "No space left on device"},
      {"the directory cannot be flushed",
       [](MemoryExport& run) { run.files.FailDirectoryFlushes(); }, 0, 20, 0, 0, "",
       "Input/output error"},
      {"the log refuses a row of the second group",
       [](MemoryExport& run) {
         ASSERT_TRUE(RunOnLog(run.log.Log().DatabasePath(),
                              "CREATE TRIGGER refuse BEFORE INSERT ON Uplog WHEN NEW.FPHM = '18' "
                              "BEGIN SELECT RAISE(ABORT, 'the log refuses writes'); END"));
       },
       16, 0, 4, 0, Numbers(1, 16), "the log refuses writes"},
      {"the log refuses every write",
       [](MemoryExport& run) {
         ASSERT_TRUE(RunOnLog(run.log.Log().DatabasePath(), kLogRefusesWrites));
       },
       0, 0, 16, 4, "", "the log refuses writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchRun fresh;
    c.breakIt(fresh);
    // Each invoice's remarks lose a control byte: only a file written tells of it.
    for (InvoiceRecord& invoice : fresh.invoices) invoice.bz = "x\x01";
    ExportTally tally = fresh.Run();
    EXPECT_EQ(tally.altered.size(), static_cast<size_t>(tally.exported + tally.unrecorded));
    for (const AlteredInvoice& altered : tally.altered) {
      EXPECT_EQ(altered.elements, std::vector<int>{33}) << altered.fphm;  // bz
    }
    EXPECT_EQ(tally.exported, c.exported);
    EXPECT_EQ(tally.failed, c.failed);
    EXPECT_EQ(tally.unrecorded, c.unrecorded);
    EXPECT_EQ(tally.left, c.left);
    // The reason keeps the words of the file system or the engine behind it.
    EXPECT_THAT(c.failed > 0 ? tally.firstError : tally.logError, HasSubstr(c.reason));
    EXPECT_EQ(fresh.Logged(), c.logged);
    // No more files than one group ever stand without their rows.
    EXPECT_LE(fresh.files.Writes().size() - static_cast<size_t>(tally.exported), kExportGroupSize);
  }
}

// A record whose own fields cannot be an invoice (a device that garbled or shifted its
// answer) fails alone with its reason: the log is not asked about it, so it is not blamed,
// and the other invoices go on.
TEST(ExportBatch, ARecordThatCannotBeAnInvoiceFailsAloneWithItsReason) {
  struct Case {
    const char* what;
    std::function<void(InvoiceRecord&)> garble;
    const char* reason;  // UTF-8
  };
  const Case cases[] = {
      {"a lone GBK lead byte in the number", [](InvoiceRecord& r) { r.fphm = "5\x81"; },
       "发票号码不是数字"},
      {"a lone GBK lead byte in the code", [](InvoiceRecord& r) { r.fpdm = "\xB4"; },
       "发票代码不是数字"},
      {"an empty record", [](InvoiceRecord& r) { r = InvoiceRecord(); }, "发票代码不是数字"},
      {"a code of letters", [](InvoiceRecord& r) { r.fpdm = "00A"; }, "发票代码不是数字"},
      {"a state the disk has no such", [](InvoiceRecord& r) { r.fpstate = "0/"; },
       "发票状态不是00至04"},
      {"a shifted issue date", [](InvoiceRecord& r) { r.kprq = "0/-+>"; }, "开票日期不是日期"},
      {"month 13", [](InvoiceRecord& r) { r.kprq = "2024-13-01"; }, "开票日期不是日期"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchRun run;
    c.garble(run.invoices[4]);
    ExportTally tally = ExportPendingInvoices(
        run.invoices, [] { return true; }, run.log.Log(), run.exporter);
    EXPECT_EQ(tally.exported, kInvoices - 1);
    EXPECT_EQ(tally.failed, 1);
    EXPECT_FALSE(tally.LogUnusable());
    EXPECT_EQ(GbkToUtf8(tally.firstError).value_or("?").rfind(c.reason, 0), 0u)
        << GbkToUtf8(tally.firstError).value_or("?");
    EXPECT_EQ(run.files.Files().size(), static_cast<size_t>(kInvoices - 1));
  }
}

// A killed export leaves up to a group of files written without their rows. The next batch
// records those before it writes anything, so they never pile up, and a repeat goes on from
// the number they carry.
TEST(ExportBatch, WhatAKilledGroupLeftIsRecordedByTheNextBatch) {
  BatchRun run;
  // The group's note is written, then its files, then the process dies before the rows.
  {
    LogSession session(run.log.Log());
    std::vector<PendingExport> noted;
    for (int i = 0; i < 3; ++i) {
      const InvoiceRecord& invoice = run.invoices[static_cast<size_t>(i)];
      noted.push_back(
          {{invoice.fpdm, invoice.fphm, "00", "01"}, ExportFileName(invoice, TestTime(), "01")});
    }
    // Noted but never written: the kill came before its file.
    const InvoiceRecord& unwritten = run.invoices[3];
    noted.push_back({{unwritten.fpdm, unwritten.fphm, "00", "01"},
                     ExportFileName(unwritten, TestTime(), "01")});
    ASSERT_TRUE(session.NotePendingExports(noted));
    for (int i = 0; i < 3; ++i) {
      std::string error;
      ASSERT_EQ(run.files.WriteNewFileWithoutDirectoryFlush(
                    "/out", noted[static_cast<size_t>(i)].fileName,
                    BuildExportDocument(run.invoices[static_cast<size_t>(i)]), &error),
                NewFileResult::kWritten);
    }
  }
  // A repeat of the first invoice: it follows the number that its left-over file carries.
  LogSession session(run.log.Log());
  ExportBatch batch(run.exporter, session);
  batch.Add({&run.invoices[0], "01"});
  batch.Add({&run.invoices[3], ""});
  batch.Flush();
  EXPECT_EQ(batch.Tally().exported, 2);
  EXPECT_EQ(run.log.Row("11", "1"), "00 02");
  EXPECT_EQ(run.log.Row("11", "2"), "00 01");
  EXPECT_EQ(run.log.Row("11", "3"), "00 01");
  EXPECT_EQ(run.log.Row("11", "4"), "00 01");
  EXPECT_EQ(Written(run.files), "11_1_01;11_1_02;11_2_01;11_3_01;11_4_01;");
  // Files and rows agree: every file in the folder is recorded.
  EXPECT_FALSE(std::filesystem::exists(run.log.Log().DatabasePath() + kPendingExportsSuffix));
}

// A noted file that is not the noted invoice's (a name another file holds) is not recorded.
TEST(ExportBatch, ANotedNameThatHoldsAnotherFileIsNotRecorded) {
  BatchRun run;
  const InvoiceRecord& invoice = run.invoices[0];
  const std::string name = ExportFileName(invoice, TestTime(), "01");
  {
    LogSession session(run.log.Log());
    ASSERT_TRUE(session.NotePendingExports(
        std::vector<PendingExport>{{{invoice.fpdm, invoice.fphm, "00", "01"}, name}}));
  }
  std::string error;
  ASSERT_TRUE(run.files.WriteFileDurably("/out", name, "someone else's", &error));
  LogSession session(run.log.Log());
  ExportBatch batch(run.exporter, session);
  EXPECT_FALSE(batch.Stopped());
  EXPECT_EQ(run.log.Row("11", "1"), "none");
}

}  // namespace
}  // namespace kelvane
