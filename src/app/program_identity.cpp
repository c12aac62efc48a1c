#include "app/program_identity.h"

#include "platform/code_page.h"
#include "taxdisk/tax_disk_library.h"

namespace kelvane {

std::string ProgramVersion() { return KELVANE_VERSION; }

std::string MainWindowCaption(bool onStandIn) {
  std::string caption = Gbk("机动车发票导出v") + KELVANE_CAPTION_VERSION;
  if (onStandIn) caption += Gbk("（演示税控盘）");
  return caption;
}

std::string StandInWarning() {
  return Gbk("注意：") + kTaxDiskLibraryName +
         Gbk(" 是 Kelvane 的演示用模拟税控盘，不是税控盘厂商的设备库；查询和导出的发票都是"
             "演示数据，请勿在开票电脑上使用。");
}

}  // namespace kelvane
