#include "gui/auto_pass_report.h"

#include "app/auto_pass_report.h"
#include "gui/gbk_text.h"

namespace kelvane {

AutoPassReport DescribeAutoPass(const Outcome& outcome, QTime ended) {
  LocalTime at;
  at.hour = ended.hour();
  at.minute = ended.minute();
  const AutoPassTexts told = DescribeAutoPass(outcome, at);
  return {FromGbk(told.status), FromGbk(told.noticeTitle), FromGbk(told.noticeText)};
}

}  // namespace kelvane
