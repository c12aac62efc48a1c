#pragma once

// The main window's query form on a command line: "--from DATE --to DATE" or
// "--code CODE --first NUMBER --last NUMBER".

#include <optional>
#include <string>

#include "app/query_form.h"
#include "cli/options.h"

namespace kelvane {

// The options that select the invoices, for the usage texts.
inline constexpr char kQuerySelectorUsage[] =
    "  --from 日期 --to 日期                 这些天开具的发票，含首尾两天\n"
    "  --code 代码 --first 号码 --last 号码\n"
    "                                        该发票代码在该号码范围内的发票\n"
    "日期写成 20261213、2026-12-13 或 2026/12/13。\n";

// The names of the selector options, for the commands' option specs.
extern const std::set<std::string> kQuerySelectorOptions;

// "YYYYMMDD", "YYYY-MM-DD" or "YYYY/MM/DD" naming a day of the calendar, as "YYYYMMDD";
// nothing otherwise.
std::optional<std::string> CompactDate(const std::string& text);

// The form the selector options fill in. Nothing, with the reason in `error` (UTF-8), when they mix
// both kinds, name neither, lack a date or hold a date or text that cannot be read. A missing
// code or number is empty text: the form's own check names it.
std::optional<QueryForm> ReadQueryForm(const ParsedOptions& options, std::string* error);

}  // namespace kelvane
