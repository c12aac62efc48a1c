#pragma once

// The columns of the two report lists, as both desktop front ends show them: the main
// window's invoice list and the log viewer's list, each column centred.

#include <array>

#include "app/ports.h"

namespace kelvane {

struct ReportColumn {
  const char* header;  // UTF-8
  int width;           // pixels
};

inline constexpr std::array<ReportColumn, InvoiceListView::kColumnCount> kInvoiceListColumns = {{
    {"序号", 40},
    {"发票类型", 80},
    {"发票代码", 100},
    {"发票号码", 80},
    {"是否导出", 60},
    {"导出时间", 180},
    {"导出序号", 60},
}};

// The export time, which fits in much less than its designed width: the column that gives up
// width when a vertical scrollbar leaves the columns too little room.
inline constexpr int kInvoiceListTimeColumn = 5;

inline constexpr std::array<ReportColumn, 5> kLogListColumns = {{
    {"序号", 40},
    {"发票类型", 80},
    {"发票代码", 100},
    {"发票号码", 80},
    {"上传时间", 180},
}};

// The upload time, the log list's column that gives up width as the invoice list's time does.
inline constexpr int kLogListTimeColumn = 4;

}  // namespace kelvane
