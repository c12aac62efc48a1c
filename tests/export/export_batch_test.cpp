// Exports in groups: the order of the durable steps, and what a failure in any of them leaves
// counted as exported (only what has both its file and its row made durable).

#include "export/export_batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// kInvoices invoices of code "A", numbered from 1, exported into memory.
struct BatchRun : MemoryExport {
  BatchRun() {
    for (int i = 1; i <= kInvoices; ++i) invoices.push_back(Invoice("A", std::to_string(i)));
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
       [](MemoryExport& run) { run.files.FailWrites("_A_18_"); }, 19, 1, 0, 0,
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
    ExportTally tally = fresh.Run();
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

// The automatic pass stops at the first lookup that fails: the invoices queued for the group
// under way are not written either.
TEST(ExportBatch, APassWhoseLookupFailsWritesNothingMore) {
  BatchRun run;
  run.invoices[4].fphm = "\x81";  // no GBK text, so the log cannot be asked for it
  ExportTally tally = ExportPendingInvoices(
      run.invoices, [] { return true; }, run.log.Log(), run.exporter);
  EXPECT_EQ(tally.left, kInvoices);
  EXPECT_EQ(tally.logError, Gbk("发票代码或号码中有不是中文（GBK）编码的字节，无法记入上传日志"));
  EXPECT_TRUE(run.files.Writes().empty());
}

}  // namespace
}  // namespace kelvane
