#pragma once

// The export step of an automatic pass: every invoice of the day that the upload log does not
// hold in its current state is exported, silently.

#include <functional>

#include "export/export_batch.h"
#include "export/export_tally.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

class InvoiceExporter;
class UploadLog;

// Goes over `invoices` in order, on one connection to the log. Before each one, and before
// writing each file, it asks `stillAutomatic`, and passes over the invoice when that says no,
// so leaving automatic mode stops the pass at the next invoice (the files of the group under
// way that were written are recorded; the others count as cancelled). An invoice the log holds in
// its current state is passed over; any other is exported with the sequence that follows the one
// the log holds for it (or "01" when the log has none), in groups of kExportGroupSize. An invoice
// whose file could not be written is not recorded, so the next pass tries it again. Once the log
// fails (an entry that cannot be read, a group that cannot be recorded) the rest of the pass is
// left undone, and so is what was queued for the group under way. Returns what was done; invoices
// passed over before they were queued, because automatic mode ended, are not counted.
// `groupDone`, when given, is told of each group once it is done.
ExportTally ExportPendingInvoices(const InvoiceList& invoices,
                                  const std::function<bool()>& stillAutomatic, const UploadLog& log,
                                  const InvoiceExporter& exporter,
                                  ExportBatch::GroupDone groupDone = nullptr);

}  // namespace kelvane
