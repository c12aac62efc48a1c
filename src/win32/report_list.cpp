#include "win32/report_list.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>

#include "platform/code_page.h"
#include "win32/wide_text.h"

namespace kelvane {
namespace {

// A list view draws the text of its first column from the left whatever that column's format
// says (Wine even after that column has been inserted before another and removed). The first
// column is therefore a placeholder without width or text, and every column shown is a later,
// centred one: shown column c is the list view's column c + 1.
int ListColumn(int column) { return column + 1; }

}  // namespace

void SetUpReportList(HWND list, std::span<const ReportColumn> columns) {
  LVCOLUMNW placeholder{};
  placeholder.mask = LVCF_WIDTH;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&placeholder));
  int index = ListColumn(0);
  for (const ReportColumn& column : columns) {
    std::wstring title = Wide(Gbk(column.header));
    LVCOLUMNW header{};
    header.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    header.fmt = LVCFMT_CENTER;
    header.cx = column.width;
    header.pszText = title.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&header));
  }
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

void FitReportColumns(HWND list, std::span<const ReportColumn> columns, int giving) {
  RECT client;
  GetClientRect(list, &client);
  int others = 0;
  for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
    if (column != giving) others += columns[column].width;
  }
  const int designed = columns[giving].width;
  const int width = std::clamp(static_cast<int>(client.right) - others, designed / 10, designed);
  for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, ListColumn(column),
                 MAKELPARAM(column == giving ? width : columns[column].width, 0));
  }
}

std::string ReportCell(HWND list, int row, int column) {
  // A cell holds at most a time stamp or a message; the buffer grows for anything longer.
  std::wstring text(64, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = ListColumn(column);
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto length = static_cast<size_t>(
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < text.size()) {
      text.resize(length);
      return Narrow(text);
    }
    text.resize(text.size() * 2);
  }
}

void SetReportCell(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = Wide(text);
  LVITEMW item{};
  item.iSubItem = ListColumn(column);
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void InsertReportRow(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  wchar_t empty[] = L"";
  item.pszText = empty;
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void Win32InvoiceList::Attach(HWND listControl) {
  list = listControl;
  FitColumns();
}

void Win32InvoiceList::FitColumns() {
  FitReportColumns(list, kInvoiceListColumns, kInvoiceListTimeColumn);
}

bool IsPlaceholderResize(LPARAM notice) {
  const auto* header = reinterpret_cast<const NMHEADERW*>(notice);
  const bool resize = header->hdr.code == HDN_BEGINTRACKW || header->hdr.code == HDN_BEGINTRACKA ||
                      header->hdr.code == HDN_DIVIDERDBLCLICKW ||
                      header->hdr.code == HDN_DIVIDERDBLCLICKA;
  return resize && header->iItem == 0;
}

void Win32InvoiceList::ShowRows(int count, const std::function<Row(int)>& rowAt) {
  // Drawn once, at the end: a list view that draws each row as it comes takes tens of seconds
  // over thousands.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (int row = 0; row < count; ++row) {
    InsertReportRow(list, row);
    ShowRow(row, rowAt(row));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  FitColumns();
  InvalidateRect(list, nullptr, TRUE);
}

void Win32InvoiceList::ShowRow(int row, const Row& cells) {
  for (int column = 0; column < kColumnCount; ++column) {
    SetReportCell(list, row, column, cells[static_cast<size_t>(column)]);
  }
}

}  // namespace kelvane
