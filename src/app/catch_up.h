#pragma once

// The days an automatic pass covers: from the day of the disk's last complete pass through
// today, so that invoices issued or voided while no pass ran (the last minutes of a day, days
// the workstation was off) still go out; and how a pass tells that it exported such invoices.

#include <optional>
#include <string>

#include "app/outcome.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

// How far back a pass looks at most, in days before today: a year, a leap day included.
// Invoices older than that are left to a manual export.
inline constexpr int kCatchUpReachDays = 366;

// A range of days, first and last as "YYYY-MM-DD", both included.
struct PassDays {
  std::string first;
  std::string last;
};

// The days a pass on `today` ("YYYY-MM-DD") covers: from the day of the disk's last complete
// pass, no further back than kCatchUpReachDays; today only when no pass has completed (so a new
// installation does not send what an earlier tool sent), or the day remembered is no date or
// lies after today (a clock that was set wrong).
PassDays DaysToCover(const std::optional<std::string>& lastCompletePass, const std::string& today);

// Whether `record` was issued on one of `days`, or voided ("03", "04") on one of them.
bool IssuedOrVoidedBetween(const InvoiceRecord& record, const PassDays& days);

// Counts `record`, exported by a pass that covered `days`, in `caughtUp` when the day for which
// the pass took it (its void day when that lies in `days`, else its issue day) is before
// days.last.
void CountCaughtUp(const InvoiceRecord& record, const PassDays& days, CatchUp* caughtUp);

// What the tray and the terminal say of such invoices, GBK: "补导出 2 张之前日期的发票：
// 2024-03-13、2024-03-14" (a long run of days as its first and last and how many); empty when
// there were none.
std::string CatchUpText(const CatchUp& caughtUp);

}  // namespace kelvane
