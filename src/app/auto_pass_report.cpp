#include "app/auto_pass_report.h"

#include <cstdio>

#include "app/catch_up.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

// The warning's title for the failures the clerk has to act on; empty for the others.
std::string NoticeTitle(Failure failure) {
  switch (failure) {
    case Failure::kFileNotWritten:
      return Gbk("自动导出：发票文件未能写入");
    case Failure::kUploadLogUnusable:
      return Gbk("自动导出：上传日志无法使用");
    case Failure::kPasswordRefused:
    case Failure::kPasswordCancelled:
      return Gbk("自动导出：需要税控盘密码");
    case Failure::kSettingsUnreadable:
      return Gbk("自动导出：设置文件无法读取");
    default:
      return {};
  }
}

}  // namespace

AutoPassTexts DescribeAutoPass(const Outcome& outcome, const LocalTime& ended) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d", ended.hour, ended.minute);
  AutoPassTexts report;
  report.status = Gbk("上次自动导出 ") + clock + Gbk("：导出 ") +
                  std::to_string(outcome.tally.exported) + Gbk(" 张，失败 ") +
                  std::to_string(outcome.tally.failed) + Gbk(" 张");
  if (std::string caughtUp = CatchUpText(outcome.caughtUp); !caughtUp.empty()) {
    report.status += "\n" + caughtUp;
  }
  const std::string& why = outcome.message.text;
  if (!outcome.Succeeded() && !why.empty()) report.status += "\n" + why;
  report.noticeTitle = NoticeTitle(outcome.failure);
  if (!report.noticeTitle.empty()) report.noticeText = why.empty() ? report.status : why;
  return report;
}

}  // namespace kelvane
