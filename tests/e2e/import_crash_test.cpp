// The take-over of an Access upload log killed at random moments (SIGKILL, TerminateProcess):
// whenever it dies, "Uplog.mdb" is either the Access log, byte for byte, or the complete new
// log beside the kept original; the next start then finishes the job, leaving nothing else.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"
#include "test_data.h"
#include "uplog/access_import.h"

namespace kelvane {
namespace {

constexpr int kRuns = 40;
// Longer than a whole take-over, so that some runs end before the kill.
constexpr std::chrono::microseconds kLongestRun{300000};

// The rows of the log at path, each as one text; nothing when it is no complete SQLite log.
std::vector<std::string> LogRows(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT FPDM, FPHM, FPState, UpTime, UpSeq FROM Uplog ORDER BY rowid",
                         -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < 5; ++i) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row += std::string(text ? text : "NULL") + "|";
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

const std::vector<std::string> kTakenOver = {
    "3300121140|00123456|02|2012-05-05 08:00:59|03|",
    "3300121140|00123457|01|2012-05-03 09:05:12|02|",
    "3300121140|00123458|02|||",
    "4400112620|00000001|03|2012-05-04 14:30:00||",
    "4400112620|00000002|04||01|",
};

TEST(ImportCrash, AKillLeavesTheAccessLogOrTheWholeNewLogAndTheNextStartFinishes) {
  const std::string original = ReadFile(TestDataFile("access-uplog/uplog_jet4.mdb"));
  ASSERT_FALSE(original.empty());
  std::mt19937 random(20);
  std::uniform_int_distribution<long long> runFor(0, kLongestRun.count());
  int cutShort = 0;
  for (int run = 0; run < kRuns; ++run) {
    TempDir dir;
    ASSERT_TRUE(dir.Write("Uplog.mdb", original));
    {
      ChildProcess child({IMPORT_CHILD_PATH, dir.Dir()});
      ASSERT_TRUE(child.Started());
      child.ReadOutputByte();
      std::this_thread::sleep_for(std::chrono::microseconds(runFor(random)));
      if (child.Kill() == "killed") ++cutShort;
    }
    const std::string log = dir.Read("Uplog.mdb");
    if (log != original) {
      EXPECT_EQ(LogRows(dir.File("Uplog.mdb")), kTakenOver) << "run " << run;
      EXPECT_EQ(dir.Read("Uplog.access.mdb"), original) << "run " << run;
    }
    // The next start.
    AccessImportResult next = TakeOverAccessLog(dir.Dir());
    ASSERT_TRUE(next.Succeeded()) << "run " << run << ": " << next.errorText;
    EXPECT_EQ(LogRows(dir.File("Uplog.mdb")), kTakenOver) << "run " << run;
    EXPECT_EQ(dir.Read("Uplog.access.mdb"), original) << "run " << run;
    EXPECT_EQ(dir.Listing(), "Uplog.access.mdb;Uplog.mdb;Uplog.mdb.lock;") << "run " << run;
  }
  // The loop is no test of kills if none cut a take-over short.
  EXPECT_GT(cutShort, 0);
}

}  // namespace
}  // namespace kelvane
