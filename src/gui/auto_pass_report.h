#pragma once

// What the notification area tells of an automatic pass: a status for the icon's tip after
// every pass, and a warning only after a pass that the clerk has to do something about (a
// file not written, the upload log unusable, the disk's password not given). A pass that went
// well, or failed in a way the next pass may well get past, raises nothing.

#include <QString>
#include <QTime>

#include "app/outcome.h"

namespace kelvane {

struct AutoPassReport {
  QString status;       // when the pass ended, invoices exported and failed, and why it failed
  QString noticeTitle;  // empty when the pass calls for no warning
  QString noticeText;
};

AutoPassReport DescribeAutoPass(const Outcome& outcome, QTime ended);

}  // namespace kelvane
