// Query, export, log and init end to end: the commands over the stand-in device library, the
// upload log and export files in a home directory of the test's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include "cli_fixture.h"
#include "platform/file_lock.h"
#include "platform/termination_signal.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Why a command cannot use the program directory's log once it is gone.
std::string MissingLogReason(const std::string& programDir) {
  return "找不到上传日志 " + programDir +
         "Uplog.mdb：请运行 kelvane-cli init 建立它"
         "（数据库提示：unable to open database file）";
}

class CliQueryTest : public CliTest {
 protected:
  CliQueryTest() {
    // An export runs until the test asks it to stop.
    stopRequested = [] { return false; };
    stand.WriteInvoices(
        {Invoice("00000009", "00", "20240502"), Invoice("00000010", "02", "20240503"),
         Invoice("00000011", "01", "20240504"), Invoice("00000012", "03", "20240505", "20240506")});
  }

  std::string MissingLogReason() const { return kelvane::MissingLogReason(stand.ProgramDir()); }

  // The rows printed, each a vector of its tab-separated cells.
  std::vector<std::vector<std::string>> PrintedRows() const {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      if (!line.empty() && line.back() == '\t') cells.push_back("");
      rows.push_back(cells);
    }
    return rows;
  }
};

TEST_F(CliQueryTest, QueryPrintsOneTabSeparatedRowPerInvoiceInUtf8) {
  EXPECT_EQ(Run({"query", "--from", "2024-05-01", "--to", "20240531"}), kExitOk);
  // The blank voided form is passed over and the numbers close up.
  EXPECT_EQ(out.str(),
            "1\t正票\t3300231130\t00000009\t未导出\t\t\n"
            "2\t负票\t3300231130\t00000011\t未导出\t\t\n"
            "3\t正票作废\t3300231130\t00000012\t未导出\t\t\n");
  EXPECT_THAT(err.str(), IsEmpty());

  EXPECT_EQ(Run({"query", "--from", "20240504", "--to", "20240504"}), kExitOk);
  EXPECT_THAT(PrintedRows(),
              ElementsAre(ElementsAre("1", "负票", kCode, "00000011", "未导出", "", "")));
  EXPECT_EQ(Run({"query", "--code", kCode, "--first", "09", "--last", "10"}), kExitOk);
  EXPECT_THAT(PrintedRows(),
              ElementsAre(ElementsAre("1", "正票", kCode, "00000009", "未导出", "", "")));
}

struct FormCase {
  std::vector<std::string> selectors;
  const char* message;
};

class CliQueryFormTest : public CliQueryTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(CliQueryFormTest, RefusedFormShowsTheDialogsMessageUnderTheProgramsName) {
  std::vector<std::string> args = {"query"};
  args.insert(args.end(), GetParam().selectors.begin(), GetParam().selectors.end());
  EXPECT_EQ(Run(args), kExitFailure);
  EXPECT_EQ(err.str(), std::string("kelvane-cli: ") + GetParam().message + "\n");
  EXPECT_THAT(out.str(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CliQueryFormTest,
    ::testing::Values(
        FormCase{{"--from", "20240502", "--to", "20240501"}, "起始日期不能大于终止日期"},
        FormCase{{"--first", "1", "--last", "2"}, "请输入发票代码"},
        FormCase{{"--code", "", "--first", "1", "--last", "2"}, "请输入发票代码"},
        FormCase{{"--code", kCode, "--last", "2"}, "请输入起始发票号码"},
        FormCase{{"--code", kCode, "--first", "1"}, "请输入终止发票号码"},
        // Numbers compare as numbers: 10 comes after 9, whatever the leading zeros.
        FormCase{{"--code", kCode, "--first", "10", "--last", "09"}, "起始号码不能大于终止号码"},
        FormCase{{"--code", kCode, "--first", "1O", "--last", "20"}, "发票号码只能包含数字"}));

// Each failure of the core ends a command with status 1 and one line that names it in the
// desktop program's words, also where the desktop program stays silent.
struct FailureCase {
  const char* what;
  std::string diskIni;                 // disk.ini, or empty for the fixture's disk
  std::string storedPassword;          // set.ini's password, or empty for none
  std::optional<std::string> library;  // what replaces the stand-in: a path, or "" for nothing
  std::string line;
  std::string queryAddition = {};  // what the line says besides after a manual query
};

class CliFailureTest : public CliQueryTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    const FailureCase& c = GetParam();
    if (!c.diskIni.empty()) stand.WriteDiskIni(c.diskIni);
    if (!c.storedPassword.empty()) StorePassword(c.storedPassword);
    if (c.library) {
      const std::string installed = stand.Program().File(kTaxDiskLibraryName);
      std::filesystem::remove(FileSystemPath(installed));
      if (!c.library->empty())
        std::filesystem::copy_file(FileSystemPath(*c.library), FileSystemPath(installed));
    }
  }
};

TEST_P(CliFailureTest, EndsWithStatusOneAndOneLineThatNamesTheFailure) {
  // The refusal of the stored password is told the first time only: it is not sent again.
  std::string refusal =
      "提示: 设置文件中保存的税控盘密码不正确。；税控盘密码认证失败。；"
      "税控盘的回答：4，还可尝试至少4次。\n";
  for (const std::vector<std::string>& args : DiskCommandLines()) {
    SCOPED_TRACE(args[0]);
    const std::string prompts = GetParam().storedPassword.empty()
                                    ? ""
                                    : std::exchange(refusal, "") + "税控盘编号：" +
                                          StandInDisk::kNumber + "\n税控盘密码：\n";
    const std::string line =
        GetParam().line + (args[0] == "auto" ? std::string() : GetParam().queryAddition);
    EXPECT_EQ(Run(args), kExitFailure);
    EXPECT_EQ(err.str(), prompts + line + "\n");
    EXPECT_THAT(out.str(), IsEmpty());
    EXPECT_THAT(ExportFiles(), IsEmpty());
  }
}

const std::string kNumberLine = std::string("[disk]\nnumber=") + StandInDisk::kNumber + "\n";

INSTANTIATE_TEST_SUITE_P(
    Failures, CliFailureTest,
    ::testing::Values(
        FailureCase{"NoDisk", "[disk]\n", "", {}, "提示: 没有税控盘接入电脑"},
        FailureCase{"IllegalDisk", "[disk]\ndisklist=1~661551234567\n", "", {}, "提示: 税控盘非法"},
        FailureCase{"Locked",
                    kNumberLine + "tries=0\n",
                    "",
                    {},
                    "提示: 税控盘无法使用，密码被锁定，请到税务局解锁"},
        FailureCase{
            "PasswordCancelled", "", "wrongpwd", {}, "提示: 未输入正确的税控盘密码，查询已取消"},
        FailureCase{"AuthenticationError",
                    kNumberLine + "disklist=1~999999999999~\n",
                    "",
                    {},
                    "提示: 税控盘密码认证出现错误，错误码[00A1]。",
                    "；列表未刷新，其中仍是上次查询的结果。"},
        FailureCase{"NoMotorVehicleInvoices",
                    kNumberLine + "kinds=0,2\n",
                    "",
                    {},
                    "提示: 税控盘不支持机动车行业"},
        FailureCase{"QueryError",
                    kNumberLine + "autoStartDate=20240101\nqueryresult=183\n",
                    "",
                    {},
                    "提示: 没有查询到对应的发票信息，信息代码[00B7]"}),
    [](const ::testing::TestParamInfo<FailureCase>& test) { return test.param.what; });

TEST_F(CliQueryTest, RefusedPasswordIsAskedForUntilOneIsAcceptedAndThenStored) {
  typedByPerson = true;
  StorePassword("wrongpwd");
  // Seven bytes, then four two-byte characters (eight bytes, sent and refused), then right.
  EXPECT_EQ(
      Run({"query", "--from", "20240501", "--to", "20240531"}, "4710471\n税控盘码\n47104710\n"),
      kExitOk);
  EXPECT_EQ(err.str(),
            "提示: 设置文件中保存的税控盘密码不正确。；税控盘密码认证失败。；"
            "税控盘的回答：4，还可尝试至少4次。\n"
            "税控盘编号：661551234567\n"
            "税控盘密码：\n提示: 口令长度为8个字符，请重新输入。\n"
            "税控盘密码：\n提示: 税控盘密码认证失败。；税控盘的回答：3，还可尝试3次。\n"
            "税控盘密码：\n");
  EXPECT_THAT(PrintedRows(), SizeIs(3));
  // Stored: the next query asks nothing.
  EXPECT_EQ(Run({"query", "--from", "20240501", "--to", "20240531"}), kExitOk);
  EXPECT_THAT(err.str(), IsEmpty());
  EXPECT_THAT(PrintedRows(), SizeIs(3));
}

TEST_F(CliQueryTest, EndOfInputAtThePasswordPromptCancelsTheQuery) {
  typedByPerson = true;
  StorePassword("wrongpwd");
  EXPECT_EQ(Run({"export", "--from", "20240501", "--to", "20240531"}, "badpass1\n"), kExitFailure);
  EXPECT_EQ(err.str(),
            "提示: 设置文件中保存的税控盘密码不正确。；税控盘密码认证失败。；"
            "税控盘的回答：4，还可尝试至少4次。\n"
            "税控盘编号：661551234567\n"
            "税控盘密码：\n提示: 税控盘密码认证失败。；税控盘的回答：3，还可尝试3次。\n"
            "税控盘密码：\n"
            "提示: 未输入正确的税控盘密码，查询已取消\n");
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_THAT(ExportFiles(), IsEmpty());
}

// A disk locks itself after a few wrong passwords. Lines that nobody typed at a terminal (a
// list of guesses in a pipe) get one try; a person's tries end when the disk says it is
// locked, and the last one is spent only after a "yes".
TEST_F(CliQueryTest, TheTerminalSpendsTheDisksTriesOnlyAsAPersonChooses) {
  struct Case {
    bool person;
    std::string typed;
    std::string failures;  // the disk's count of wrong passwords afterwards
    std::string last;      // the command's last line
  };
  const Case cases[] = {
      {false, "badpass1\nbadpass2\nbadpass3\n47104710\n", "failures=2",
       "提示: 未输入正确的税控盘密码，查询已取消"},
      // One try left after the stored password: the pipe's line is never sent.
      {false, "badpass1\n", "failures=1", "提示: 未输入正确的税控盘密码，查询已取消"},
      {true, "badpass1\nno\nbadpass1\nyes\nbadpass2\nbadpass3\n", "failures=2",
       "提示: 税控盘无法使用，密码被锁定，请到税务局解锁"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    typedByPerson = c.person;
    StorePassword("wrongpwd");
    std::filesystem::remove(std::string(std::getenv("SKP_DISK_DIR")) + "/state.ini");
    // The first case's disk allows three wrong passwords in a row, the others two.
    stand.WriteDisk(&c == cases ? "autoStartDate=20240101\ntries=3\n"
                                : "autoStartDate=20240101\ntries=2\n");
    EXPECT_EQ(Run({"query", "--from", "20240501", "--to", "20240531"}, c.typed), kExitFailure);
    EXPECT_EQ(ReadFile(std::string(std::getenv("SKP_DISK_DIR")) + "/state.ini"),
              "[state]\n" + c.failures + "\n");
    EXPECT_TRUE(err.str().ends_with(c.last + "\n")) << err.str();
  }
}

TEST_F(CliQueryTest, ExportWritesTheUnexportedInvoicesAndRepeatsOnlyWhenAsked) {
  EXPECT_EQ(Run({"export", "--code", kCode, "--first", "00000009", "--last", "00000011"}), kExitOk);
  EXPECT_EQ(err.str(), "提示: 导出完毕；已导出2张发票，文件在 " + OutputPath() + "\n");
  auto rows = PrintedRows();
  ASSERT_THAT(rows, SizeIs(2));
  EXPECT_THAT(rows[0], ElementsAre("1", "正票", kCode, "00000009", "已导出", rows[0][5], "01"));
  EXPECT_THAT(rows[1], ElementsAre("2", "负票", kCode, "00000011", "已导出", rows[0][5], "01"));
  EXPECT_THAT(ExportFiles(),
              ElementsAre(HasSubstr("_00000009_01.xml"), HasSubstr("_00000011_01.xml")));

  // The query lists them as exported now; nothing is left to do.
  EXPECT_EQ(Run({"export", "--from", "20240501", "--to", "20240504"}), kExitOk);
  EXPECT_EQ(
      err.str(),
      "提示: 所有发票之前都已经进行过导出，无须重复导出；（查询范围：2024-05-01 至 2024-05-04）\n");
  EXPECT_THAT(ExportFiles(), SizeIs(2));

  EXPECT_EQ(Run({"export", "--from", "20240501", "--to", "20240504", "--repeat"}), kExitOk);
  EXPECT_EQ(err.str(), "提示: 导出完毕；已导出2张发票，文件在 " + OutputPath() + "\n");
  EXPECT_THAT(PrintedRows(),
              ElementsAre(ElementsAre("1", "正票", kCode, "00000009", "已导出", testing::_, "02"),
                          ElementsAre("2", "负票", kCode, "00000011", "已导出", testing::_, "02")));
  EXPECT_THAT(ExportFiles(), SizeIs(4));
}

// What a person at a terminal is told first when the device library is Kelvane's stand-in.
std::string StandInLine() {
  return std::string("kelvane-cli: 注意：") + kTaxDiskLibraryName +
         " 是 Kelvane 的演示用模拟税控盘，不是税控盘厂商的设备库；查询和导出的发票都是演示数据，"
         "请勿在开票电脑上使用。\n";
}

// A person at a terminal sees how far the export got, on one line rewritten; a script reading
// the error stream gets the closing line alone, as above.
TEST_F(CliQueryTest, ExportShowsItsProgressOnATerminal) {
  showProgress = true;
  EXPECT_EQ(Run({"export", "--code", kCode, "--first", "00000009", "--last", "00000011"}), kExitOk);
  EXPECT_EQ(err.str(), StandInLine() +
                           "\r正在导出 0 / 2\r正在导出 2 / 2\n提示: 导出完毕；已导出2张" +
                           "发票，文件在 " + OutputPath() + "\n");
}

// Nobody at a terminal may take the stand-in's demo disk for a tax disk: every command that
// binds the library says so first, to a person; a script reads the lines it always read.
TEST_F(CliQueryTest, ACommandOnTheStandInWarnsAPersonOfTheDemoDisk) {
  const std::vector<std::vector<std::string>> commands = {
      {"query", "--from", "20240501", "--to", "20240504"},
      {"export", "--from", "20240501", "--to", "20240504"},
      {"auto", "--once"},
  };
  for (const auto& command : commands) {
    for (bool person : {true, false}) {
      SCOPED_TRACE(command[0] + (person ? " at a terminal" : " in a script"));
      showProgress = person;
      EXPECT_EQ(Run(command), kExitOk);
      EXPECT_EQ(err.str().starts_with(StandInLine()), person) << err.str();
      EXPECT_EQ(err.str().find("演示用模拟税控盘") == std::string::npos, !person);
    }
  }
}

TEST_F(CliQueryTest, ExportThatCannotWriteKeepsTheRowsAndFails) {
  // A plain file where the output directory belongs.
  std::ofstream(FileSystemPath(OutputPath())) << "in the way";
  EXPECT_EQ(Run({"export", "--from", "20240501", "--to", "20240504"}), kExitFailure);
  EXPECT_THAT(err.str(), StartsWith("提示: 导出失败，没有导出任何发票；已导出0张发票，文件在 " +
                                    OutputPath() + "；有2张发票未能导出："));
  EXPECT_THAT(PrintedRows(),
              ElementsAre(ElementsAre("1", "正票", kCode, "00000009", "未导出", "", ""),
                          ElementsAre("2", "负票", kCode, "00000011", "未导出", "", "")));
  EXPECT_EQ(Run({"log"}), kExitOk);
  EXPECT_THAT(out.str(), IsEmpty());

  // Once the cause is gone the same command succeeds.
  std::filesystem::remove(FileSystemPath(OutputPath()));
  EXPECT_EQ(Run({"export", "--from", "20240501", "--to", "20240504"}), kExitOk);
  EXPECT_THAT(ExportFiles(), SizeIs(2));
}

TEST_F(CliQueryTest, AnExportWaitsForAnotherUnderWayAndSaysSo) {
  auto other = std::make_unique<FileLock>(stand.Program().File("Uplog.mdb.lock"));
  ASSERT_EQ(other->TryLock(), FileLock::Result::kLocked);
  // Long enough for the query before the export to end, even under a sanitizer.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    other.reset();
  });
  EXPECT_EQ(Run({"export", "--from", "20240501", "--to", "20240504"}), kExitOk);
  releaser.join();
  EXPECT_THAT(err.str(),
              StartsWith("kelvane-cli: 另一个导出正在进行，等待其结束……\n提示: 导出完毕"));
  EXPECT_THAT(ExportFiles(), SizeIs(2));
}

TEST_F(CliQueryTest, AStopEndsTheWaitForAnotherExportWithNothingWritten) {
  FileLock other(stand.Program().File("Uplog.mdb.lock"));
  ASSERT_EQ(other.TryLock(), FileLock::Result::kLocked);
  // The stop comes while the export waits; the other export never ends.
  int asks = 0;
  stopRequested = [&asks] { return ++asks > 2; };
  EXPECT_EQ(Run({"export", "--from", "20240501", "--to", "20240504"}), kExitFailure);
  EXPECT_EQ(
      err.str(),
      "kelvane-cli: 另一个导出正在进行，等待其结束……\n提示: 另一个导出正在进行，请稍后再试\n");
  EXPECT_THAT(ExportFiles(), IsEmpty());
}

TEST_F(CliQueryTest, LogListsTheExportsWithTheViewersFilters) {
  ASSERT_EQ(Run({"export", "--from", "20240501", "--to", "20240531"}), kExitOk);
  EXPECT_EQ(Run({"log"}), kExitOk);
  auto rows = PrintedRows();
  ASSERT_THAT(rows, SizeIs(3));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_THAT(rows[i], SizeIs(5));
  }

  EXPECT_EQ(Run({"log", "--number", "00000012"}), kExitOk);
  EXPECT_THAT(PrintedRows(),
              ElementsAre(ElementsAre("1", "正票作废", kCode, "00000012", testing::_)));
  EXPECT_EQ(Run({"log", "--code", kCode, "--number", "00000011"}), kExitOk);
  EXPECT_THAT(PrintedRows(), ElementsAre(ElementsAre("1", "负票", kCode, "00000011", testing::_)));
  EXPECT_EQ(Run({"log", "--code", "330023113"}), kExitOk);
  EXPECT_THAT(out.str(), IsEmpty());

  std::filesystem::remove(FileSystemPath(stand.Program().File("Uplog.mdb")));
  EXPECT_EQ(Run({"log"}), kExitFailure);
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_EQ(err.str(), "提示: 上传日志无法读取：" + MissingLogReason() + "\n");
}

TEST_F(CliQueryTest, AnUnreadableLogMakesTheStatesUnknownAndNothingIsExported) {
  std::filesystem::remove(FileSystemPath(stand.Program().File("Uplog.mdb")));
  for (const char* command : {"query", "export"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Run({command, "--from", "20240501", "--to", "20240504"}), kExitFailure);
    EXPECT_THAT(PrintedRows(),
                ElementsAre(ElementsAre("1", "正票", kCode, "00000009", "未知", "", ""),
                            ElementsAre("2", "负票", kCode, "00000011", "未知", "", "")));
    EXPECT_EQ(err.str(),
              "提示: 上传日志无法读取，发票的导出状态未知：" + MissingLogReason() + "\n");
    EXPECT_THAT(ExportFiles(), IsEmpty());
  }
}

// init in the program directory and in folders given to it, of ASCII and of Chinese names: a log
// only where there is none, the path named as the system writes it, and nothing else left in
// the folder, also when it fails.
TEST_F(CliTest, InitCreatesTheLogOnlyWhereThereIsNone) {
  struct Case {
    const char* name;
    const char* folder;  // under a scratch directory; "" runs init without a folder
    const char* before;  // "file": a log is there, "folder": a folder named Uplog.mdb
    int status;
    const char* printed;  // what standard output or standard error starts with
    const char* listing;  // the folder afterwards
  };
  const Case cases[] = {
      {"program directory", "", "", kExitOk, "已建立空的上传日志 ", "Uplog.mdb;"},
      {"ascii folder", "logs", "", kExitOk, "已建立空的上传日志 ", "Uplog.mdb;"},
      {"chinese folder", "开票软件 日志", "", kExitOk, "已建立空的上传日志 ", "Uplog.mdb;"},
      {"kept log", "开票软件", "file", kExitFailure, "kelvane-cli: 上传日志 ", "Uplog.mdb;"},
      {"folder in the way", "开票软件", "folder", kExitFailure, "kelvane-cli: ", "Uplog.mdb;"},
      {"missing folder", "缺少/的目录", "", kExitFailure, "kelvane-cli: 无法建立上传日志 ",
       "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir scratch;
    const bool inProgram = std::string_view(c.folder).empty();
    const std::string folder = inProgram ? stand.Program().Path() : scratch.File(c.folder);
    const std::string log = NativeSeparators(folder + "/Uplog.mdb");
    std::filesystem::remove(FileSystemPath(log));
    if (!inProgram && std::string_view(c.folder).find('/') == std::string_view::npos) {
      ASSERT_TRUE(std::filesystem::create_directory(FileSystemPath(folder)));
    }
    if (std::string_view(c.before) == "file") {
      ASSERT_TRUE(WriteFile(log, "exports worth keeping"));
    }
    if (std::string_view(c.before) == "folder") {
      ASSERT_TRUE(std::filesystem::create_directory(FileSystemPath(log)));
    }

    const int status = inProgram ? Run({"init"}) : Run({"init", folder});
    EXPECT_EQ(status, c.status);
    const std::string printed = status == kExitOk ? out.str() : err.str();
    EXPECT_THAT(printed, StartsWith(c.printed));
    EXPECT_THAT(printed, HasSubstr(log));
    const std::string listing =
        inProgram ? std::string("Uplog.mdb;") + kTaxDiskLibraryName + ";" : c.listing;
    EXPECT_EQ(Listing(folder), listing) << "no temporary file is left";
    if (std::string_view(c.before) == "file") {
      EXPECT_EQ(ReadFile(log), "exports worth keeping");
    }
  }
}

// The disks' passwords of a set.ini that an earlier installation left are kept from other
// users; the file's content stays as it was.
TEST_F(CliTest, InitKeepsTheSettingsFromOtherUsers) {
  const std::string settings = stand.Program().File("set.ini");
  stand.Program().Write("set.ini", "[set]\r\nupmode=0\r\n661551234567=47104710\r\n");
#ifndef _WIN32
  std::filesystem::permissions(settings, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
#endif
  EXPECT_EQ(Run({"init"}), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("已将设置文件 " + NativeSeparators(settings) + " 设为"));
  EXPECT_EQ(stand.Program().Read("set.ini"), "[set]\r\nupmode=0\r\n661551234567=47104710\r\n");
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status(settings).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

struct EmptyCase {
  std::vector<std::string> args;
  const char* said;
};

class CliNothingFoundTest : public CliQueryTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(CliNothingFoundTest, SaysSoInOneLineRatherThanNothing) {
  EXPECT_EQ(Run(GetParam().args), kExitOk);
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_EQ(err.str(), std::string("kelvane-cli: ") + GetParam().said + "\n");
  EXPECT_THAT(ExportFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliNothingFoundTest,
    ::testing::Values(EmptyCase{{"query", "--from", "2023/01/01", "--to", "2023/01/31"},
                                "没有查询到符合条件的发票"},
                      EmptyCase{{"query", "--code", kCode, "--first", "50", "--last", "60"},
                                "没有查询到符合条件的发票"},
                      EmptyCase{{"export", "--from", "20230101", "--to", "2023-01-31"},
                                "没有查询到符合条件的发票，没有导出任何文件"}));

// An export told to stop after its first invoice, in the way `stop` asks for it.
class CliExportStopTest : public CliQueryTest {
 protected:
  void ExpectStoppedAfterTheFirstInvoice(int status) {
    EXPECT_EQ(status, kExitFailure);
    EXPECT_THAT(ExportFiles(), SizeIs(1));
    const auto rows = PrintedRows();
    ASSERT_THAT(rows, SizeIs(3));
    EXPECT_EQ(rows[0][4], "已导出");
    EXPECT_EQ(rows[1][4], "未导出");
    EXPECT_EQ(rows[2][4], "未导出");
    // What was done and what is left, in one line.
    EXPECT_THAT(err.str(), HasSubstr("已导出1张"));
    EXPECT_THAT(err.str(), HasSubstr("另有2张发票未导出"));
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    std::vector<LogEntry> logged;
    EXPECT_TRUE(UploadLog(stand.ProgramDir()).ListEntries("", "", [&](LogEntry&& entry) {
      logged.push_back(entry);
    }));
    EXPECT_THAT(logged, SizeIs(1));
  }
};

TEST_F(CliExportStopTest, AStopFinishesTheInvoiceUnderWayAndTellsWhatIsLeft) {
  int asks = 0;
  stopRequested = [&asks] { return ++asks > 1; };
  ExpectStoppedAfterTheFirstInvoice(Run({"export", "--from", "20240501", "--to", "20240531"}));
}

#ifndef _WIN32
TEST_F(CliExportStopTest, CtrlCIsAStopNotTheEndOfTheProcess) {
  bool sent = false;
  stopRequested = [&sent] {
    if (!sent) {
      sent = true;
      // To the process, as the terminal sends it: the export's thread does not take it.
      ::kill(::getpid(), SIGINT);
      while (!TerminationRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    }
    return TerminationRequested();
  };
  ExpectStoppedAfterTheFirstInvoice(Run({"export", "--from", "20240501", "--to", "20240531"}));
}
#endif

struct InitCase {
  const char* name;
  std::optional<std::string> existing;  // what Uplog.mdb holds beforehand; nothing: no file
  int exitStatus;
  const char*
      said;  // on standard output for a success, on standard error for a failure; "@" is the file
};

class CliInitTest : public CliTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(CliInitTest, CreatesTheLogOnlyWhereThereIsNoneAndNeverReplacesOne) {
  TempDir other;
  const std::string log = NativeSeparators(other.File("Uplog.mdb"));
  if (GetParam().existing) other.Write("Uplog.mdb", *GetParam().existing);
  std::string said = GetParam().said;
  for (size_t at; (at = said.find('@')) != std::string::npos;) said.replace(at, 1, log);

  EXPECT_EQ(Run({"init", other.Path()}), GetParam().exitStatus);
  EXPECT_THAT(GetParam().exitStatus == kExitOk ? out.str() : err.str(), HasSubstr(said));
  if (GetParam().existing) {
    EXPECT_EQ(other.Read("Uplog.mdb"), *GetParam().existing);
  } else {
    EXPECT_TRUE(UploadLog(other.Dir()).Check());
  }
  // What init accepts, every other command can use.
  if (GetParam().exitStatus == kExitOk) {
    EXPECT_TRUE(UploadLog(other.Dir()).Check());
  }
}

std::string EmptyLogBytes() {
  TempDir scratch;
  EXPECT_TRUE(CreateUploadLog(scratch.File("Uplog.mdb"), nullptr));
  return scratch.Read("Uplog.mdb");
}

INSTANTIATE_TEST_SUITE_P(
    Logs, CliInitTest,
    ::testing::Values(
        InitCase{"None", std::nullopt, kExitOk, "已建立空的上传日志 @\n"},
        InitCase{"Usable", EmptyLogBytes(), kExitOk, "上传日志 @ 已经存在，保持原样。\n"},
        InitCase{
            "NoDatabase", "exports worth keeping", kExitFailure,
            "kelvane-cli: 上传日志 @ 已经存在，但无法使用，未作改动：@ 不是可以使用的上传日志"},
        InitCase{"EmptyFile", "", kExitFailure,
                 "已经存在，但无法使用，未作改动：@ 中没有上传日志的 Uplog 表或它的栏目："
                 "请把它移到别处保存，再运行 kelvane-cli init 建立新的上传日志"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CliTest, InitIntoAFolderThatCannotTakeTheLogSaysWhichAndWhy) {
  const std::string programLog = NativeSeparators(stand.Program().File("Uplog.mdb"));
  std::filesystem::remove(FileSystemPath(programLog));
  EXPECT_EQ(Run({"init"}), kExitOk);
  EXPECT_EQ(out.str(), "已建立空的上传日志 " + programLog + "\n");

  TempDir other;
  const std::string missing = NativeSeparators(other.File("missing") + "/dir");
  EXPECT_EQ(Run({"init", missing}), kExitFailure);
  EXPECT_THAT(err.str(), StartsWith("kelvane-cli: 无法建立上传日志 " +
                                    NativeSeparators(missing + "/Uplog.mdb") + "：找不到 " +
                                    missing + "：请确认它和它所在的各级文件夹都存在（系统提示："));
  other.Write("file", "");
  EXPECT_EQ(Run({"init", other.File("file")}), kExitFailure);
  EXPECT_THAT(err.str(), HasSubstr("：" + NativeSeparators(other.File("file"))));
  EXPECT_THAT(err.str(), HasSubstr("不是文件夹"));
}

}  // namespace
}  // namespace kelvane
