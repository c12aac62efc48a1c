#include "win32/log_dialog.h"

#include <deque>

#include "app/log_listing.h"
#include "uplog/upload_log.h"
#include "win32/report_list.h"
#include "win32/resource.h"
#include "win32/wide_text.h"

namespace kelvane {
namespace {

void Fill(HWND dialog, const UploadLog& log) {
  HWND list = GetDlgItem(dialog, IDC_LOG_LIST);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  const std::deque<LogRow> rows = ListLog(log, WindowTextGbk(GetDlgItem(dialog, IDC_LOG_CODE)),
                                          WindowTextGbk(GetDlgItem(dialog, IDC_LOG_NUMBER)));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    InsertReportRow(list, row);
    int column = 0;
    for (const std::string* text : rows[row].Cells()) SetReportCell(list, row, column++, *text);
  }
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* log = reinterpret_cast<const UploadLog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetUpReportList(GetDlgItem(dialog, IDC_LOG_LIST), kLogListColumns);
      Fill(dialog, *reinterpret_cast<const UploadLog*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Fill(dialog, *log);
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

void ShowLogDialog(HINSTANCE instance, const std::string& programDir) {
  const UploadLog log(programDir);
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LOG), nullptr, Procedure,
                  reinterpret_cast<LPARAM>(&log));
}

}  // namespace kelvane
