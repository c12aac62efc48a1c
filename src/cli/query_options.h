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
    "  --from DATE --to DATE                 invoices issued in these days, ends included\n"
    "  --code CODE --first NUMBER --last NUMBER\n"
    "                                        invoices of this code in this number range\n"
    "DATE is YYYYMMDD or YYYY-MM-DD.\n";

// The names of the selector options, for the commands' option specs.
extern const std::set<std::string> kQuerySelectorOptions;

// "YYYYMMDD" or "YYYY-MM-DD" naming a day of the calendar, as "YYYYMMDD"; nothing otherwise.
std::optional<std::string> CompactDate(const std::string& text);

// The form the selector options fill in. Nothing, with the reason in `error`, when they mix
// both kinds, name neither, lack a date or hold a date or text that cannot be read. A missing
// code or number is empty text: the form's own check names it.
std::optional<QueryForm> ReadQueryForm(const ParsedOptions& options, std::string* error);

}  // namespace kelvane
