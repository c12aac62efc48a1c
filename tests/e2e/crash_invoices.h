#pragma once

// The invoices of the crash test: what its export process writes and what the test expects
// to find. Each invoice's remark names the run of the process that wrote it, so that a file
// replaced by a later run can still be checked byte for byte.

#include <optional>
#include <string>

#include "platform/local_time.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

inline constexpr int kCrashTestInvoices = 40;

// The export date in every file name, fixed so that a run across midnight names files alike.
LocalTime CrashTestDate();

// Invoice `index` (0 to kCrashTestInvoices - 1) as run `run` of the process exports it.
// Invoices differ in state and in size; the run changes the remark only.
InvoiceRecord CrashTestInvoice(int index, int run);

// The run named in an export document's remark; nothing when the document holds none.
std::optional<int> RunOfDocument(const std::string& document);

}  // namespace kelvane
