#pragma once

// What the notification area tells of an automatic pass: a status for the icon's tip after
// every pass, and a warning only after a pass that the clerk has to do something about (a
// file not written, the upload log unusable, the disk's password not given, a file written
// with fields that lost bytes). A pass that went
// well, or failed in a way the next pass may well get past, raises nothing. Both desktop
// front ends show these texts. The status names the invoices of earlier days that a pass
// exported, with their days.

#include <optional>
#include <string>

#include "app/outcome.h"
#include "platform/local_time.h"

namespace kelvane {

// GBK texts.
struct AutoPassTexts {
  std::string status;       // when the pass ended, invoices exported and failed, and why it failed
  std::string noticeTitle;  // empty when the pass calls for no warning
  std::string noticeText;
};

// The report of a pass that ended at `ended` (only its hour and minute are told).
AutoPassTexts DescribeAutoPass(const Outcome& outcome, const LocalTime& ended);

// How long automatic passes may keep failing before the notification area warns of it.
inline constexpr int kLastingFailureMinutes = 30;

// What a run of failed passes adds to each pass's report: no disk, a device error, a disk
// without motor-vehicle invoices or another export under way only show in the tip, which the
// next pass overwrites, so a workstation could export nothing for days unseen. Once passes
// have failed for kLastingFailureMinutes (from the end of the first failed pass to the end of
// this one), one warning is raised, and from then on every status says since when, until a
// pass succeeds. The user-interface thread's.
class AutoPassWatch {
 public:
  AutoPassTexts Describe(const Outcome& outcome, const LocalTime& ended);
  // True from the warning until a pass succeeds.
  bool Alarmed() const { return alarmed; }

 private:
  std::optional<LocalTime> failingSince;
  bool alarmed = false;
};

// The event log's line for a pass, GBK: what it found, exported and failed, and why it failed.
std::string AutoPassEventText(const Outcome& outcome);

}  // namespace kelvane
