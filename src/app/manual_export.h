#pragma once

// The manual export command: exports the listed invoices that are not exported yet (or all of
// them, as repeats), marks their rows and closes the batch with a message.

#include <string>

#include "app/outcome.h"
#include "platform/local_time.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

class InvoiceExporter;
class InvoiceListView;
class MessagePort;

// The list columns that carry a row's export state.
inline constexpr int kExportedColumn = 4;        // "已导出" or "未导出"
inline constexpr int kExportTimeColumn = 5;      // time of the last export
inline constexpr int kExportSequenceColumn = 6;  // sequence of the last export

// What the "是否导出" column says of an invoice, GBK.
std::string ExportedText();      // "已导出": the upload log holds it in its state
std::string NotExportedText();   // "未导出"
std::string UnknownStateText();  // "未知": the upload log could not be read

// Row i of `view` shows entry i of `invoices`; the view alone says whether a row counts as
// exported. An empty list, or one that does not match `invoices` in length, ends the command
// silently. Otherwise every row marked "未导出" is exported with sequence "01" (with
// `allowRepeat`, rows marked "已导出" too, with their shown sequence plus one); each row whose
// file was written and recorded shows "已导出", the batch time taken once from `clock`, and
// its new sequence, while any other row keeps what it showed. A row whose state is unknown is
// not exported, as it may have gone out already; nor is anything after the upload log has
// failed once. A message captioned "提示" closes the batch: "导出完毕" with how many invoices
// were exported and where, how many files could not be written and why, and what the log's
// failure left undone; a warning when nothing was exported. The outcome counts the rows,
// fails with kUploadLogUnusable once the log failed, else with kFileNotWritten when a file
// was not written, and carries the closing message.
Outcome ExportListed(InvoiceListView& view, const InvoiceList& invoices, bool allowRepeat,
                     const InvoiceExporter& exporter, MessagePort& messages,
                     const Clock& clock = LocalNow);

}  // namespace kelvane
