#pragma once

// What a batch of exports did, invoice by invoice: written and recorded, passed over, failed
// with the first failure's reason, or left undone because the upload log could not be used;
// and which files were written with altered fields.

#include <string>
#include <vector>

#include "export/altered_fields.h"
#include "export/export_document.h"

namespace kelvane {

struct ExportTally {
  int exported = 0;        // files written and recorded
  int skipped = 0;         // invoices passed over as exported already
  int failed = 0;          // invoices whose file could not be written
  std::string firstError;  // GBK: why the first of them failed
  int unrecorded = 0;      // files written whose log row could not be written
  int left = 0;            // invoices not tried, as the upload log could not be used
  std::string logError;    // GBK: why the upload log could not be used
  int cancelled = 0;       // invoices not tried, as the batch was told to stop
  // Invoices asked for that the upload log held in their state when their turn came: another
  // export wrote them since they were listed.
  int foundExported = 0;
  // The invoices whose files were written with fields that could not keep the device's bytes,
  // in the order written.
  std::vector<AlteredInvoice> altered;

  // Invoices the batch has dealt with: written (recorded or not), failed, or found exported.
  int Handled() const { return exported + failed + unrecorded + foundExported; }

  // True once the upload log has failed the batch; the rest of it is left undone, as an
  // export that cannot be recorded would be written again by the next one.
  bool LogUnusable() const { return unrecorded > 0 || left > 0; }

  // Counts one invoice that was handed to the exporter, with the reason it gave.
  void Count(ExportResult result, const std::string& error) {
    switch (result) {
      case ExportResult::kExported:
        ++exported;
        break;
      case ExportResult::kFileNotWritten:
        if (failed++ == 0) firstError = error;
        break;
      case ExportResult::kNotRecorded:
        ++unrecorded;
        logError = error;
        break;
      case ExportResult::kNotTried:
        ++cancelled;
        break;
      case ExportResult::kLogUnusable:
        CountLeft(error);
        break;
    }
  }

  // Counts one invoice left undone because the log failed, keeping the first reason.
  void CountLeft(const std::string& error) {
    if (!LogUnusable()) logError = error;
    ++left;
  }
};

}  // namespace kelvane
