#pragma once

// The main window's query form on a command line: "--from DATE --to DATE" or
// "--code CODE --first NUMBER --last NUMBER", checked as the Query button checks the form.

#include <optional>
#include <string>

#include "cli/options.h"

namespace kelvane {

class Session;

// The options that select the invoices, for the usage texts.
inline constexpr char kQuerySelectorUsage[] =
    "  --from DATE --to DATE                 invoices issued in these days, ends included\n"
    "  --code CODE --first NUMBER --last NUMBER\n"
    "                                        invoices of this code in this number range\n"
    "DATE is YYYYMMDD or YYYY-MM-DD.\n";

// The names of the selector options, for the commands' option specs.
extern const std::set<std::string> kQuerySelectorOptions;

struct QueryForm {
  bool byDate = true;
  std::string dateFrom;  // YYYYMMDD
  std::string dateTo;
  std::string invoiceCode;  // GBK, as typed
  std::string numberFrom;
  std::string numberTo;
};

// "YYYYMMDD" or "YYYY-MM-DD" naming a day of the calendar, as "YYYYMMDD"; nothing otherwise.
std::optional<std::string> CompactDate(const std::string& text);

// The form the selector options fill in. Nothing, with the reason in `error`, when they mix
// both kinds, name neither, lack a date or hold a date or text that cannot be read. A missing
// code or number is empty text: the form's own check names it.
std::optional<QueryForm> ReadQueryForm(const ParsedOptions& options, std::string* error);

// The Query button's check: the message that refuses the form (GBK, shown with the program's
// name as caption), or empty text when the query may run. Texts compare byte by byte.
std::string QueryFormMessage(const QueryForm& form);

// The Query button on a terminal: the form's check, the binding of the device library (which
// the desktop program makes at its start), then the manual InvoiceQuery. False when the check
// refused the form (its message shown) or the binding or the query reported a failure.
bool SubmitQuery(Session& session, const QueryForm& form);

}  // namespace kelvane
