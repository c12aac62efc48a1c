#include "app/query_form.h"

#include "platform/code_page.h"

namespace kelvane {

std::string QueryFormMessage(const QueryForm& form) {
  if (form.byDate) {
    return form.dateFrom > form.dateTo ? Gbk("起始日期不能大于终止日期") : std::string();
  }
  if (form.invoiceCode.empty()) return Gbk("请输入发票代码");
  if (form.numberFrom.empty()) return Gbk("请输入起始发票号码");
  if (form.numberTo.empty()) return Gbk("请输入终止发票号码");
  // Compared as texts, as the disk's numbers are.
  if (form.numberFrom > form.numberTo) return Gbk("起始号码不能大于终止号码");
  return {};
}

}  // namespace kelvane
