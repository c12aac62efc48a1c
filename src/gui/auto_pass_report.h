#pragma once

// What the notification area tells of an automatic pass: a status for the icon's tip after
// every pass, and a warning only after a pass that the clerk has to do something about (a
// file not written, the upload log unusable, the disk's password not given). A pass that went
// well, or failed in a way the next pass may well get past, raises nothing, unless passes
// have failed for half an hour.

#include <QString>

#include "app/auto_pass_report.h"
#include "app/outcome.h"

namespace kelvane {

struct AutoPassReport {
  QString status;       // when the pass ended, invoices exported and failed, and why it failed
  QString noticeTitle;  // empty when the pass calls for no warning
  QString noticeText;
};

// The report of a pass that ended at `ended`, with what `watch` adds of a lasting failure.
AutoPassReport DescribeAutoPass(AutoPassWatch& watch, const Outcome& outcome,
                                const LocalTime& ended);

}  // namespace kelvane
