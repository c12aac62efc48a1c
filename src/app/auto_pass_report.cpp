/*
 * Turns the outcome of one automatic export pass into texts for the status line, the event log and
 * an optional warning. DescribeAutoPass builds the texts for a single pass.
 * AutoPassWatch::Describe adds memory across passes: it notes when failures began and, once they
 * have lasted kLastingFailureMinutes, appends a lasting note and raises one extra warning. Both
 * states stay until a successful pass clears them.
 */
#include "app/auto_pass_report.h"

#include <cstdio>

#include "app/catch_up.h"
#include "export/altered_fields.h"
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
    case Failure::kSettingsUnreadable:
      return Gbk("自动导出：设置文件无法读取");
    case Failure::kPasswordRefused:
    case Failure::kPasswordCancelled:
      return Gbk("自动导出：需要税控盘密码");
    default:
      return {};
  }
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysSinceEpoch(int year, int month, int day) {
  // Years count from March, so a leap day falls at the end of the year. An era is a 400-year cycle
  // of 146097 days, with floor division for negative years. Traced for 1970-01-01: year 1969, era
  // 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4*146097 + 135080 - 719468 = 0.
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

long long MinutesBetween(const LocalTime& from, const LocalTime& to) {
  auto minutes = [](const LocalTime& t) {
    // Both times go onto one minute scale, so a run of failures across midnight or a month's end
    // measures correctly. Seconds play no part.
    return DaysSinceEpoch(t.year, t.month, t.day) * 24 * 60 + t.hour * 60 + t.minute;
  };
  return minutes(to) - minutes(from);
}

}  // namespace

AutoPassTexts AutoPassWatch::Describe(const Outcome& outcome, const LocalTime& ended) {
  AutoPassTexts report = DescribeAutoPass(outcome, ended);
  if (outcome.Succeeded()) {
    failingSince.reset();
    alarmed = false;
    return report;
  }
  // Only the first failed pass after a success sets the start; later failures keep it, so the
  // lasting time grows across passes.
  if (!failingSince) failingSince = ended;
  if (MinutesBetween(*failingSince, ended) < kLastingFailureMinutes) return report;
  char since[32];
  std::snprintf(since, sizeof since, "%02d-%02d %02d:%02d", failingSince->month, failingSince->day,
                failingSince->hour, failingSince->minute);
  const std::string lasting = Gbk("自 ") + since + Gbk(" 起的自动导出都未成功");
  report.status += "\n" + lasting;
  // alarmed limits the extra warning to once per run of failures, while the status line repeats
  // the lasting note on every pass.
  if (!alarmed) {
    alarmed = true;
    // A warning the pass raises anyway keeps its own title; the lasting failure is added.
    if (report.noticeTitle.empty()) report.noticeTitle = Gbk("自动导出持续失败");
    report.noticeText = lasting + Gbk("：") + outcome.message.text;
  }
  return report;
}

std::string AutoPassEventText(const Outcome& outcome) {
  const std::string counts = Gbk("导出 ") + std::to_string(outcome.tally.exported) +
                             Gbk(" 张，失败 ") + std::to_string(outcome.tally.failed) + Gbk(" 张");
  if (outcome.Succeeded()) {
    return Gbk("自动导出：今天的发票 ") + std::to_string(outcome.listed) + Gbk(" 张，") + counts;
  }
  return Gbk("自动导出未完成：") + outcome.message.text + Gbk("（") + counts + Gbk("）");
}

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
  // The reason joins the status only for a failed pass. A warning with no reason of its own shows
  // the whole status text instead.
  if (!outcome.Succeeded() && !why.empty()) report.status += "\n" + why;
  report.noticeTitle = NoticeTitle(outcome.failure);
  if (!report.noticeTitle.empty()) report.noticeText = why.empty() ? report.status : why;
  // The files went out, but what they say of an invoice may differ from the disk's record.
  if (std::string altered = AlteredFieldsText(outcome.tally.altered); !altered.empty()) {
    if (report.noticeTitle.empty()) {
      report.noticeTitle = Gbk("自动导出：请核对发票内容");
      report.noticeText = std::move(altered);
    } else {
      // A pass that already raises a warning keeps that title and adds the altered-field text
      // beneath its message.
      report.noticeText += "\n" + altered;
    }
  }
  return report;
}

}  // namespace kelvane
