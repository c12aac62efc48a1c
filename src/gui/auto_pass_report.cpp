#include "gui/auto_pass_report.h"

#include "gui/gbk_text.h"

namespace kelvane {
namespace {

// The warning's title for the failures the clerk has to act on; empty for the others.
QString NoticeTitle(Failure failure) {
  switch (failure) {
    case Failure::kFileNotWritten:
      return QStringLiteral("自动导出：发票文件未能写入");
    case Failure::kUploadLogUnusable:
      return QStringLiteral("自动导出：上传日志无法使用");
    case Failure::kPasswordRefused:
    case Failure::kPasswordCancelled:
      return QStringLiteral("自动导出：需要税控盘密码");
    default:
      return {};
  }
}

}  // namespace

AutoPassReport DescribeAutoPass(const Outcome& outcome, QTime ended) {
  AutoPassReport report;
  report.status = QStringLiteral("上次自动导出 %1：导出 %2 张，失败 %3 张")
                      .arg(ended.toString(QStringLiteral("HH:mm")))
                      .arg(outcome.tally.exported)
                      .arg(outcome.tally.failed);
  const QString why = FromGbk(outcome.message.text);
  if (!outcome.Succeeded() && !why.isEmpty()) report.status += QLatin1Char('\n') + why;
  report.noticeTitle = NoticeTitle(outcome.failure);
  if (!report.noticeTitle.isEmpty()) report.noticeText = why.isEmpty() ? report.status : why;
  return report;
}

}  // namespace kelvane
