#include "app/query_form.h"

#include <algorithm>
#include <string_view>

#include "platform/code_page.h"

namespace kelvane {
namespace {

bool AllDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Invoice numbers are whole numbers of any length: with the leading zeros gone, a longer one
// is the larger, and among equally long ones the text decides. No integer type is involved,
// so no number is too long to compare.
bool NumberAfter(std::string_view first, std::string_view last) {
  first.remove_prefix(std::min(first.find_first_not_of('0'), first.size()));
  last.remove_prefix(std::min(last.find_first_not_of('0'), last.size()));
  if (first.size() != last.size()) return first.size() > last.size();
  return first > last;
}

}  // namespace

std::string QueryFormMessage(const QueryForm& form) {
  if (form.byDate) {
    return form.dateFrom > form.dateTo ? Gbk("起始日期不能大于终止日期") : std::string();
  }
  if (form.invoiceCode.empty()) return Gbk("请输入发票代码");
  if (form.numberFrom.empty()) return Gbk("请输入起始发票号码");
  if (form.numberTo.empty()) return Gbk("请输入终止发票号码");
  if (!AllDigits(form.numberFrom) || !AllDigits(form.numberTo)) {
    return Gbk("发票号码只能包含数字");
  }
  if (NumberAfter(form.numberFrom, form.numberTo)) return Gbk("起始号码不能大于终止号码");
  return {};
}

}  // namespace kelvane
