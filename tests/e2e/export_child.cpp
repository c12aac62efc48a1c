// The crash test's export process: exports the test invoices one after another, each with
// the sequence that follows its logged one, as the automatic pass does, until it is killed.
// It prints "ready" once it is set up, so that the test can time the kill from there.
//
// usage: e2e_export_child PROGRAM_DIR OUTPUT_DIR RUN

#include <cstdio>
#include <string>

#include "crash_invoices.h"
#include "export/export_document.h"
#include "platform/file_system.h"
#include "uplog/upload_log.h"

namespace {

// Ends the process by itself should the test that started it be gone.
constexpr int kMaxExports = 100000;

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvane;
  if (argc != 4) {
    std::fprintf(stderr, "usage: e2e_export_child PROGRAM_DIR OUTPUT_DIR RUN\n");
    return 2;
  }
  const int run = std::stoi(argv[3]);
  UploadLog log(argv[1]);
  InvoiceExporter exporter(log, RealFileSystem(), argv[2], CrashTestDate);
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  // Each run starts with another invoice, so that kills fall on every one of them.
  for (int i = run; i < run + kMaxExports; ++i) {
    const InvoiceRecord record = CrashTestInvoice(i % kCrashTestInvoices, run);
    std::string upTime, upSeq;
    log.FindEntry(record.fpdm, record.fphm, record.fpstate, upTime, upSeq);
    std::string error;
    if (exporter.ExportInvoice(record, upSeq, &error) != ExportResult::kExported) {
      std::fprintf(stderr, "export of %s failed: %s\n", record.fphm.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
