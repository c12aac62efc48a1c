/*
 * Shows start notices through `messages`: the autostart warning, if any, then the upload log
 * takeover's outcome, if one happened.
 */
#include "desktop/start_notices.h"

#include "app/environment_check.h"
#include "app/log_takeover.h"
#include "platform/code_page.h"

namespace kelvane {

void ShowStartNotices(const std::string& programDir, const std::string& executable,
                      MessagePort& messages) {
  // An empty warning text shows no box at all.
  if (const std::string warning = AutostartWarning(executable); !warning.empty()) {
    messages.ShowWarning(warning, Gbk("提示"));
  }
  if (LogTakeOver takeOver = TakeOverUploadLog(programDir); takeOver.happened) {
    messages.Show({takeOver.message, Gbk("提示"), !takeOver.succeeded});
  }
}

}  // namespace kelvane
