// Exporting 2,000 invoices end to end (decoding the stand-in device's query text, building
// each document, writing it durably, recording it in the upload log) beside the bare cost of
// the same output: the same bytes written durably with plain system calls, and the same row
// upserted through SQLite opened and closed per call with the log's settings. The two are
// timed invoice by invoice in turn, so that both see the disk in the same mood.
//
// The program and output directories lie under $KELVANE_BENCH_DIR (default: the temporary
// directory). Run it once on a disk and once on a tmpfs (KELVANE_BENCH_DIR=/dev/shm), where
// flushing is nearly free and the program's own work shows.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_disk.h"
#include "environment.h"
#include "export/export_document.h"
#include "platform/file_system.h"
#include "taxdisk/device_text.h"
#include "taxdisk/invoice_record.h"
#include "taxdisk/tax_disk_library.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "uplog/sqlite_connection.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

constexpr int kInvoices = 2000;
constexpr char kFirstDay[] = "20240101";
constexpr char kLastDay[] = "20240315";

std::filesystem::path BenchRoot() {
  const char* root = std::getenv("KELVANE_BENCH_DIR");
  return root != nullptr && *root != '\0' ? std::filesystem::path(root)
                                          : std::filesystem::temp_directory_path();
}

// The stand-in device's answer to a query over a demo disk of kInvoices invoices; empty when
// the device could not be asked.
std::string AskStandIn() {
  skpsim::DemoOptions options;
  options.count = kInvoices;
  options.days = 60;
  options.today = kLastDay;
  TempDir disk(BenchRoot());
  disk.Write("disk.ini", skpsim::DemoDiskIni(options));
  disk.Write("invoices.tsv", skpsim::DemoInvoices(options));
  SetEnvironment("SKP_DISK_DIR", disk.Path());
  TaxDiskLibrary library;
  std::string text;
  if (library.Bind(SKP_LIBRARY_DIR "/") != BindResult::kBound ||
      library.QueryJdcFP(options.number, "47104710", nullptr, nullptr, nullptr, kFirstDay, kLastDay,
                         &text) != 0) {
    text.clear();
  }
  library.Release();
  UnsetEnvironment("SKP_DISK_DIR");
  return text;
}

// A program directory with an empty upload log, and the output directory inside it.
class Workspace {
 public:
  Workspace() : dir(BenchRoot()) {
    std::string error;
    if (!CreateUploadLog(LogPath(), &error)) std::fprintf(stderr, "%s\n", error.c_str());
    std::filesystem::create_directory(OutputDir());
  }
  std::string ProgramDir() const { return dir.Dir(); }
  std::string OutputDir() const { return dir.File("OutPutFile"); }
  std::string LogPath() const { return dir.File(kUploadLogFileName); }

 private:
  TempDir dir;
};

// What one export leaves behind: the file and the log row's values (UTF-8, as stored).
struct Output {
  std::string fileName;
  std::string bytes;
  std::string fpdm, fphm, fpstate, upTime, upSeq;
};

std::vector<Output> Outputs(const std::string& queryText) {
  std::vector<Output> outputs;
  const LocalTime now = LocalNow();
  InvoiceTextReader reader(queryText);
  InvoiceRecord record;
  while (reader.Next(&record)) {
    outputs.push_back({ExportFileName(record, now, "01"), BuildExportDocument(record), record.fpdm,
                       record.fphm, record.fpstate, TimeStampText(now), "01"});
  }
  return outputs;
}

// Temporary file, flush, rename over the final name, flush of the directory.
bool BareDurableWrite(const std::string& dir, const Output& output) {
  const std::string finalPath = dir + "/" + output.fileName;
  const std::string tempPath = dir + "/." + output.fileName + ".tmp";
  int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, output.bytes.data(), output.bytes.size()) ==
                static_cast<ssize_t>(output.bytes.size()) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok && ::rename(tempPath.c_str(), finalPath.c_str()) == 0;
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
  if (dirFd >= 0) ::close(dirFd);
  return ok;
}

// The log's statements, run with nothing around them.
constexpr char kUpdateSql[] =
    "UPDATE Uplog SET FPState = ?3, UpTime = ?4, UpSeq = ?5 WHERE rowid = "
    "(SELECT rowid FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid LIMIT 1)";
constexpr char kInsertSql[] =
    "INSERT INTO Uplog (FPDM, FPHM, FPState, UpTime, UpSeq) VALUES (?1, ?2, ?3, ?4, ?5)";

bool BareStep(sqlite3* db, const char* sql, const Output& output) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  int index = 0;
  for (const std::string* value :
       {&output.fpdm, &output.fphm, &output.fpstate, &output.upTime, &output.upSeq}) {
    sqlite3_bind_text(statement, ++index, value->data(), static_cast<int>(value->size()),
                      SQLITE_STATIC);
  }
  bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_finalize(statement);
  return done;
}

// Open, update or else insert in one write transaction, close: the log's defaults (rollback
// journal, full synchronous) and its busy timeout.
bool BareUpsert(const std::string& logPath, const Output& output) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(logPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db, SqliteConnection::kBusyTimeoutMs);
  ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
       BareStep(db, kUpdateSql, output) &&
       (sqlite3_changes(db) == 1 || BareStep(db, kInsertSql, output)) &&
       sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close_v2(db);
  return ok;
}

const std::string& QueryText() {
  static const std::string text = AskStandIn();
  return text;
}

using Clock = std::chrono::steady_clock;

// The program's own work on each invoice, without the file system or the log.
void BM_DecodeAndBuild(benchmark::State& state) {
  const std::string& queryText = QueryText();
  if (queryText.empty()) {
    state.SkipWithError("the stand-in gave no invoices");
    return;
  }
  for (auto _ : state) {
    InvoiceTextReader reader(queryText);
    InvoiceRecord record;
    while (reader.Next(&record)) benchmark::DoNotOptimize(BuildExportDocument(record));
  }
  state.SetItemsProcessed(state.iterations() * kInvoices);
}
BENCHMARK(BM_DecodeAndBuild)->Unit(benchmark::kMillisecond);

void BM_ExportBesideBare(benchmark::State& state) {
  const std::string& queryText = QueryText();
  const std::vector<Output> outputs = Outputs(queryText);
  if (outputs.size() != kInvoices) {
    state.SkipWithError("the stand-in gave no invoices");
    return;
  }
  for (auto _ : state) {
    Workspace program, bare;
    UploadLog log(program.ProgramDir());
    InvoiceExporter exporter(log, RealFileSystem(), program.OutputDir());
    InvoiceTextReader reader(queryText);
    Clock::duration exportTime{}, bareTime{};
    for (int i = 0; i < kInvoices; ++i) {
      // Who goes first alternates, so that neither always follows the other's flushes.
      for (int turn = 0; turn < 2; ++turn) {
        const auto start = Clock::now();
        if ((turn + i) % 2 == 0) {
          InvoiceRecord record;
          if (!reader.Next(&record) ||
              exporter.ExportInvoice(record, "0") != ExportResult::kExported) {
            state.SkipWithError("export failed");
            return;
          }
          exportTime += Clock::now() - start;
        } else {
          if (!BareDurableWrite(bare.OutputDir(), outputs[i]) ||
              !BareUpsert(bare.LogPath(), outputs[i])) {
            state.SkipWithError("bare write failed");
            return;
          }
          bareTime += Clock::now() - start;
        }
      }
    }
    const double exportUs = std::chrono::duration<double, std::micro>(exportTime).count();
    const double bareUs = std::chrono::duration<double, std::micro>(bareTime).count();
    state.counters["export_us"] = exportUs / kInvoices;
    state.counters["bare_us"] = bareUs / kInvoices;
    state.counters["ratio"] = exportUs / bareUs;
  }
}
BENCHMARK(BM_ExportBesideBare)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
