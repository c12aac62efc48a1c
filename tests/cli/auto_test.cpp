// Automatic mode on the terminal: one pass, the worker's passes until a stop, the password
// request answered on the command's own thread, the single-instance lock and SIGTERM.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.h"
#include "platform/instance_lock.h"
#include "platform/termination_signal.h"
#include "stand_in_format.h"

namespace kelvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class CliAutoTest : public CliTest {
 protected:
  CliAutoTest() {
    // Issued today, issued earlier and voided today, issued earlier only.
    stand.WriteInvoices({Invoice("00000001", "00", DaysAgo(0)),
                         Invoice("00000002", "03", "20240105", DaysAgo(0)),
                         Invoice("00000003", "00", "20240106")});
    StorePassword("47104710");
  }

  std::string StoredMode() const { return stand.Program().ReadText("set.ini").substr(0, 15); }

  // Runs `args` stopped by the signals alone: `send` runs on a thread of its own once the command
  // looks for a stop. The command's exit status.
  int RunWithSignals(const std::vector<std::string>& args, const std::function<void()>& send) {
    std::atomic<bool> waiting{false};
    stopRequested = [&] {
      waiting = true;
      return TerminationRequested();
    };
    std::thread sender([&] {
      // The signals must reach the command's thread, not this one.
      TerminationSignalsBlocked blocked;
      while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      send();
    });
    const int status = Run(args);
    sender.join();
    stopRequested = [] { return true; };
    return status;
  }
};

TEST_F(CliAutoTest, OncePassExportsTheInvoicesOfTheDayKeepsTheStoredModeAndSaysWhatItDid) {
  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  EXPECT_EQ(err.str(), "kelvane-cli: 自动导出完毕：查到 2 张发票，本次导出 2 张\n");
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_THAT(ExportFiles(),
              ElementsAre(HasSubstr("_00000001_01.xml"), HasSubstr("_00000002_01.xml")));
  EXPECT_EQ(StoredMode(), "[set]\nupmode=0\n");

  // The log holds them in their states now.
  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  EXPECT_EQ(err.str(), "kelvane-cli: 自动导出完毕：查到 2 张发票，本次导出 0 张\n");
  EXPECT_THAT(ExportFiles(), ::testing::SizeIs(2));
}

// Closed in the evening and over the weekend: the first pass back exports what no pass took.
TEST_F(CliAutoTest, APassAfterDaysWithoutOneExportsTheirInvoicesAndSaysSo) {
  stand.WriteInvoices({Invoice("00000011", "00", "20240313")});
  clock = [] { return LocalTime{2024, 3, 13, 23, 57, 0}; };
  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  EXPECT_EQ(err.str(), "kelvane-cli: 自动导出完毕：查到 1 张发票，本次导出 1 张\n");

  stand.WriteInvoices({Invoice("00000011", "00", "20240313"), Invoice("00000012", "00", "20240313"),
                       Invoice("00000013", "00", "20240314"),
                       Invoice("00000014", "03", "20240301", "20240315"),
                       Invoice("00000015", "00", "20240316")});
  clock = [] { return LocalTime{2024, 3, 16, 9, 0, 0}; };
  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  EXPECT_EQ(err.str(),
            "kelvane-cli: 补导出 3 张之前日期的发票：2024-03-13、2024-03-14、2024-03-15\n"
            "kelvane-cli: 自动导出完毕：查到 5 张发票，本次导出 4 张\n");
  EXPECT_THAT(ExportFiles(),
              ElementsAre(HasSubstr("_00000011_01.xml"), HasSubstr("_00000012_01.xml"),
                          HasSubstr("_00000013_01.xml"), HasSubstr("_00000014_01.xml"),
                          HasSubstr("_00000015_01.xml")));

  // The day is caught up: later passes say nothing of earlier days.
  clock = [] { return LocalTime{2024, 3, 16, 9, 3, 0}; };
  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  EXPECT_EQ(err.str(), "kelvane-cli: 自动导出完毕：查到 1 张发票，本次导出 0 张\n");
  EXPECT_THAT(ExportFiles(), ::testing::SizeIs(5));
}

// A field that lost a byte on its way into the file is told on a line of its own.
TEST_F(CliAutoTest, APassThatAlteredAFieldSaysWhich) {
  std::map<std::string, std::string> invoice = Invoice("00000021", "00", DaysAgo(0));
  invoice["bz"] =
      "A\x01"
      "B";
  stand.WriteInvoices({invoice});
  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  EXPECT_EQ(
      err.str(),
      "kelvane-cli: 有1张发票的内容含有不是 GBK 文字的字节或控制字符，导出文件中已将其去掉（控"
      "制字符换成空格）：发票代码 3300231130 号码 00000021 的备注（bz）。请在开票软件中核对"
      "这些发票，必要时改正后再导出\n"
      "kelvane-cli: 自动导出完毕：查到 1 张发票，本次导出 1 张\n");
}

TEST_F(CliAutoTest, PasswordRequestOfThePassIsAnsweredAtThePrompt) {
  StorePassword("wrongpwd");
  EXPECT_EQ(Run({"auto", "--once"}, "47104710\n"), kExitOk);
  EXPECT_EQ(err.str(),
            "提示: 设置文件中保存的税控盘密码不正确。；税控盘密码认证失败。；"
            "税控盘的回答：4，还可尝试至少4次。\n"
            "税控盘编号：661551234567\n税控盘密码：\n"
            "kelvane-cli: 自动导出完毕：查到 2 张发票，本次导出 2 张\n");
  EXPECT_THAT(ExportFiles(), ::testing::SizeIs(2));
  EXPECT_THAT(stand.Program().ReadText("set.ini"), HasSubstr("661551234567=47104710"));
}

TEST_F(CliAutoTest, WorkerPassesRunAfterEachWaitUntilTheStop) {
  // Stopped at once, the worker is still in its first wait: nothing is exported.
  EXPECT_EQ(Run({"auto"}), kExitOk);
  EXPECT_THAT(ExportFiles(), IsEmpty());

  auto started = std::chrono::steady_clock::now();
  stopRequested = [this] { return ExportFiles().size() == 2; };
  EXPECT_EQ(Run({"auto", "--interval-ms", "200"}), kExitOk);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  EXPECT_THAT(err.str(), IsEmpty());
  EXPECT_EQ(StoredMode(), "[set]\nupmode=0\n");
}

TEST_F(CliAutoTest, EachFailedPassOfTheWorkerIsToldAndTheProgramGoesOn) {
  stand.WriteDisk("tries=0\n");
  // The main thread looks about every 50 ms: time for several passes.
  int looks = 0;
  stopRequested = [&] { return ++looks > 20; };
  EXPECT_EQ(Run({"auto", "--interval-ms", "10"}), kExitOk);
  const std::string line = "提示: 税控盘无法使用，密码被锁定，请到税务局解锁\n";
  ASSERT_THAT(err.str(), StartsWith(line));
  for (size_t at = 0; at < err.str().size(); at += line.size()) {
    EXPECT_EQ(err.str().substr(at, line.size()), line);
  }
  EXPECT_THAT(ExportFiles(), IsEmpty());
}

TEST_F(CliAutoTest, WhileAnotherInstanceRunsItFailsAtOnceAndSaysSo) {
  InstanceLock other(lockDir.Path());
  ASSERT_TRUE(other.Acquire());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"auto", "--once"}, std::vector<std::string>{"auto"}}) {
    EXPECT_EQ(Run(args), kExitFailure) << args.size();
    EXPECT_EQ(err.str(),
              "kelvane-cli auto: Kelvane 已经在为该用户运行（桌面程序或另一个 auto），"
              "本次什么也没有做；请先退出正在运行的那一个\n");
    EXPECT_THAT(out.str(), IsEmpty());
  }
  EXPECT_THAT(ExportFiles(), IsEmpty());
  EXPECT_EQ(StoredMode(), "[set]\nupmode=0\n");
}

// SIGTERM is POSIX's; Windows has no such signal to send a process.
#ifndef _WIN32
TEST_F(CliAutoTest, SigtermEndsTheProgramAfterThePassUnderWay) {
  EXPECT_EQ(RunWithSignals({"auto", "--interval-ms", "50"},
                           [this] {
                             while (ExportFiles().size() < 2)
                               std::this_thread::sleep_for(std::chrono::milliseconds(5));
                             kill(getpid(), SIGTERM);
                           }),
            kExitOk);
  EXPECT_THAT(ExportFiles(), ::testing::SizeIs(2));
}

// A device call that never returns holds up the stop that Ctrl-C asked for: the terminal says
// what it waits for, and a second Ctrl-C ends the program at once with exit status 1.
TEST_F(CliAutoTest, ASecondCtrlCEndsAStopHeldUpByAHungDeviceCall) {
  stand.Hang("QueryJdcFP");
  stallPatience = std::chrono::milliseconds(50);
  const std::string events = stand.Program().File("Kelvane-events.log");
  std::atomic<bool> toldOfTheWait{false};
  std::vector<int> ends;  // the command's thread's
  bool endedBeforeTheSecond = false;
  endNow = [&](int status) {
    if (!toldOfTheWait) endedBeforeTheSecond = true;
    ends.push_back(status);
    // A real run ends here; the test's lets the pass finish.
    stand.Answer();
  };
  RunWithSignals({"auto", "--interval-ms", "10"}, [&] {
    if (!stand.WaitUntilHanging(std::chrono::seconds(30))) return;
    kill(getpid(), SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(events).find("等待：") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    toldOfTheWait = true;
    kill(getpid(), SIGINT);
  });
  EXPECT_FALSE(endedBeforeTheSecond);
  ASSERT_THAT(ends, ::testing::Not(IsEmpty()));
  EXPECT_EQ(ends.front(), kExitFailure);
  EXPECT_THAT(err.str(),
              StartsWith("kelvane-cli: 税控盘已有0秒没有应答（QueryJdcFP 调用尚未返回）；"
                         "仍在等待，再按一次 Ctrl-C 立即结束程序\n"
                         "kelvane-cli: 程序立即结束，没有等到进行中的工作结束\n"));
  EXPECT_THAT(ReadFile(events), HasSubstr("应使用者要求立即结束程序，不再等待：税控盘已有"));
}
#endif

// The trail an 'auto --once' leaves, as `events` prints it; a log that cannot be read fails.
TEST_F(CliAutoTest, EventsPrintsTheTrailOfTheRuns) {
  EXPECT_EQ(Run({"events"}), kExitOk);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Run({"auto", "--once"}), kExitOk);
  stand.WriteDiskIni("[disk]\n");
  EXPECT_EQ(Run({"auto", "--once"}), kExitFailure);
  EXPECT_EQ(Run({"events"}), kExitOk);
  EXPECT_THAT(err.str(), IsEmpty());
  std::vector<std::string> lines;
  std::istringstream printed(out.str());
  for (std::string line; std::getline(printed, line);) lines.push_back(line.substr(20));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "启动：kelvane-cli auto",
                       "自动导出：今天的发票 2 张，导出 2 张，失败 0 张",
                       "退出：kelvane-cli auto",
                       "启动：kelvane-cli auto",
                       "自动导出未完成：没有税控盘接入电脑（导出 0 张，失败 0 张）",
                       "退出：kelvane-cli auto",
                   }));

  std::filesystem::create_directory(FileSystemPath(stand.Program().File("Kelvane-events.log.1")));
  EXPECT_EQ(Run({"events"}), kExitFailure);
  EXPECT_EQ(err.str(),
            "提示: 事件日志无法读取：" + stand.Program().File("Kelvane-events.log.1") + "\n");
}

}  // namespace
}  // namespace kelvane
