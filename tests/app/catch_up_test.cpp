// The days an automatic pass covers: from the day of the disk's last complete pass through
// today, bounded to a year; and what the tray's tip says of the invoices of earlier days.

#include "app/catch_up.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/auto_pass_report.h"
#include "app/workstation.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "uplog/create_upload_log.h"
#include "uplog/last_pass_days.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

// One row of the DaysToCover table: the day remembered for the disk's last complete pass (nullopt
// when none is remembered), today's date, and the first and last day expected back.
struct DaysCase {
  const char* name;
  std::optional<std::string> lastCompletePass;
  const char* today;
  PassDays covered;
};

TEST(DaysToCover, ReachBackToTheLastCompletePassButNoFurtherThanAYear) {
  // The reach is one calendar year, not 365 days. From 2024-03-15 it stops at 2023-03-15, which is
  // 366 days back because of 2024-02-29, so 2023-03-14 is raised to 2023-03-15. A remembered day
  // after today, one that is no real date, or one written as 20240314 all give today alone, the
  // same as nothing remembered.
  const DaysCase cases[] = {
      {"nothing remembered", std::nullopt, "2024-03-15", {"2024-03-15", "2024-03-15"}},
      {"today", "2024-03-15", "2024-03-15", {"2024-03-15", "2024-03-15"}},
      {"yesterday", "2024-03-14", "2024-03-15", {"2024-03-14", "2024-03-15"}},
      {"over a new year", "2023-12-29", "2024-01-02", {"2023-12-29", "2024-01-02"}},
      {"366 days back, a leap day between",
       "2023-03-15",
       "2024-03-15",
       {"2023-03-15", "2024-03-15"}},
      {"beyond the reach", "2023-03-14", "2024-03-15", {"2023-03-15", "2024-03-15"}},
      {"years back", "2019-06-01", "2024-03-15", {"2023-03-15", "2024-03-15"}},
      {"after today", "2024-03-16", "2024-03-15", {"2024-03-15", "2024-03-15"}},
      {"no date", "2024-02-30", "2024-03-15", {"2024-03-15", "2024-03-15"}},
      {"another form", "20240314", "2024-03-15", {"2024-03-15", "2024-03-15"}},
  };
  for (const DaysCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PassDays days = DaysToCover(c.lastCompletePass, c.today);
    EXPECT_EQ(days.first, c.covered.first);
    EXPECT_EQ(days.last, c.covered.last);
  }
}

TEST(CatchUpText, NamesTheCountAndTheDaysEarliestFirst) {
  const PassDays days{"2024-03-01", "2024-03-15"};
  // Builds an invoice with only its state, issue day and void day set; the void day is empty
  // unless given.
  auto record = [](const char* fpstate, const char* kprq, const char* zfrq = "") {
    InvoiceRecord invoice;
    invoice.fpstate = fpstate;
    invoice.kprq = kprq;
    invoice.zfrq = zfrq;
    return invoice;
  };
  CatchUp caughtUp;
  EXPECT_EQ(CatchUpText(caughtUp), "");
  // A day equal to days.last is today's and is not counted, so the text stays empty through the
  // next check.
  CountCaughtUp(record("00", "2024-03-15"), days, &caughtUp);
  // A void counts for its day, not for the day the invoice was issued.
  CountCaughtUp(record("03", "2024-03-01", "2024-03-15"), days, &caughtUp);
  EXPECT_EQ(CatchUpText(caughtUp), "");
  // From here on the days fall before 2024-03-15. This void counts for 2024-03-12, even though it
  // was issued on 2024-02-20, before days.first.
  CountCaughtUp(record("03", "2024-02-20", "2024-03-12"), days, &caughtUp);
  CountCaughtUp(record("00", "2024-03-10"), days, &caughtUp);
  CountCaughtUp(record("01", "2024-03-12"), days, &caughtUp);
  // Three invoices over two distinct days, 03-10 and 03-12; the day shared by two invoices is
  // named once, and the earliest comes first.
  EXPECT_EQ(CatchUpText(caughtUp), Gbk("补导出 3 张之前日期的发票：2024-03-10、2024-03-12"));
  CountCaughtUp(record("04", "2024-03-02", "2024-03-02"), days, &caughtUp);
  CountCaughtUp(record("00", "2024-03-14"), days, &caughtUp);
  // With four days (03-02, 03-10, 03-12, 03-14) the text gives only the earliest and the latest
  // day and the number of days, instead of listing each one.
  EXPECT_EQ(CatchUpText(caughtUp),
            Gbk("补导出 5 张之前日期的发票：2024-03-02 至 2024-03-14 间的 4 天"));
}

// Builds a local time with the seconds at zero.
LocalTime At(int year, int month, int day, int hour, int minute) {
  return {year, month, day, hour, minute, 0};
}

using Invoices = std::vector<std::map<std::string, std::string>>;

// One automatic pass at `at`, over the disk's invoices as they stand then.
struct Pass {
  LocalTime at;
  // Written to the disk before the pass; each pass's list replaces the one before it.
  Invoices invoices;
  const char* diskLines = "";  // disk.ini's lines beyond the number
  bool writesFail = false;     // every export file of the pass fails to be written
};

// One scenario: its passes run in order on one workstation, and only the last pass's files and tip
// are checked.
struct PassCase {
  const char* name;
  std::vector<Pass> passes;
  const char* lastPassWrote;  // the files the last pass wrote, as MemoryFileSystem::Names
  const char* tip;            // UTF-8: the tip's status after the last pass
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class CatchUpPassTest : public testing::TestWithParam<PassCase> {
 protected:
  void SetUp() override {
    // Each test gets a fresh upload log in the program directory; the passes record their exports
    // and remembered days there.
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
  }

  StandInDisk stand;
  RecordingListView view;
  RecordingMessages messages;
  ScriptedPrompt prompt;
  QueuedUiThread uiThread;
  MemoryFileSystem files;
  // Read through the lambda below on each call, so setting it before a pass moves the
  // workstation's clock.
  LocalTime now;
  // Declared last because members are built in declaration order, and the workstation is given
  // references to the members above.
  Workstation workstation{stand.ProgramDir(),
                          view,
                          messages,
                          prompt,
                          uiThread,
                          [this] { return now; },
                          WorkstationOptions{.fileSystem = &files, .outputDir = "/out"}};
};

TEST_P(CatchUpPassTest, ExportsWhatNoPassTookAndTellsOfIt) {
  const PassCase& c = GetParam();
  ASSERT_TRUE(workstation.BindLibrary().Succeeded());
  Outcome outcome;
  for (const Pass& pass : c.passes) {
    // Forgets earlier writes, so the names checked below are the last pass's alone.
    files.ClearWrites();
    // The whole disk.ini is rewritten each pass, so a diskLines setting such as queryresult=161
    // holds for its own pass only.
    stand.WriteDisk(std::string("autoStartDate=20230101\n") + pass.diskLines);
    stand.WriteInvoices(pass.invoices);
    // Failing writes are switched on for this pass alone and switched off again right after it.
    if (pass.writesFail) files.FailWrites();
    now = pass.at;
    outcome = workstation.SingleAutoExportPass();
    files.StopFailing();
  }
  // In ClosedForThreeDays the second pass covers 2024-03-11 to 2024-03-15 and writes 00000002 to
  // 00000006, while 00000001, logged by the first pass, is not written again.
  EXPECT_EQ(files.Names(), c.lastPassWrote);
  // The tip speaks of the last pass, at the time `now` was left at; its status is compared in GBK.
  EXPECT_EQ(DescribeAutoPass(outcome, now).status, Gbk(c.tip));
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

// An empty invoice list: the first pass in NoFurtherBackThanAYear finds nothing, yet the second
// pass still reaches back, clamped to one year.
const Invoices kNone;

// In AStoppedQuery and FilesNotWritten the second pass leaves the remembered day at 2024-03-13, so
// the third pass still writes 00000002. In VoidsOfYesterday, 00000001, exported on 03-14 with
// state 00, is written again as _02 once it is voided that day; 00000002 is written for its void
// day 03-14; and 00000003, voided on 03-13, falls before the covered days.
INSTANTIATE_TEST_SUITE_P(
    Days, CatchUpPassTest,
    testing::Values(
        PassCase{"LastPassYesterdayAt2357ThenAnInvoiceAt2359",
                 {{At(2024, 3, 14, 23, 57), {Invoice("00000001", "00", "20240314")}},
                  {At(2024, 3, 15, 0, 2),
                   {Invoice("00000001", "00", "20240314"), Invoice("00000002", "00", "20240314")}}},
                 "00000002_01;",
                 "上次自动导出 00:02：导出 1 张，失败 0 张\n补导出 1 张之前日期的发票：2024-03-14"},
        PassCase{"ClosedForThreeDays",
                 {{At(2024, 3, 11, 17, 0), {Invoice("00000001", "00", "20240311")}},
                  {At(2024, 3, 15, 9, 0),
                   {Invoice("00000001", "00", "20240311"), Invoice("00000002", "00", "20240311"),
                    Invoice("00000003", "01", "20240312"), Invoice("00000004", "00", "20240313"),
                    Invoice("00000005", "00", "20240314"), Invoice("00000006", "00", "20240315")}}},
                 "00000002_01;00000003_01;00000004_01;00000005_01;00000006_01;",
                 "上次自动导出 09:00：导出 5 张，失败 0 张\n"
                 "补导出 4 张之前日期的发票：2024-03-11 至 2024-03-14 间的 4 天"},
        PassCase{"FirstPassEverKeepsTodaysOnly",
                 {{At(2024, 3, 15, 10, 15),
                   {Invoice("00000001", "00", "20240314"), Invoice("00000002", "00", "20240315"),
                    Invoice("00000003", "03", "20240301", "20240314")}}},
                 "00000002_01;",
                 "上次自动导出 10:15：导出 1 张，失败 0 张"},
        PassCase{"AStoppedQueryLeavesTheDayAsItWas",
                 {{At(2024, 3, 13, 18, 0), {Invoice("00000001", "00", "20240313")}},
                  {At(2024, 3, 14, 18, 0),
                   {Invoice("00000001", "00", "20240313"), Invoice("00000002", "00", "20240313"),
                    Invoice("00000003", "00", "20240314")},
                   "queryresult=161\n"},
                  {At(2024, 3, 15, 10, 0),
                   {Invoice("00000001", "00", "20240313"), Invoice("00000002", "00", "20240313"),
                    Invoice("00000003", "00", "20240314"), Invoice("00000004", "00", "20240315")}}},
                 "00000002_01;00000003_01;00000004_01;",
                 "上次自动导出 10:00：导出 3 张，失败 0 张\n"
                 "补导出 2 张之前日期的发票：2024-03-13、2024-03-14"},
        PassCase{"FilesNotWrittenLeaveTheDayAsItWas",
                 {{At(2024, 3, 13, 18, 0), {Invoice("00000001", "00", "20240313")}},
                  {At(2024, 3, 14, 18, 0),
                   {Invoice("00000001", "00", "20240313"), Invoice("00000002", "00", "20240313"),
                    Invoice("00000003", "00", "20240314")},
                   "",
                   true},
                  {At(2024, 3, 15, 10, 0),
                   {Invoice("00000001", "00", "20240313"), Invoice("00000002", "00", "20240313"),
                    Invoice("00000003", "00", "20240314")}}},
                 "00000002_01;00000003_01;",
                 "上次自动导出 10:00：导出 2 张，失败 0 张\n"
                 "补导出 2 张之前日期的发票：2024-03-13、2024-03-14"},
        PassCase{"VoidsOfYesterday",
                 {{At(2024, 3, 14, 12, 0),
                   {Invoice("00000001", "00", "20240314"), Invoice("00000002", "00", "20240305")}},
                  {At(2024, 3, 15, 8, 0),
                   {Invoice("00000001", "03", "20240314", "20240314"),
                    Invoice("00000002", "03", "20240305", "20240314"),
                    Invoice("00000003", "03", "20240305", "20240313")}}},
                 "00000001_02;00000002_01;",
                 "上次自动导出 08:00：导出 2 张，失败 0 张\n补导出 2 张之前日期的发票：2024-03-14"},
        PassCase{
            "NoFurtherBackThanAYear",
            {{At(2023, 3, 1, 10, 0), kNone},
             {At(2024, 3, 15, 10, 0),
              {Invoice("00000001", "00", "20230314"), Invoice("00000002", "00", "20230315"),
               Invoice("00000003", "00", "20240315")}}},
            "00000002_01;00000003_01;",
            "上次自动导出 10:00：导出 2 张，失败 0 张\n补导出 1 张之前日期的发票：2023-03-15"}),
    [](const testing::TestParamInfo<PassCase>& param) { return std::string(param.param.name); });

// The day is the disk's: another disk on the same workstation starts with today's only.
TEST(LastPassDays, EachDiskHasItsOwnDayBesideTheLog) {
  StandInDisk stand;
  const std::string log = stand.Program().File("Uplog.mdb");
  ASSERT_TRUE(CreateUploadLog(log, nullptr));
  // LastPassDays keeps its days through the same UploadLog, so they live in the Uplog.mdb created
  // above.
  UploadLog uploadLog(stand.ProgramDir());
  LastPassDays days(uploadLog);
  std::string day = "untouched";
  // When nothing is remembered yet, the result is kNone rather than a failure.
  EXPECT_EQ(days.Find("661551234567", &day), DayLookup::kNone);
  ASSERT_TRUE(days.Remember("661551234567", "2024-03-14"));
  // A second Remember for the same disk: Find then gives 2024-03-15, the later call's day.
  ASSERT_TRUE(days.Remember("661551234567", "2024-03-15"));
  EXPECT_EQ(days.Find("661551234567", &day), DayLookup::kFound);
  EXPECT_EQ(day, "2024-03-15");
  // Another disk number finds nothing, because each day is kept per disk.
  EXPECT_EQ(days.Find("661559999999", &day), DayLookup::kNone);
  // Uplog's readers see the rows they always saw.
  int rows = 0;
  // Empty filters list every log entry. None appear, so the remembered days are not log entries.
  EXPECT_TRUE(uploadLog.ListEntries("", "", [&rows](LogEntry&&) { ++rows; }));
  EXPECT_EQ(rows, 0);

  std::filesystem::remove(log);
  std::string error;
  // With the database file gone, Find reports kFailed and passes SQLite's open error out through
  // its third argument.
  EXPECT_EQ(days.Find("661551234567", &day, &error), DayLookup::kFailed);
  EXPECT_NE(error.find("unable to open database file"), std::string::npos);
  EXPECT_FALSE(days.Remember("661551234567", "2024-03-15", &error));
  // The failed Remember does not create the file again.
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace kelvane
