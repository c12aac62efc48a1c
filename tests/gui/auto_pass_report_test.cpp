// What the notification area tells of each kind of automatic pass: the tip's status always,
// a warning only where the clerk has something to do.

#include "gui/auto_pass_report.h"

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
    const AutoPassReport report = DescribeAutoPass(outcome, QTime(14, 3, 59));
    EXPECT_EQ(report.status, QString::fromUtf8(c.status));
    EXPECT_EQ(report.noticeTitle, c.noticeTitle ? QString::fromUtf8(c.noticeTitle) : QString());
    EXPECT_EQ(report.noticeText, c.noticeTitle ? QString::fromUtf8(c.message) : QString());
  }
}

}  // namespace
}  // namespace kelvane
