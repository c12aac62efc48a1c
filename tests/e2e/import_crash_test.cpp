// The take-over of an Access upload log killed at random moments (SIGKILL, TerminateProcess):
// whenever it dies, "Uplog.mdb" is either the Access log, byte for byte, or the complete new
// log beside the kept original; the next start then finishes the job, leaving nothing else.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "log_rows.h"
#include "temp_dir.h"
#include "test_data.h"
#include "uplog/access_import.h"

namespace kelvane {
namespace {

// Under Wine each start of the child costs most of a second.
#ifdef _WIN32
constexpr int kRuns = 20;
#else
constexpr int kRuns = 40;
#endif
// About as long as a whole take-over on an idle machine, so that many runs are cut short and
// some end before the kill.
constexpr std::chrono::microseconds kLongestRun{100000};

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
      EXPECT_EQ(LogFileRows(dir.File("Uplog.mdb")), kAccessFixtureTakenOver) << "run " << run;
      EXPECT_EQ(dir.Read("Uplog.access.mdb"), original) << "run " << run;
    }
    // The next start.
    AccessImportResult next = TakeOverAccessLog(dir.Dir());
    ASSERT_TRUE(next.Succeeded()) << "run " << run << ": " << next.errorText;
    EXPECT_EQ(LogFileRows(dir.File("Uplog.mdb")), kAccessFixtureTakenOver) << "run " << run;
    EXPECT_EQ(dir.Read("Uplog.access.mdb"), original) << "run " << run;
    EXPECT_EQ(dir.Listing(), "Uplog.access.mdb;Uplog.mdb;Uplog.mdb.lock;") << "run " << run;
  }
  // The loop is no test of kills if none cut a take-over short.
  EXPECT_GT(cutShort, 0);
}

}  // namespace
}  // namespace kelvane
