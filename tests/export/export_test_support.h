#pragma once

// What the export tests share: invoices, what an exporter wrote into a memory file system,
// and an upload log in a directory of its own.

#include <string>

#include "export/export_document.h"
#include "memory_file_system.h"
#include "platform/local_time.h"
#include "taxdisk/invoice_record.h"
#include "temp_dir.h"
#include "uplog/upload_log.h"

namespace kelvane {

// An invoice with code, number and state set and the fields of the file name filled in.
InvoiceRecord Invoice(const std::string& fpdm, const std::string& fphm,
                      const std::string& fpstate = "00");

// 2024-03-06 10:20:30.
LocalTime TestTime();

// The bytes of a file in tests/data/export.
std::string Fixture(const std::string& name);

// The code, number and sequence of each file written into "/out" for a test invoice, as
// "code_number_sequence;".
std::string Written(const MemoryFileSystem& fileSystem);

// An empty upload log in a fresh program directory.
class TestLog {
 public:
  TestLog();
  const UploadLog& Log() const { return log; }
  // "state seq" of the invoice's row, or "none".
  std::string Row(const std::string& fpdm, const std::string& fphm) const;

 private:
  TempDir dir;
  UploadLog log;
};

// `record` exported as a group of its own, on a connection of its own.
ExportResult ExportOne(const InvoiceExporter& exporter, const UploadLog& log,
                       const InvoiceRecord& record, const std::string& previousSequence,
                       std::string* errorText = nullptr);

// An exporter that writes into "/out" of a memory file system and records into an empty log
// at TestTime, as Written expects.
struct MemoryExport {
  TestLog log;
  MemoryFileSystem files;
  InvoiceExporter exporter{files, "/out", TestTime};
};

}  // namespace kelvane
