/*
 * Connects the desktop window's manual buttons to the Workstation. Each press starts an operation
 * and passes callbacks that return the view to idle or show a report once the operation ends.
 * Presses are ignored while a manual operation runs.
 */
#include "desktop/manual_buttons.h"

#include <utility>
#include <vector>

#include "platform/code_page.h"

namespace kelvane {

void PressQuery(Workstation& workstation, const QueryForm& form, BusyView& view) {
  if (workstation.ManualOperationRunning()) return;
  // A refused form is told at once, with nothing behind the message looking busy.
  if (!workstation.CheckQueryForm(form).Succeeded()) return;
  view.SetBusy(BusyView::Busy::kQuerying);
  // Only this finish callback undoes the busy state. The view is captured by reference, so it must
  // outlive the query.
  workstation.StartQuery(form, [&view](const Outcome&) { view.SetBusy(BusyView::Busy::kIdle); });
}

void PressExport(Workstation& workstation, bool allowRepeat, BusyView& view) {
  if (workstation.ManualOperationRunning()) return;
  view.SetBusy(BusyView::Busy::kExporting);
  ExportListener listener;
  listener.progress = [&view](int done, int total) { view.ShowExportProgress(done, total); };
  listener.finished = [&view](const Outcome&) { view.SetBusy(BusyView::Busy::kIdle); };
  workstation.StartExportListed(allowRepeat, std::move(listener));
}

void PressCheckEnvironment(Workstation& workstation, const std::string& desktopProgram,
                           MessagePort& messages) {
  const bool started =
      workstation.StartEnvironmentCheck(desktopProgram, [&messages](std::vector<CheckLine> lines) {
        MessageBoxText report{{}, Gbk("运行环境检查")};
        for (const CheckLine& line : lines) {
          if (!report.text.empty()) report.text += "\n";
          report.text += CheckLineText(line);
          // A single failed item is enough to show the whole report as a warning.
          report.warning |= !line.ok;
        }
        messages.Show(report);
      });
  if (!started) {
    messages.Show({Gbk("正在查询或导出，请等它结束后再检查运行环境"), Gbk("运行环境检查")});
  }
}

}  // namespace kelvane
