// Feeds any device answer through what a query keeps and what an automatic pass exports, and
// checks what clerks rely on whatever the answer holds: every file written is a whole GBK
// document of a record that can be an invoice, the invoices counted as exported are the
// files written, every file has its row in the upload log after the run, and a second pass
// writes nothing. The first byte chooses the query: a day's (automatic) or a date range's.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "export/auto_export.h"
#include "export/export_document.h"
#include "platform/file_system.h"
#include "taxdisk/device_text.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Export files in memory, so that a run costs no disk; names are never replaced.
class MemoryFiles : public kelvane::FileSystem {
 public:
  bool WriteFileDurably(const std::string& dir, const std::string& name, std::string_view bytes,
                        std::string*) override {
    files[dir + "/" + name] = bytes;
    return true;
  }
  kelvane::NewFileResult WriteNewFileWithoutDirectoryFlush(const std::string& dir,
                                                           const std::string& name,
                                                           std::string_view bytes,
                                                           std::string*) override {
    if (!files.emplace(dir + "/" + name, bytes).second) {
      return kelvane::NewFileResult::kNameTaken;
    }
    return kelvane::NewFileResult::kWritten;
  }
  kelvane::ReadResult ReadWholeFile(const std::string& path, std::string* bytes) override {
    auto file = files.find(path);
    if (file == files.end()) return kelvane::ReadResult::kMissing;
    *bytes = file->second;
    return kelvane::ReadResult::kRead;
  }
  bool FlushDirectory(const std::string&, std::string*) override { return true; }
  bool CreateDirectory(const std::string&) override { return true; }
  size_t RemoveStaleTemporaryFiles(const std::string&) override { return 0; }

  std::map<std::string, std::string> files;
};

// A program directory for the upload log, on a memory file system where there is one,
// removed at exit (so never destroyed before that).
const std::string& ProgramDir() {
  static const std::string* dir = [] {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path path = base / ("kelvane-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(ProgramDir()); });
    return new std::string(path.string() + "/");
  }();
  return *dir;
}

// The code, number and sequence in an export file's name: its last three parts.
struct NameParts {
  std::string fpdm, fphm, sequence;
};
NameParts PartsOf(const std::string& path) {
  const size_t end = path.size() - 4;  // ".xml"
  const size_t sequence = path.rfind('_', end);
  const size_t number = path.rfind('_', sequence - 1);
  const size_t code = path.rfind('_', number - 1);
  return {path.substr(code + 1, number - code - 1), path.substr(number + 1, sequence - number - 1),
          path.substr(sequence + 1, end - sequence - 1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool automatic = (data[0] & 1) != 0;
  // An exact-size copy, so that a read past the end is caught.
  const std::string answer(reinterpret_cast<const char*>(data) + 1, size - 1);
  const kelvane::InvoiceList invoices =
      kelvane::ListedInvoices(answer, automatic ? "2024-03-15" : "");

  std::filesystem::remove_all(ProgramDir());
  std::filesystem::create_directories(ProgramDir());
  kelvane::UploadLog log(ProgramDir());
  Check(kelvane::CreateUploadLog(log.DatabasePath(), nullptr));
  MemoryFiles files;
  const kelvane::InvoiceExporter exporter(files, "/out",
                                          [] { return kelvane::LocalTime{2024, 3, 15, 9, 0, 0}; });
  const kelvane::ExportTally tally = kelvane::ExportPendingInvoices(
      invoices, [] { return true; }, log, exporter);

  size_t exportable = 0;
  for (const kelvane::InvoiceRecord& invoice : invoices) {
    exportable += kelvane::InvoiceDefect(invoice) ? 0 : 1;
  }
  // Counts equal files, and every invoice is either written or failed with its reason.
  Check(!tally.LogUnusable());
  Check(static_cast<size_t>(tally.exported) == files.files.size());
  Check(static_cast<size_t>(tally.exported + tally.failed) == invoices.size());
  Check(files.files.size() <= exportable);
  size_t rows = 0;
  log.ListEntries("", "", [&rows](kelvane::LogEntry&&) { ++rows; });
  Check(rows == files.files.size());
  for (const auto& [path, bytes] : files.files) {
    Check(bytes.starts_with("<?xml") && bytes.ends_with("</taxML>\r\n"));
    Check(kelvane::WellFormedText(bytes) == bytes);
    const NameParts parts = PartsOf(path);
    bool found = false;
    for (const kelvane::InvoiceRecord& invoice : invoices) {
      if (invoice.fpdm != parts.fpdm || invoice.fphm != parts.fphm) continue;
      Check(!found && !kelvane::InvoiceDefect(invoice));
      found = true;
      std::string upTime;
      std::string upSeq;
      Check(log.FindEntry(invoice.fpdm, invoice.fphm, invoice.fpstate, upTime, upSeq) ==
            kelvane::LogLookup::kHeld);
      Check(upSeq == parts.sequence);
    }
    Check(found);
  }
  // Everything is logged in its state now: a second pass writes nothing.
  const size_t written = files.files.size();
  const kelvane::ExportTally again = kelvane::ExportPendingInvoices(
      invoices, [] { return true; }, log, exporter);
  Check(again.exported == 0 && files.files.size() == written);
  return 0;
}
