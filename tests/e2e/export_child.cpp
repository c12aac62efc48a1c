// The crash test's export process. Until it is killed it exports the test invoices again and
// again in groups, each with the sequence that follows its logged one, as a repeated manual
// export does, after recording what earlier runs left unrecorded; it prints "ready" once it is set
// up, so that the test can time the kill from there. With "complete" it runs one automatic pass
// instead, after removing what killed exports left, and ends: 0 when the pass did all it had to.
//
// usage: e2e_export_child PROGRAM_DIR OUTPUT_DIR RUN [complete]

#include <cstdio>
#include <string>
#include <vector>

#include "crash_invoices.h"
#include "export/auto_export.h"
#include "export/export_document.h"
#include "platform/file_system.h"
#include "platform/terminal.h"
#include "uplog/upload_log.h"

namespace {

using namespace kelvane;

// Ends the process by itself should the test that started it be gone.
constexpr int kMaxGroups = 10000;

int Complete(const UploadLog& log, const InvoiceExporter& exporter, int run) {
  RealFileSystem().RemoveStaleTemporaryFiles(exporter.OutputDir());
  InvoiceList invoices;
  for (int index = 0; index < kCrashTestInvoices; ++index) {
    invoices.push_back(CrashTestInvoice(index, run));
  }
  ExportTally tally = ExportPendingInvoices(
      invoices, [] { return true; }, log, exporter);
  if (tally.failed + tally.unrecorded + tally.left == 0) return 0;
  std::fprintf(stderr, "the pass left work undone: %s%s\n", tally.firstError.c_str(),
               tally.logError.c_str());
  return 1;
}

int ExportUntilKilled(const UploadLog& log, const InvoiceExporter& exporter, int run) {
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  LogSession session(log);
  // As every batch does: what an earlier run wrote but never recorded is recorded first, so
  // this run's numbers follow it.
  std::string error;
  if (!exporter.SettlePendingExports(session, &error)) {
    std::fprintf(stderr, "the log failed: %s\n", error.c_str());
    return 1;
  }
  // Each run starts with another invoice, so that kills fall on every one of them.
  int next = run;
  for (int group = 0; group < kMaxGroups; ++group) {
    std::vector<InvoiceRecord> records;
    std::vector<ExportItem> items;
    records.reserve(kExportGroupSize);
    for (size_t i = 0; i < kExportGroupSize; ++i, ++next) {
      records.push_back(CrashTestInvoice(next % kCrashTestInvoices, run));
      const InvoiceRecord& record = records.back();
      std::string upTime, upSeq;
      session.FindEntry(record.fpdm, record.fphm, record.fpstate, upTime, upSeq);
      items.push_back({&record, upSeq});
    }
    for (const ItemResult& result : exporter.ExportGroup(items, session).items) {
      if (result.result != ExportResult::kExported) {
        std::fprintf(stderr, "export failed: %s\n", result.error.c_str());
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // UTF-8 from the wide command line on Windows, where the folders have Chinese names.
  const std::vector<std::string> args = kelvane::TerminalArguments(argc, argv);
  if (args.size() != 3 && !(args.size() == 4 && args[3] == "complete")) {
    std::fprintf(stderr, "usage: e2e_export_child PROGRAM_DIR OUTPUT_DIR RUN [complete]\n");
    return 2;
  }
  const int run = std::stoi(args[2]);
  UploadLog log(args[0]);
  InvoiceExporter exporter(RealFileSystem(), args[1], CrashTestDate);
  return args.size() == 4 ? Complete(log, exporter, run) : ExportUntilKilled(log, exporter, run);
}
