// The terminal front end over an Access upload log: the take-over before a command that uses the
// log, and import-log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "stand_in_format.h"
#include "test_data.h"

namespace kelvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr char kAccessCode[] = "3300121140";

std::string AccessFixture(const std::string& name) { return TestDataFile("access-uplog/" + name); }

class CliAccessLogTest : public CliTest {
 protected:
  CliAccessLogTest() {
    stopRequested = [] { return false; };
    // Invoices the Access fixtures hold: 00123456 logged last as "02", now "00" on the disk;
    // 00123457 logged in its state "01" with sequence 02.
    auto first = Invoice("00123456", "00", "20240502");
    auto second = Invoice("00123457", "01", "20240503");
    first["fpdm"] = second["fpdm"] = kAccessCode;
    stand.WriteInvoices({first, second});
  }

  std::vector<std::string> Lines(const std::string& text) const {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string ProgramFile(const std::string& name) const { return stand.Program().File(name); }
};

TEST_F(CliAccessLogTest, AQueryTakesOverTheAccessLogAndExportsGoOnFromItsSequences) {
  ASSERT_TRUE(stand.Program().Write("Uplog.mdb", ReadFile(AccessFixture("uplog_jet4.mdb"))));
  const std::vector<std::string> range = {"--code",   kAccessCode, "--first",
                                          "00123456", "--last",    "00123457"};
  std::vector<std::string> query = {"query"};
  query.insert(query.end(), range.begin(), range.end());

  EXPECT_EQ(Run(query), kExitOk);
  EXPECT_EQ(err.str(),
            "kelvane-cli: 已导入 Access 上传日志 " + ProgramFile("Uplog.mdb") +
                "：接管 5 张发票的导出记录；1 行是同一发票的重复记录，已合并（保留导出序号最大的"
                "一行，已用过的序号不会再用）。原 Access 上传日志保存为 " +
                ProgramFile("Uplog.access.mdb") + "。\n");
  EXPECT_THAT(Lines(out.str()),
              ElementsAre("1\t正票\t3300121140\t00123456\t未导出\t\t",
                          "2\t负票\t3300121140\t00123457\t已导出\t2012-05-03 09:05:12\t02"));

  // Said once: the next command finds the SQLite log.
  std::vector<std::string> exportLine = {"export", "--repeat"};
  exportLine.insert(exportLine.end(), range.begin(), range.end());
  EXPECT_EQ(Run(exportLine), kExitOk);
  EXPECT_THAT(err.str(), StartsWith("提示: 导出完毕"));
  // The repeat of the invoice the log held in its state gets the next number, and so does the
  // one held in another state: no number the old exporter sent is used again.
  EXPECT_THAT(ExportFiles(),
              ElementsAre(HasSubstr("_00123456_04.xml"), HasSubstr("_00123457_03.xml")));
}

TEST_F(CliAccessLogTest, TheAutomaticPassGoesOnFromTheHighestSequenceSent) {
  // Today: 00123456 voided (the Access log holds it as "02" up to sequence 03), 00123457
  // issued in the state the log holds.
  auto voided = Invoice("00123456", "03", "20240105", DaysAgo(0));
  auto held = Invoice("00123457", "01", DaysAgo(0));
  voided["fpdm"] = held["fpdm"] = kAccessCode;
  stand.WriteInvoices({voided, held});
  StorePassword("47104710");
  ASSERT_TRUE(stand.Program().Write("Uplog.mdb", ReadFile(AccessFixture("uplog_jet4_2003.mdb"))));

  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  EXPECT_THAT(err.str(), HasSubstr("接管 5 张发票的导出记录"));
  EXPECT_THAT(ExportFiles(), ElementsAre(HasSubstr("_00123456_04.xml")));
}

TEST_F(CliAccessLogTest, ImportLogMergesAFileFromElsewhereAndADryRunWritesNothing) {
  const std::string before = stand.Program().Read("Uplog.mdb");
  EXPECT_EQ(Run({"import-log", AccessFixture("uplog_jet3.mdb"), "--dry-run"}), kExitOk);
  EXPECT_THAT(err.str(), StartsWith("kelvane-cli: 试运行，未写入任何文件：导入 "));
  EXPECT_EQ(stand.Program().Read("Uplog.mdb"), before);

  EXPECT_EQ(Run({"import-log", AccessFixture("uplog_jet3.mdb")}), kExitOk);
  EXPECT_THAT(err.str(), HasSubstr("接管 5 张发票的导出记录"));
  EXPECT_EQ(Run({"log", "--number", "00123456"}), kExitOk);
  EXPECT_EQ(out.str(), "1\t空白作废\t3300121140\t00123456\t2012-05-05 08:00:59\n");
}

TEST_F(CliAccessLogTest, ImportLogRefusesWhatItCannotImport) {
  ASSERT_TRUE(stand.Program().Write("notes.mdb", "SQLite format 3"));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {{"import-log"}, kExitUsage, "请指定要导入的 Access 文件"},
      {{"import-log", "a", "b"}, kExitUsage, ""},
      {{"import-log", ProgramFile("notes.mdb")}, kExitFailure, "它不是 Access 数据库"},
      {{"import-log", ProgramFile("missing.mdb")}, kExitFailure, "它不是 Access 数据库"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_THAT(err.str(), HasSubstr(c.said));
    EXPECT_THAT(out.str(), IsEmpty());
  }
}

}  // namespace
}  // namespace kelvane
