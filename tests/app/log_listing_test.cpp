/*
 * Tests ListLog and LogListing, which turn upload-log rows into numbered display rows. Rows read
 * with an empty or NULL time go to the top, the last one read first, and show kFailed in place of
 * a time. The timed rows follow in read order, which is newest first. The code and number filters
 * match whole values. After a complete read the rows are renumbered from 1, top to bottom;
 * otherwise each row keeps the number of its place in the read.
 */
#include "app/log_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"

namespace kelvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a row without a time shows in the time column.
const std::string kFailed = Gbk("发票参数错误，上传失败");

LogRow Row(const char* number, const char* kindUtf8, const char* fpdm, const char* fphm,
           const std::string& upTime) {
  return {number, Gbk(kindUtf8), fpdm, fphm, upTime};
}

// A log in a fresh directory, filled with raw statements so that rows without a time (which
// the program never writes) can be set up.
class LogListingTest : public ::testing::Test {
 protected:
  // Creates the Uplog table at the log's path; the statements passed to Exec then insert into it.
  LogListingTest() : log(dir.Dir()) { EXPECT_TRUE(CreateUploadLog(log.DatabasePath(), nullptr)); }

  // Writes through SQLite directly, bypassing UploadLog; a failing statement prints SQLite's
  // message.
  void Exec(const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(log.DatabasePath().c_str(), &db);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Declared before log, so the directory exists when log is built from dir.Dir().
  TempDir dir;
  UploadLog log;
};

TEST_F(LogListingTest, EmptyOrMissingLogListsNothing) {
  EXPECT_THAT(ListLog(log, "", ""), IsEmpty());
  // A missing database file also lists nothing, instead of failing the call.
  std::filesystem::remove(FileSystemPath(log.DatabasePath()));
  EXPECT_THAT(ListLog(log, "", ""), IsEmpty());
}

TEST_F(LogListingTest, RowsWithoutTimeGoOnTopLastReadFirstAndAllAreRenumbered) {
  // Values go in the order code, number, state, time, sequence. State 07 has no kind text, so its
  // row shows an empty kind.
  Exec(
      "INSERT INTO Uplog VALUES ('3300', '00000001', '00', '2024-05-01 10:00:00', '01');"
      "INSERT INTO Uplog VALUES ('3300', '00000002', '03', '', '01');"
      "INSERT INTO Uplog VALUES ('3300', '00000003', '01', '2024-05-01 10:00:01', '02');"
      "INSERT INTO Uplog VALUES ('3300', '00000004', '04', NULL, NULL);"
      "INSERT INTO Uplog VALUES ('3300', '00000005', '07', '2024-04-30 23:59:59', '01');");
  // Read newest first: 3, 1, 5, then the empty time, then NULL (the smallest).
  EXPECT_THAT(ListLog(log, "", ""),
              ElementsAre(Row("1", "负票作废", "3300", "00000004", kFailed),
                          Row("2", "正票作废", "3300", "00000002", kFailed),
                          Row("3", "负票", "3300", "00000003", "2024-05-01 10:00:01"),
                          Row("4", "正票", "3300", "00000001", "2024-05-01 10:00:00"),
                          Row("5", "", "3300", "00000005", "2024-04-30 23:59:59")));
}

TEST_F(LogListingTest, FiltersSelectWholeCodesAndNumbers) {
  Exec(
      "INSERT INTO Uplog VALUES ('3300', '00000001', '00', '2024-05-01 10:00:00', '01');"
      "INSERT INTO Uplog VALUES ('3301', '00000001', '02', '2024-05-01 10:00:02', '01');"
      "INSERT INTO Uplog VALUES ('3300', '00000002', '00', '', '01');");
  EXPECT_THAT(ListLog(log, "3300", ""),
              ElementsAre(Row("1", "正票", "3300", "00000002", kFailed),
                          Row("2", "正票", "3300", "00000001", "2024-05-01 10:00:00")));
  EXPECT_THAT(ListLog(log, "", "00000001"),
              ElementsAre(Row("1", "空白作废", "3301", "00000001", "2024-05-01 10:00:02"),
                          Row("2", "正票", "3300", "00000001", "2024-05-01 10:00:00")));
  EXPECT_THAT(ListLog(log, "3301", "00000001"),
              ElementsAre(Row("1", "空白作废", "3301", "00000001", "2024-05-01 10:00:02")));
  // A prefix such as 330 matches nothing, and neither does a lone space.
  EXPECT_THAT(ListLog(log, "330", ""), IsEmpty());
  EXPECT_THAT(ListLog(log, " ", ""), IsEmpty());
}

TEST(LogListing, ReadThatFailedKeepsTheNumbersRowsWereReadWith) {
  const std::vector<LogEntry> entries = {{"00", "3300", "00000001", "2024-05-01 10:00:02"},
                                         {"00", "3300", "00000002", ""},
                                         {"01", "3300", "00000003", "2024-05-01 10:00:01"},
                                         {"03", "3300", "00000004", ""}};
  // Entries 2 and 4 have no time, so both runs place the rows as 4, 2, 1, 3. A complete read
  // numbers them 1 to 4; a failed one keeps their read positions, 4, 2, 1, 3.
  for (bool complete : {false, true}) {
    LogListing listing;
    for (const LogEntry& entry : entries) listing.Add(LogEntry(entry));
    // Finish takes the listing as an rvalue, so the listing is not used after this.
    std::deque<LogRow> rows = std::move(listing).Finish(complete);
    std::vector<std::string> numbers;
    for (const LogRow& row : rows) numbers.push_back(row.number);
    EXPECT_THAT(numbers,
                complete ? ElementsAre("1", "2", "3", "4") : ElementsAre("4", "2", "1", "3"));
    EXPECT_THAT(rows, ElementsAre(::testing::Field(&LogRow::fphm, "00000004"),
                                  ::testing::Field(&LogRow::fphm, "00000002"),
                                  ::testing::Field(&LogRow::fphm, "00000001"),
                                  ::testing::Field(&LogRow::fphm, "00000003")));
  }
}

}  // namespace
}  // namespace kelvane
