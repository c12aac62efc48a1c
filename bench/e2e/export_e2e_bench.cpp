// Exporting 2,000 invoices end to end (decoding the stand-in device's query text, building
// each document, writing it durably, recording it in the upload log), each goal measured as a
// ratio within one run:
//  - on a disk, the grouped export against the one-invoice-at-a-time path it replaced (every
//    file with its own directory flush, every row with its own connection and commit), and
//    against the bare floor of the same durable steps written with plain system calls: the
//    same file flushes, one directory flush and one commit per group. The three are timed
//    group by group in turn, so that all see the disk in the same mood.
//  - on a tmpfs (/dev/shm), where flushing is nearly free and the program's own work shows,
//    against a Python + lxml peer (export_peer.py beside this file) doing the same steps on
//    one connection.
// The disk directories lie under $KELVANE_BENCH_DIR (default: the temporary directory, which
// must be on a disk for the first goal to mean anything).

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_disk.h"
#include "e2e_bench_support.h"
#include "environment.h"
#include "export/export_batch.h"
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
constexpr char kTmpfs[] = "/dev/shm";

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
  explicit Workspace(const std::filesystem::path& root = BenchRoot()) : dir(root) {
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

// Temporary file, flush, rename over the final name: a file's own durable steps.
bool BareWrite(const std::string& dir, const Output& output) {
  const std::string finalPath = dir + "/" + output.fileName;
  const std::string tempPath = dir + "/." + output.fileName + ".tmp";
  int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, output.bytes.data(), output.bytes.size()) ==
                static_cast<ssize_t>(output.bytes.size()) &&
            ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok && ::rename(tempPath.c_str(), finalPath.c_str()) == 0;
}

bool BareFlushDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

// The log's statements, run with nothing around them.
constexpr char kUpdateSql[] =
    "UPDATE Uplog SET FPState = ?3, UpTime = ?4, UpSeq = ?5 WHERE rowid = "
    "(SELECT rowid FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid LIMIT 1)";
constexpr char kInsertSql[] =
    "INSERT INTO Uplog (FPDM, FPHM, FPState, UpTime, UpSeq) VALUES (?1, ?2, ?3, ?4, ?5)";

bool BareStep(sqlite3_stmt* statement, const Output& output) {
  sqlite3_reset(statement);
  int index = 0;
  for (const std::string* value :
       {&output.fpdm, &output.fphm, &output.fpstate, &output.upTime, &output.upSeq}) {
    sqlite3_bind_text(statement, ++index, value->data(), static_cast<int>(value->size()),
                      SQLITE_STATIC);
  }
  return sqlite3_step(statement) == SQLITE_DONE;
}

// The floor of a grouped export: one connection with its statements prepared once, and per
// group the files' own steps, one directory flush and one transaction of upserts.
class BareExport {
 public:
  explicit BareExport(const Workspace& workspace) : dir(workspace.OutputDir()) {
    sqlite3_open_v2(workspace.LogPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, SqliteConnection::kBusyTimeoutMs);
    sqlite3_prepare_v2(db, kUpdateSql, -1, &update, nullptr);
    sqlite3_prepare_v2(db, kInsertSql, -1, &insert, nullptr);
  }
  ~BareExport() {
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
  }

  bool Group(std::span<const Output> outputs) {
    for (const Output& output : outputs) {
      if (!BareWrite(dir, output)) return false;
    }
    if (!BareFlushDirectory(dir)) return false;
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Output& output : outputs) {
      ok = ok && BareStep(update, output) && (sqlite3_changes(db) == 1 || BareStep(insert, output));
    }
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }

 private:
  std::string dir;
  sqlite3* db = nullptr;
  sqlite3_stmt* update = nullptr;
  sqlite3_stmt* insert = nullptr;
};

const std::string& QueryText() {
  static const std::string text = AskStandIn();
  return text;
}

std::vector<InvoiceRecord> Records(const std::string& queryText) {
  std::vector<InvoiceRecord> records;
  InvoiceTextReader reader(queryText);
  records.reserve(reader.InvoicesLeft());
  InvoiceRecord record;
  while (reader.Next(&record)) records.push_back(std::move(record));
  return records;
}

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

// On a disk: the grouped export (goal: at least 5 times as fast as one at a time, at most 1.3
// times the floor), and how much faster than one at a time the floor itself is.
void BM_ExportOnDisk(benchmark::State& state) {
  const std::vector<InvoiceRecord> records = Records(QueryText());
  const std::vector<Output> outputs = Outputs(QueryText());
  if (records.size() != kInvoices) {
    state.SkipWithError("the stand-in gave no invoices");
    return;
  }
  for (auto _ : state) {
    Workspace grouped, single, bare;
    UploadLog groupedLog(grouped.ProgramDir());
    UploadLog singleLog(single.ProgramDir());
    InvoiceExporter groupedExporter(RealFileSystem(), grouped.OutputDir());
    InvoiceExporter singleExporter(RealFileSystem(), single.OutputDir());
    LogSession groupedSession(groupedLog);
    BareExport floor(bare);
    std::array<SteadyClock::duration, 3> spent{};
    for (size_t first = 0; first < records.size(); first += kExportGroupSize) {
      const size_t count = std::min(kExportGroupSize, records.size() - first);
      std::vector<ExportItem> items;
      for (size_t i = first; i < first + count; ++i) items.push_back({&records[i], "0"});
      // Who goes first turns with each group, so that none always follows another's flushes.
      for (size_t turn = 0; turn < 3; ++turn) {
        const size_t which = (turn + first / kExportGroupSize) % 3;
        const auto start = SteadyClock::now();
        bool ok = true;
        if (which == 0) {
          for (const ItemResult& result :
               groupedExporter.ExportGroup(items, groupedSession).items) {
            ok = ok && result.result == ExportResult::kExported;
          }
        } else if (which == 1) {
          // The path this replaced: a group of one, on a connection of its own.
          for (const ExportItem& item : items) {
            LogSession session(singleLog);
            ok = ok && singleExporter.ExportGroup({&item, 1}, session).items.front().result ==
                           ExportResult::kExported;
          }
        } else {
          ok = floor.Group(std::span<const Output>(outputs).subspan(first, count));
        }
        spent[which] += SteadyClock::now() - start;
        if (!ok) {
          state.SkipWithError("an export failed");
          return;
        }
      }
    }
    state.counters["grouped_ms"] = Milliseconds(spent[0]);
    state.counters["one_at_a_time_ms"] = Milliseconds(spent[1]);
    state.counters["floor_ms"] = Milliseconds(spent[2]);
    state.counters["speedup"] = Milliseconds(spent[1]) / Milliseconds(spent[0]);
    state.counters["over_floor"] = Milliseconds(spent[0]) / Milliseconds(spent[2]);
    // What this disk allows at all: no grouped export can be faster than the floor, so where
    // fsync is cheap beside the rest this bounds `speedup` below the goal's 5.
    state.counters["floor_speedup"] = Milliseconds(spent[1]) / Milliseconds(spent[2]);
  }
}
BENCHMARK(BM_ExportOnDisk)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The peer's time for the same export in `workspace`, in milliseconds; negative when it
// could not run.
double PythonPeerMs(const Workspace& workspace, const std::string& textFile) {
  // The system's Python, where python3-lxml puts lxml, whatever python3 the PATH finds first.
  const std::string command = "/usr/bin/python3 " EXPORT_PEER_PATH " " + textFile + " " +
                              workspace.LogPath() + " " + workspace.OutputDir();
  FILE* peer = ::popen(command.c_str(), "r");
  if (peer == nullptr) return -1;
  double seconds = -1;
  if (std::fscanf(peer, "%lf", &seconds) != 1) seconds = -1;
  return ::pclose(peer) == 0 && seconds >= 0 ? seconds * 1000 : -1;
}

// On a tmpfs: the program's export from the device's text, as the manual export runs it,
// against the Python + lxml peer (goal: at most 1.3 times the peer's time). Medians of
// rounds in turn.
void BM_ExportOnTmpfsBesidePythonPeer(benchmark::State& state) {
  const std::string& queryText = QueryText();
  if (queryText.empty() || !std::filesystem::is_directory(kTmpfs)) {
    state.SkipWithError("no invoices, or no tmpfs at /dev/shm");
    return;
  }
  TempDir texts(kTmpfs);
  const std::string textFile = texts.File("query.txt");
  texts.Write("query.txt", queryText);
  constexpr int kRounds = 5;
  std::vector<double> ours, peers;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      Workspace program(kTmpfs), peer(kTmpfs);
      const auto start = SteadyClock::now();
      const std::vector<InvoiceRecord> records = Records(queryText);
      UploadLog log(program.ProgramDir());
      InvoiceExporter exporter(RealFileSystem(), program.OutputDir());
      LogSession session(log);
      ExportBatch batch(exporter, session);
      for (const InvoiceRecord& record : records) batch.Add({&record, "0"});
      batch.Flush();
      ours.push_back(Milliseconds(SteadyClock::now() - start));
      if (batch.Tally().exported != kInvoices) {
        state.SkipWithError("an export failed");
        return;
      }
      const double peerMs = PythonPeerMs(peer, textFile);
      if (peerMs < 0) {
        state.SkipWithError("the Python peer did not run (is python3-lxml installed?)");
        return;
      }
      peers.push_back(peerMs);
    }
    state.counters["ours_ms"] = Median(ours);
    state.counters["python_ms"] = Median(peers);
    state.counters["over_python"] = Median(ours) / Median(peers);
  }
}
BENCHMARK(BM_ExportOnTmpfsBesidePythonPeer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
