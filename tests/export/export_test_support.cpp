/*
 * Builds what the export tests share: invoices whose taxpayer number, tax-office code and issue
 * date make up the fixed prefix that Written strips, a clock fixed at one moment, fixtures from
 * the test data, and an upload log created empty in its own temporary directory. ExportOne exports
 * one record as a one-item group on a LogSession of its own and returns only that item's result
 * and error text.
 */
#include "export_test_support.h"

#include <gtest/gtest.h>

#include "test_data.h"
#include "uplog/create_upload_log.h"

namespace kelvane {

InvoiceRecord Invoice(const std::string& fpdm, const std::string& fphm,
                      const std::string& fpstate) {
  InvoiceRecord record;
  record.fpdm = fpdm;
  record.fphm = fphm;
  record.fpstate = fpstate;
  record.kprq = "2024-03-06";
  record.nsrsbh = "440101123456789";
  record.zgswjg_dm = "14401060000";
  return record;
}

LocalTime TestTime() { return LocalTime{2024, 3, 6, 10, 20, 30}; }

std::string Fixture(const std::string& name) { return ReadFile(TestDataFile("export/" + name)); }

std::string Written(const MemoryFileSystem& fileSystem) {
  const std::string prefix = "/out/taxML_JDCXSFP_440101123456789_14401060000_20240306_";
  std::string written;
  for (const auto& [path, bytes] : fileSystem.Files()) {
    // Each path loses the prefix and its last four characters; only the prefix's length is used,
    // so every written path must begin with it.
    written += path.substr(prefix.size(), path.size() - prefix.size() - 4) + ";";
  }
  return written;
}

ExportResult ExportOne(const InvoiceExporter& exporter, const UploadLog& log,
                       const InvoiceRecord& record, const std::string& previousSequence,
                       std::string* errorText) {
  LogSession session(log);
  const ExportItem item{&record, previousSequence};
  // The group holds just this item, so items.front() is its result; the session closes when the
  // function returns.
  ItemResult result = std::move(exporter.ExportGroup({&item, 1}, session).items.front());
  if (errorText != nullptr) *errorText = result.error;
  return result.result;
}

TestLog::TestLog() : log(dir.Dir(), TestTime) {
  std::string error;
  if (!CreateUploadLog(log.DatabasePath(), &error)) ADD_FAILURE() << error;
}

std::string TestLog::Row(const std::string& fpdm, const std::string& fphm) const {
  std::string found = "none";
  log.ListEntries(fpdm, fphm, [&](const LogEntry& entry) { found = entry.fpState; });
  if (found == "none") return found;
  // ListEntries leaves out the sequence; FindEntry hands it back whatever the state.
  std::string upTime, upSeq;
  log.FindEntry(fpdm, fphm, found, upTime, upSeq);
  return found + " " + upSeq;
}

}  // namespace kelvane
