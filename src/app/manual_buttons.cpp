/*
 * Handles the query and export buttons. Each one does nothing while a manual operation runs, marks
 * the view busy and starts the workstation's operation. The view returns to idle when the
 * operation's finish callback fires.
 */
#include "app/manual_buttons.h"

#include <utility>

namespace kelvane {

void PressQuery(Workstation& workstation, const QueryForm& form, BusyView& view) {
  if (workstation.ManualOperationRunning()) return;
  // A refused form is told at once, with nothing behind the message looking busy.
  if (!workstation.CheckQueryForm(form).Succeeded()) return;
  view.SetBusy(BusyView::Busy::kQuerying);
  // The view is captured by reference, so it must outlive the running operation.
  workstation.StartQuery(form, [&view](const Outcome&) { view.SetBusy(BusyView::Busy::kIdle); });
}

void PressExport(Workstation& workstation, bool allowRepeat, BusyView& view) {
  if (workstation.ManualOperationRunning()) return;
  view.SetBusy(BusyView::Busy::kExporting);
  ExportListener listener;
  // Export progress goes to the view as done out of total.
  listener.progress = [&view](int done, int total) { view.ShowExportProgress(done, total); };
  listener.finished = [&view](const Outcome&) { view.SetBusy(BusyView::Busy::kIdle); };
  workstation.StartExportListed(allowRepeat, std::move(listener));
}

}  // namespace kelvane
