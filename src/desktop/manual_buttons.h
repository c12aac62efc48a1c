#pragma once

// The manual group's Query and Export buttons of a desktop window, the same in every front end:
// the operation runs away from the user-interface thread while the window shows that it works
// and keeps still the controls that would change the list or the mode.

#include "app/query_form.h"
#include "app/workstation.h"

namespace kelvane {

// What a desktop window shows of a manual operation under way; called on the user-interface
// thread.
class BusyView {
 public:
  enum class Busy { kIdle, kQuerying, kExporting };
  virtual ~BusyView() = default;
  // kQuerying and kExporting disable the controls and bring the progress into view (with the
  // export's cancel); kIdle undoes it.
  virtual void SetBusy(Busy busy) = 0;
  // How many of the invoices to export are done, of how many.
  virtual void ShowExportProgress(int done, int total) = 0;
};

// The Query button: StartQuery over `form`, with `view` busy until the query has ended. A
// refused form is told without `view` ever looking busy, and the messages that close a query
// or an export come once `view` is idle again. Does nothing while a manual operation runs.
void PressQuery(Workstation& workstation, const QueryForm& form, BusyView& view);

// The Export button: StartExportListed, with `view` busy and told of the progress until the
// export has ended (at once when there is nothing to export or another export runs). Does
// nothing while a manual operation runs.
void PressExport(Workstation& workstation, bool allowRepeat, BusyView& view);

// The tray's "检查运行环境": StartEnvironmentCheck for `desktopProgram`, whose report comes
// through `messages`, one line per item, captioned "运行环境检查" (a warning when an item has a
// problem). While a query or an export runs the check is refused with a message saying so.
void PressCheckEnvironment(Workstation& workstation, const std::string& desktopProgram,
                           MessagePort& messages);

}  // namespace kelvane
