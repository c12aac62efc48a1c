#include "export/altered_fields.h"

#include <array>

#include "export/export_document.h"
#include "platform/code_page.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {
namespace {

// The invoice's own names of the field elements, in export order (UTF-8); empty where it
// has none.
constexpr std::array<const char*, InvoiceRecord::kFieldCount> kInvoiceNames = {
    "发票代码",
    "发票号码",
    "机器编号",
    "开票日期",
    "开票时间",
    "税控码",
    "购货单位",
    "身份证号码/组织机构代码",
    "生产企业名称",
    "车辆类型",
    "厂牌型号",
    "产地",
    "合格证号",
    "进口证明书号",
    "商检单号",
    "发动机号码",
    "车辆识别代号",
    "价税合计",
    "销货单位名称",
    "销货单位纳税人识别号",
    "销货单位电话",
    "销货单位账号",
    "销货单位地址",
    "销货单位开户银行",
    "增值税税率或征收率",
    "增值税税额",
    "代开单位名称",
    "代开单位代码",
    "主管税务机关名称",
    "主管税务机关代码",
    "不含税价",
    "吨位",
    "限乘人数",
    "备注",
    "开票人",
    "开票类型",
    "代开标志",
    "发票标志",
    "作废日期",
    "作废时间",
    "作废人",
    "",
    "",
    ""};

// More would make a message box taller than the screen; a device that garbles one invoice
// usually garbles many alike.
constexpr size_t kInvoicesNamed = 5;

}  // namespace

std::string ExportElementTitle(int pos) {
  const std::string name = ExportElementName(pos);
  const char* invoiceName = kInvoiceNames.at(static_cast<size_t>(pos));
  if (*invoiceName == '\0') return name;
  return Gbk(invoiceName) + Gbk("（") + name + Gbk("）");
}

std::string AlteredFieldsText(std::span<const AlteredInvoice> altered) {
  if (altered.empty()) return {};
  std::string text = Gbk("有") + std::to_string(altered.size()) +
                     Gbk("张发票的内容含有不是 GBK 文字的字节或控制字符，导出文件中已将其去掉"
                         "（控制字符换成空格）：");
  for (size_t i = 0; i < altered.size() && i < kInvoicesNamed; ++i) {
    const AlteredInvoice& invoice = altered[i];
    if (i > 0) text += Gbk("；");
    text += Gbk("发票代码 ") + invoice.fpdm + Gbk(" 号码 ") + invoice.fphm + Gbk(" 的");
    for (size_t e = 0; e < invoice.elements.size(); ++e) {
      if (e > 0) text += Gbk("、");
      text += ExportElementTitle(invoice.elements[e]);
    }
  }
  if (altered.size() > kInvoicesNamed) {
    text += Gbk("；另有") + std::to_string(altered.size() - kInvoicesNamed) + Gbk("张");
  }
  return text + Gbk("。请在开票软件中核对这些发票，必要时改正后再导出");
}

}  // namespace kelvane
