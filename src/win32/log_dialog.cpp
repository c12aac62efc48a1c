/*
 * Runs the upload-log viewer as a modal dialog. Its state is a Viewer on the caller's stack, which
 * reaches the procedure through DialogBoxParamW's parameter and stays in DWLP_USER. Each fill
 * clears the list, asks ListLog for rows filtered by the code and number edits, and writes each
 * row's cells in column order. A read failure lands in the viewer's failure field; after the first
 * fill it is told through a posted message, and after OK it is told at once.
 */
#include "win32/log_dialog.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <deque>
#include <optional>

#include "app/log_listing.h"
#include "uplog/upload_log.h"
#include "win32/report_list.h"
#include "win32/resource.h"
#include "win32/wide_text.h"

namespace kelvane {
namespace {

// Posted to the viewer by its initialisation: a failure of the first read is told once the
// window is up, in front of it.
constexpr UINT kShowFailure = WM_APP + 1;

// What the procedure reaches through DWLP_USER; it lives on ShowLogDialog's stack for the dialog's
// whole run.
struct Viewer {
  UploadLog log;
  MessagePort& messages;
  std::optional<std::string> failure;
};

void Fill(HWND dialog, Viewer& viewer) {
  HWND list = GetDlgItem(dialog, IDC_LOG_LIST);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  const std::deque<LogRow> rows =
      ListLog(viewer.log, WindowTextGbk(GetDlgItem(dialog, IDC_LOG_CODE)),
              WindowTextGbk(GetDlgItem(dialog, IDC_LOG_NUMBER)), &viewer.failure);
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    InsertReportRow(list, row);
    int column = 0;
    for (const std::string* text : rows[row].Cells()) SetReportCell(list, row, column++, *text);
  }
  FitReportColumns(list, kLogListColumns, kLogListTimeColumn);
}

void ShowFailure(const Viewer& viewer) {
  if (viewer.failure) viewer.messages.Show(LogListingFailureMessage(*viewer.failure));
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores it; messages arriving earlier fall to the default case and
  // never dereference it.
  auto* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      viewer = reinterpret_cast<Viewer*>(lParam);
      SetUpReportList(GetDlgItem(dialog, IDC_LOG_LIST), kLogListColumns);
      Fill(dialog, *viewer);
      if (viewer->failure) PostMessageW(dialog, kShowFailure, 0, 0);
      return TRUE;
    case kShowFailure:
      ShowFailure(*viewer);
      return TRUE;
    case WM_NOTIFY:
      // Only the placeholder's resize notice is answered, with TRUE as the message result; every
      // other notice is left to the dialog manager.
      if (!IsPlaceholderResize(lParam)) return FALSE;
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Fill(dialog, *viewer);
        ShowFailure(*viewer);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowLogDialog(HINSTANCE instance, const std::string& programDir, MessagePort& messages) {
  Viewer viewer{UploadLog(programDir), messages, std::nullopt};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LOG), nullptr, Procedure,
                  reinterpret_cast<LPARAM>(&viewer));
}

}  // namespace kelvane
