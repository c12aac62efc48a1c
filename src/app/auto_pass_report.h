#pragma once

// What the notification area tells of an automatic pass: a status for the icon's tip after
// every pass, and a warning only after a pass that the clerk has to do something about (a
// file not written, the upload log unusable, the disk's password not given). A pass that went
// well, or failed in a way the next pass may well get past, raises nothing. Both desktop
// front ends show these texts. The status names the invoices of earlier days that a pass
// exported, with their days.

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

}  // namespace kelvane
