#include "export/altered_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"

namespace kelvane {
namespace {

TEST(ExportElementTitle, IsTheInvoicesNameWithTheElementsOrTheElementsAlone) {
  EXPECT_EQ(ExportElementTitle(6), Gbk("购货单位（ghdw）"));
  EXPECT_EQ(ExportElementTitle(37), Gbk("发票标志（fpbz）"));  // the state code's place
  EXPECT_EQ(ExportElementTitle(41), "tpdm");
}

// A device that garbles one invoice usually garbles many: the line names a few and counts the
// others, so that a message box never grows taller than the screen.
TEST(AlteredFieldsText, NamesTheFirstInvoicesAndCountsTheRest) {
  EXPECT_EQ(AlteredFieldsText({}), "");
  std::vector<AlteredInvoice> altered;
  for (int i = 1; i <= 7; ++i) altered.push_back({"11", std::to_string(i), {33}});
  altered[0].elements = {6, 33};
  EXPECT_EQ(AlteredFieldsText(altered),
            Gbk("有7张发票的内容含有不是 GBK 文字的字节或控制字符，导出文件中已将其去掉（控制字符换"
                "成空格）：发票代码 11 号码 1 的购货单位（ghdw）、备注（bz）；发票代码 11 号码 2 的"
                "备注（bz）；发票代码 11 号码 3 的备注（bz）；发票代码 11 号码 4 的备注（bz）；发票"
                "代码 11 号码 5 的备注（bz）；另有2张。请在开票软件中核对这些发票，必要时改正后再导"
                "出"));
}

}  // namespace
}  // namespace kelvane
