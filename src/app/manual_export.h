#pragma once

// The manual export command: exports the listed invoices that are not exported yet (or all of
// them, as repeats), marks their rows and closes the batch with a message.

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

// Row i of `view` shows entry i of `invoices`; the view alone says whether a row counts as
// exported. An empty list, or one that does not match `invoices` in length, ends the command
// silently. Otherwise every row not marked "已导出" is exported with sequence "01" (with
// `allowRepeat`, marked rows too, with their shown sequence plus one); each row whose file
// was written shows "已导出", the batch time taken once from `clock`, and its new sequence,
// while a row whose file could not be written keeps what it showed. A message captioned
// "提示" closes the batch, naming how many files could not be written and the first reason.
// The outcome counts the rows written, passed over and failed, fails with kFileNotWritten
// when any file was not written, and carries the closing message.
Outcome ExportListed(InvoiceListView& view, const InvoiceList& invoices, bool allowRepeat,
                     const InvoiceExporter& exporter, MessagePort& messages,
                     const Clock& clock = LocalNow);

}  // namespace kelvane
