// What the notification area tells of each kind of automatic pass: the tip's status always,
// a warning only where the clerk has something to do.

#include "app/auto_pass_report.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace kelvane {
namespace {

struct PassCase {
  Failure failure;
  const char* message;  // UTF-8, empty for none
  int exported;
  int failed;
  const char* status;       // UTF-8
  const char* noticeTitle;  // UTF-8, nullptr for no warning
};

TEST(DescribeAutoPass, NamesEveryPassAndWarnsOnlyOfWhatTheClerkMustDoSomethingAbout) {
  const PassCase cases[] = {
      {Failure::kNone, "", 2, 0, "上次自动导出 14:03：导出 2 张，失败 0 张", nullptr},
      {Failure::kNone, "", 0, 0, "上次自动导出 14:03：导出 0 张，失败 0 张", nullptr},
      {Failure::kFileNotWritten, "有2张发票未能写入：磁盘已满", 1, 2,
       "上次自动导出 14:03：导出 1 张，失败 2 张\n有2张发票未能写入：磁盘已满",
       "自动导出：发票文件未能写入"},
      {Failure::kUploadLogUnusable, "上传日志无法打开", 0, 0,
       "上次自动导出 14:03：导出 0 张，失败 0 张\n上传日志无法打开", "自动导出：上传日志无法使用"},
      {Failure::kPasswordCancelled, "未输入正确的税控盘密码，查询已取消", 0, 0,
       "上次自动导出 14:03：导出 0 张，失败 0 张\n未输入正确的税控盘密码，查询已取消",
       "自动导出：需要税控盘密码"},
      {Failure::kPasswordRefused, "税控盘密码认证失败。", 0, 0,
       "上次自动导出 14:03：导出 0 张，失败 0 张\n税控盘密码认证失败。",
       "自动导出：需要税控盘密码"},
      // The next pass may well get past these; the tip tells of them.
      {Failure::kNoDisk, "没有税控盘接入电脑", 0, 0,
       "上次自动导出 14:03：导出 0 张，失败 0 张\n没有税控盘接入电脑", nullptr},
      {Failure::kDeviceError, "没有查询到对应的发票信息，信息代码[0001]", 0, 0,
       "上次自动导出 14:03：导出 0 张，失败 0 张\n没有查询到对应的发票信息，信息代码[0001]",
       nullptr},
      // A locked disk has a message box of its own.
      {Failure::kPasswordLocked, "税控盘无法使用，密码被锁定，请到税务局解锁", 0, 0,
       "上次自动导出 14:03：导出 0 张，失败 0 张\n税控盘无法使用，密码被锁定，请到税务局解锁",
       nullptr},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.status);
    Outcome outcome;
    if (c.failure != Failure::kNone) outcome = Failed(c.failure, Gbk(c.message));
    outcome.tally.exported = c.exported;
    outcome.tally.failed = c.failed;
    AutoPassWatch watch;
    const AutoPassTexts report = watch.Describe(outcome, LocalTime{2026, 12, 13, 14, 3, 59});
    EXPECT_EQ(report.status, Gbk(c.status));
    EXPECT_EQ(report.noticeTitle, c.noticeTitle ? Gbk(c.noticeTitle) : std::string());
    EXPECT_EQ(report.noticeText, c.noticeTitle ? Gbk(c.message) : std::string());
  }
}

// No disk or a device error only shows in the tip, which the next pass overwrites: once the
// passes have failed for half an hour, one warning is raised and every tip says since when,
// until a pass succeeds.
TEST(DescribeAutoPass, AFailureThatLastsHalfAnHourIsWarnedOfUntilAPassSucceeds) {
  struct Pass {
    LocalTime ended;
    Failure failure;
    const char* message;
    const char* lasting;  // the tip's last line, nullptr for none
    const char* noticeTitle;
  };
  const char* kSince = "自 12-13 23:40 起的自动导出都未成功";
  const Pass passes[] = {
      {{2026, 12, 13, 23, 40, 5}, Failure::kNoDisk, "没有税控盘接入电脑", nullptr, nullptr},
      {{2026, 12, 13, 23, 58, 0}, Failure::kNoDisk, "没有税控盘接入电脑", nullptr, nullptr},
      // Thirty minutes over midnight.
      {{2026, 12, 14, 0, 10, 0},
       Failure::kNoDisk,
       "没有税控盘接入电脑",
       kSince,
       "自动导出持续失败"},
      {{2026, 12, 14, 0, 13, 0},
       Failure::kExportBusy,
       "另一个导出正在进行，请稍后再试",
       kSince,
       nullptr},
      {{2026, 12, 14, 0, 16, 0}, Failure::kNone, "", nullptr, nullptr},
      {{2026, 12, 14, 0, 19, 0}, Failure::kNoDisk, "没有税控盘接入电脑", nullptr, nullptr},
      {{2026, 12, 14, 0, 48, 0}, Failure::kNoDisk, "没有税控盘接入电脑", nullptr, nullptr},
      {{2026, 12, 14, 0, 49, 0},
       Failure::kNoDisk,
       "没有税控盘接入电脑",
       "自 12-14 00:19 起的自动导出都未成功",
       "自动导出持续失败"},
  };
  AutoPassWatch watch;
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.ended.minute);
    const Outcome outcome =
        pass.failure == Failure::kNone ? Outcome{} : Failed(pass.failure, Gbk(pass.message));
    const AutoPassTexts report = watch.Describe(outcome, pass.ended);
    EXPECT_EQ(report.status.ends_with("\n" + Gbk(pass.lasting ? pass.lasting : "-")),
              pass.lasting != nullptr)
        << GbkToUtf8Lossy(report.status);
    EXPECT_EQ(report.noticeTitle, pass.noticeTitle ? Gbk(pass.noticeTitle) : std::string());
    if (pass.noticeTitle) {
      EXPECT_EQ(report.noticeText, Gbk(pass.lasting) + Gbk("：") + Gbk(pass.message));
    }
    EXPECT_EQ(watch.Alarmed(), pass.lasting != nullptr);
  }
}

}  // namespace
}  // namespace kelvane
