/*
 * Converts the GBK texts the watch gives for a pass into Qt strings, field by field, in the
 * report's order.
 */
#include "gui/auto_pass_report.h"

#include "gui/gbk_text.h"

namespace kelvane {

AutoPassReport DescribeAutoPass(AutoPassWatch& watch, const Outcome& outcome,
                                const LocalTime& ended) {
  const AutoPassTexts told = watch.Describe(outcome, ended);
  return {FromGbk(told.status), FromGbk(told.noticeTitle), FromGbk(told.noticeText)};
}

}  // namespace kelvane
