/*
 * Works out the days an automatic pass covers, and counts the invoices it exported for days before
 * today. Days stay "YYYY-MM-DD" text and are parsed into std::chrono days only to bound the range;
 * the fixed width lets plain string comparison order them. CountCaughtUp keeps the day list sorted
 * and free of duplicates, and CatchUpText relies on that for its first and last day.
 */
#include "app/catch_up.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "platform/code_page.h"

namespace kelvane {
namespace {

// Days listed one by one; a longer run is told by its ends.
constexpr size_t kDaysListed = 3;

std::optional<std::chrono::sys_days> ParseDay(const std::string& text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const char* begin = text.data();
  // Each field must be consumed whole, so "2024-03-0x" fails. Afterwards date.ok() rejects a day
  // that does not exist, such as 2023-02-29.
  if (std::from_chars(begin, begin + 4, year).ptr != begin + 4 ||
      std::from_chars(begin + 5, begin + 7, month).ptr != begin + 7 ||
      std::from_chars(begin + 8, begin + 10, day).ptr != begin + 10) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

std::string DayText(std::chrono::sys_days days) {
  const std::chrono::year_month_day date(days);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

bool IsVoided(const InvoiceRecord& record) {
  return record.fpstate == "03" || record.fpstate == "04";
}

bool Within(const std::string& day, const PassDays& days) {
  return day >= days.first && day <= days.last;
}

}  // namespace

PassDays DaysToCover(const std::optional<std::string>& lastCompletePass, const std::string& today) {
  PassDays days{today, today};
  const std::optional<std::chrono::sys_days> now = ParseDay(today);
  const std::optional<std::chrono::sys_days> last =
      lastCompletePass ? ParseDay(*lastCompletePass) : std::nullopt;
  if (!now || !last || *last > *now) return days;
  // Last pass 2024-03-13 with today 2024-03-15 gives a first day of 2024-03-13. A last pass in
  // 2022, with today in 2024, is capped at today minus 366 days.
  days.first = DayText(std::max(*last, *now - std::chrono::days(kCatchUpReachDays)));
  return days;
}

bool IssuedOrVoidedBetween(const InvoiceRecord& record, const PassDays& days) {
  return Within(record.kprq, days) || (IsVoided(record) && Within(record.zfrq, days));
}

void CountCaughtUp(const InvoiceRecord& record, const PassDays& days, CatchUp* caughtUp) {
  const std::string& day =
      IsVoided(record) && Within(record.zfrq, days) ? record.zfrq : record.kprq;
  // Compared as text. An invoice taken for days.last itself, which is today in an automatic pass,
  // is exported but not counted as caught up.
  if (day >= days.last) return;
  ++caughtUp->invoices;
  auto place = std::lower_bound(caughtUp->days.begin(), caughtUp->days.end(), day);
  // Days 03-13, 03-13, 03-14 leave two entries in order, while the count goes to three.
  if (place == caughtUp->days.end() || *place != day) caughtUp->days.insert(place, day);
}

std::string CatchUpText(const CatchUp& caughtUp) {
  if (caughtUp.invoices == 0) return {};
  std::string text =
      Gbk("补导出 ") + std::to_string(caughtUp.invoices) + Gbk(" 张之前日期的发票：");
  const std::vector<std::string>& days = caughtUp.days;
  // With five days, for example, only the first, the last and "5 天" are named.
  if (days.size() > kDaysListed) {
    return text + days.front() + Gbk(" 至 ") + days.back() + Gbk(" 间的 ") +
           std::to_string(days.size()) + Gbk(" 天");
  }
  for (size_t i = 0; i < days.size(); ++i) text += (i == 0 ? "" : Gbk("、")) + days[i];
  return text;
}

}  // namespace kelvane
