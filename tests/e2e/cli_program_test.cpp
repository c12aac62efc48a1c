// The terminal front end as its users run it: the kelvane-cli executable in a program
// directory of its own with the stand-in device library, driven through its command line,
// standard input and exit status. Under Wine this is the Windows program, which must print
// the same bytes as the Linux one.

#ifdef _WIN32
#include <windows.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "environment.h"
#include "stand_in_disk.h"
#include "stand_in_format.h"
#include "temp_dir.h"
#include "test_data.h"

namespace kelvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;

constexpr char kCode[] = "3300231130";
constexpr char kPassword[] = "47104710";

#ifdef _WIN32
constexpr char kProgramName[] = "kelvane-cli.exe";

// Windows' kelvane-cli writes to the fixed c:\OutPutFile, which this test empties first: that
// is done only in a Wine prefix, never on a workstation whose exports it would take away.
bool UnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#else
constexpr char kProgramName[] = "kelvane-cli";
#endif

std::map<std::string, std::string> Invoice(const std::string& fphm, const std::string& fpstate,
                                           const std::string& kprq) {
  return {{"fpdm", kCode},
          {"fphm", fphm},
          {"fpstate", fpstate},
          {"kprq", kprq},
          {"kpsj", "093000"},
          {"zfrq", "00000000"},
          {"zfsj", "000000"},
          {"jshj", "117000.00"},
          {"xhdwmc", "杭州汽车销售有限公司"},
          {"nsrsbh", "91330106MA2GL8K63X"},
          {"zgswjg_dm", "13301060000"}};
}

// Each line of the output cut at its tabs.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::vector<std::string>& cells = rows.emplace_back();
    const std::string line = out.substr(start, end - start);
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
      cells.push_back(line.substr(from, tab - from));
    }
    cells.push_back(line.substr(from));
  }
  return rows;
}

class CliProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    if (!UnderWine()) GTEST_SKIP() << "empties c:\\OutPutFile, so it runs only under Wine";
    outputDir = "c:\\OutPutFile";
    std::filesystem::remove_all(FileSystemPath(outputDir));
#else
    SetEnvironment("HOME", home.Path());
    outputDir = home.File("OutPutFile");
#endif
    std::filesystem::copy_file(FileSystemPath(KELVANE_CLI_PATH),
                               FileSystemPath(stand.Program().File(kProgramName)));
    stand.WriteDisk("autoStartDate=20240101\n");
  }

  ProcessResult Run(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.begin(), stand.Program().File(kProgramName));
    ProcessResult result = RunProcess(arguments, input);
    EXPECT_TRUE(result.started) << arguments[0];
    return result;
  }

  std::vector<std::string> ExportFiles() const {
    return SortedNames(outputDir).value_or(std::vector<std::string>{});
  }

  StandInDisk stand;
  TempDir home;
  std::string outputDir;
};

TEST_F(CliProgramTest, InitQueryExportRepeatAndLog) {
  stand.WriteInvoices(
      {Invoice("00000009", "00", "20240502"), Invoice("00000011", "01", "20240504")});
  ProcessResult init = Run({"init"});
  EXPECT_EQ(init.exitStatus, 0) << init.err;
  EXPECT_THAT(init.out, ::testing::StartsWith("已建立空的上传日志 "));
  EXPECT_TRUE(stand.Program().Has("Uplog.mdb"));

  ProcessResult query = Run({"query", "--from", "2024-05-01", "--to", "20240531"});
  EXPECT_EQ(query.exitStatus, 0) << query.err;
  EXPECT_EQ(query.out,
            "1\t正票\t3300231130\t00000009\t未导出\t\t\n"
            "2\t负票\t3300231130\t00000011\t未导出\t\t\n");
  EXPECT_EQ(query.err, "");

  ProcessResult exported = Run({"export", "--from", "20240501", "--to", "20240531"});
  EXPECT_EQ(exported.exitStatus, 0) << exported.err;
  EXPECT_EQ(exported.err, "提示: 导出完毕；已导出2张发票，文件在 " + outputDir + "\n");
  EXPECT_THAT(
      Rows(exported.out),
      ElementsAre(ElementsAre("1", "正票", kCode, "00000009", "已导出", ::testing::_, "01"),
                  ElementsAre("2", "负票", kCode, "00000011", "已导出", ::testing::_, "01")));
  EXPECT_THAT(ExportFiles(),
              ElementsAre(HasSubstr("_00000009_01.xml"), HasSubstr("_00000011_01.xml")));

  ProcessResult again =
      Run({"export", "--code", kCode, "--first", "9", "--last", "11", "--repeat"});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_THAT(
      Rows(again.out),
      ElementsAre(ElementsAre("1", "正票", kCode, "00000009", "已导出", ::testing::_, "02"),
                  ElementsAre("2", "负票", kCode, "00000011", "已导出", ::testing::_, "02")));
  EXPECT_THAT(ExportFiles(), SizeIs(4));

  ProcessResult log = Run({"log", "--number", "00000011"});
  EXPECT_EQ(log.exitStatus, 0) << log.err;
  EXPECT_THAT(Rows(log.out),
              ElementsAre(ElementsAre("1", "负票", kCode, "00000011", ::testing::_)));

  ProcessResult refused = Run({"query", "--from", "20240502", "--to", "20240501"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err, "kelvane-cli: 起始日期不能大于终止日期\n");
  EXPECT_EQ(Run({"query", "--colour", "red"}).exitStatus, 2);
}

// Two exports started together take turns at the exporters' lock, and the second takes each
// invoice's state and sequence from the log as the first left it: no number is given twice,
// no file written twice, and each says what it did.
TEST_F(CliProgramTest, TwoExportsAtOnceNeverGiveOneNumberTwice) {
  std::vector<std::map<std::string, std::string>> invoices;
  for (int i = 1; i <= 20; ++i) {
    char number[9];
    std::snprintf(number, sizeof number, "%08d", i);
    invoices.push_back(Invoice(number, "00", "20240502"));
  }
  stand.WriteInvoices(invoices);
  ASSERT_EQ(Run({"init"}).exitStatus, 0);
  const std::vector<std::string> range = {"export", "--from", "20240501", "--to", "20240531"};
  struct Case {
    const char* what;
    bool repeat;
    std::vector<std::string> sequences;  // the files of each invoice afterwards
  };
  const Case cases[] = {
      {"plain exports: the second finds them exported", false, {"01"}},
      {"repeats: the second takes the number after the first's", true, {"01", "02", "03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = range;
    if (c.repeat) arguments.push_back("--repeat");
    auto first = std::async(std::launch::async, [&] { return Run(arguments); });
    auto second = std::async(std::launch::async, [&] { return Run(arguments); });
    const ProcessResult results[] = {first.get(), second.get()};
    for (const ProcessResult& result : results) EXPECT_EQ(result.exitStatus, 0) << result.err;
    std::vector<std::string> expected;
    for (const auto& invoice : invoices) {
      for (const std::string& sequence : c.sequences) {
        expected.push_back("_" + invoice.at("fphm") + "_" + sequence + ".xml");
      }
    }
    std::vector<std::string> files;
    for (const std::string& name : ExportFiles())
      files.push_back(name.substr(name.rfind("_", name.rfind("_") - 1)));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
    // Each row shows the export that really happened: the last number of every invoice.
    for (const ProcessResult& result : results) {
      for (const std::vector<std::string>& row : Rows(result.out)) {
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[4], "已导出");
      }
    }
    ProcessResult listed = Run({"query", "--from", "20240501", "--to", "20240531"});
    for (const std::vector<std::string>& row : Rows(listed.out)) {
      EXPECT_EQ(row.at(6), c.sequences.back());
    }
  }
}

TEST_F(CliProgramTest, AutoOnceExportsTheInvoicesOfTheDay) {
  stand.WriteInvoices(
      {Invoice("00000021", "00", DaysAgo(0)), Invoice("00000022", "00", DaysAgo(3))});
  ASSERT_EQ(Run({"init"}).exitStatus, 0);
  ProcessResult pass = Run({"auto", "--once"});
  EXPECT_EQ(pass.exitStatus, 0) << pass.err;
  EXPECT_THAT(ExportFiles(), ElementsAre(HasSubstr("_00000021_01.xml")));
}

TEST_F(CliProgramTest, ARefusedStoredPasswordIsAskedForOnStandardInput) {
  stand.WriteInvoices({Invoice("00000031", "00", "20240502")});
  ASSERT_EQ(Run({"init"}).exitStatus, 0);
  stand.Program().Write("set.ini",
                        std::string("[set]\nupmode=0\n") + StandInDisk::kNumber + "=00000000\n");

  ProcessResult cancelled = Run({"query", "--from", "20240501", "--to", "20240531"});
  EXPECT_EQ(cancelled.exitStatus, 1);
  EXPECT_THAT(cancelled.err, HasSubstr("税控盘密码："));
  EXPECT_EQ(cancelled.out, "");

  ProcessResult typed =
      Run({"export", "--from", "20240501", "--to", "20240531"}, std::string(kPassword) + "\n");
  EXPECT_EQ(typed.exitStatus, 0) << typed.err;
  EXPECT_THAT(typed.err, HasSubstr("税控盘密码："));
  EXPECT_THAT(ExportFiles(), ElementsAre(HasSubstr("_00000031_01.xml")));
  EXPECT_THAT(stand.Program().Read("set.ini"),
              HasSubstr(std::string(StandInDisk::kNumber) + "=" + kPassword));
}

#ifndef _WIN32
// Where the system has no Access driver (here: unixODBC told of none), the Access log is left
// exactly as it is, the command fails saying what to install, and once the driver is there the
// next command takes the log over.
TEST_F(CliProgramTest, WithoutAnAccessDriverTheAccessLogWaitsUntouched) {
  const std::string original = ReadFile(TestDataFile("access-uplog/uplog_jet4.mdb"));
  ASSERT_TRUE(stand.Program().Write("Uplog.mdb", original));
  TempDir noDrivers;
  SetEnvironment("ODBCSYSINI", noDrivers.Path());
  ProcessResult without = Run({"log"});
  UnsetEnvironment("ODBCSYSINI");
  EXPECT_EQ(without.exitStatus, 1);
  EXPECT_THAT(without.err, HasSubstr("未能导入：未找到读取 Access 数据库的 ODBC 驱动程序 MDBTools。"
                                     "请安装 odbc-mdbtools"));
  EXPECT_EQ(stand.Program().Read("Uplog.mdb"), original);
  EXPECT_FALSE(stand.Program().Has("Uplog.access.mdb"));

  ProcessResult with = Run({"log"});
  EXPECT_EQ(with.exitStatus, 0) << with.err;
  EXPECT_THAT(with.err, HasSubstr("接管 5 张发票的导出记录"));
  EXPECT_THAT(Rows(with.out), SizeIs(5));
  EXPECT_EQ(stand.Program().Read("Uplog.access.mdb"), original);
}
#endif

}  // namespace
}  // namespace kelvane
