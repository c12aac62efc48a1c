/*
 * Turns the query selector options into a QueryForm. Dates are checked against the calendar and
 * normalised to YYYYMMDD. Code and numbers are only converted from UTF-8 to GBK and are left to
 * the form's own check. Which kind of form is built depends on which options are present.
 */
#include "cli/query_options.h"

#include "platform/code_page.h"

namespace kelvane {
namespace {

bool AllDigits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // kDays holds non-leap lengths, and February gets 29 in a leap year: 2024 and 2000 count as
  // leap, 1900 does not. The caller must already have checked that month is 1 to 12, because the
  // month indexes kDays.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

const std::set<std::string> kQuerySelectorOptions = {"from", "to", "code", "first", "last"};

std::optional<std::string> CompactDate(const std::string& text) {
  std::string digits = text;
  // Ten characters with the same '-' or '/' at positions 4 and 7 are cut to eight digits, so
  // "2026-12-13" becomes "20261213". "2026-12/13" is left whole and then fails the length check.
  if (digits.size() == 10 && (digits[4] == '-' || digits[4] == '/') && digits[7] == digits[4]) {
    digits = digits.substr(0, 4) + digits.substr(5, 2) + digits.substr(8, 2);
  }
  if (digits.size() != 8 || !AllDigits(digits)) return std::nullopt;
  int year = std::stoi(digits.substr(0, 4));
  int month = std::stoi(digits.substr(4, 2));
  int day = std::stoi(digits.substr(6, 2));
  // Refuses days the calendar lacks: 20230229 fails because 2023 is not leap and its February has
  // 28 days. Month 13 and year 0000 are refused too.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return digits;
}

std::optional<QueryForm> ReadQueryForm(const ParsedOptions& options, std::string* error) {
  bool byDate = options.Has("from") || options.Has("to");
  bool byNumber = options.Has("code") || options.Has("first") || options.Has("last");
  if (byDate == byNumber) {
    *error = byDate ? "--from/--to 与 --code/--first/--last 只能选一种"
                    : "请给出 --from 和 --to，或 --code、--first 和 --last";
    return std::nullopt;
  }
  QueryForm form;
  form.byDate = byDate;
  if (byDate) {
    for (const char* name : {"from", "to"}) {
      if (!options.Has(name)) {
        *error = std::string("缺少 --") + name;
        return std::nullopt;
      }
      std::optional<std::string> date = CompactDate(options.Value(name));
      if (!date) {
        *error = "“" + options.Value(name) +
                 "”不是日期：请写成 20261213、2026-12-13 或 2026/12/13 这样的形式";
        return std::nullopt;
      }
      (name == std::string("from") ? form.dateFrom : form.dateTo) = *date;
    }
    return form;
  }
  // A missing option gives empty text through Value, which converts to empty GBK, so
  // QueryFormMessage later names what is missing.
  for (auto [name, field] :
       {std::pair{"code", &form.invoiceCode}, std::pair{"first", &form.numberFrom},
        std::pair{"last", &form.numberTo}}) {
    std::optional<std::string> text = Utf8ToGbk(options.Value(name));
    if (!text) {
      *error = std::string("--") + name + " 的值不是可以读取的文字（应为 UTF-8）";
      return std::nullopt;
    }
    *field = std::move(*text);
  }
  return form;
}

}  // namespace kelvane
