#pragma once

// What a batch of exports did, invoice by invoice: written, passed over, or failed with the
// first failure's reason.

#include <string>

namespace kelvane {

struct ExportTally {
  int exported = 0;        // files written and recorded
  int skipped = 0;         // invoices passed over as exported already
  int failed = 0;          // invoices whose file could not be written
  std::string firstError;  // GBK: why the first of them failed

  // Counts one failed invoice, keeping the reason when it is the first.
  void CountFailure(const std::string& error) {
    if (failed++ == 0) firstError = error;
  }
};

}  // namespace kelvane
