// The manual query of 10,000 invoices and the terminal's log listing of 100,000 rows, each
// goal measured as a ratio within one run:
//  - the query (device text decoded, each invoice's export state looked up, the rows filled)
//    against the same query with a connection opened and closed for every lookup, the path it
//    replaced: at least twice as fast;
//  - the peak memory of `kelvane-cli query` over those invoices: at most 35 MB;
//  - `kelvane-cli log` over 100,000 rows against the sqlite3 shell printing the same rows:
//    at most 1.5 times its time.
// Directories lie under $KELVANE_BENCH_DIR (default: the temporary directory).

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/workstation.h"
#include "demo_disk.h"
#include "e2e_bench_support.h"
#include "fake_ports.h"
#include "taxdisk/device_text.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

extern char** environ;

namespace kelvane {
namespace {

constexpr int kQueryInvoices = 10000;
constexpr int kLogRows = 100000;
constexpr char kFirstDay[] = "20240101";
constexpr char kLastDay[] = "20240315";
constexpr char kDiskNumber[] = "661551234567";
constexpr char kPassword[] = "47104710";

// A program directory as the build makes it, with the stand-in device library, the terminal
// front end, a demo disk of `invoices` invoices, the disk's password stored and an empty log.
class Program {
 public:
  explicit Program(int invoices) : dir(BenchRoot()), disk(BenchRoot()) {
    std::filesystem::copy_file(SKP_LIBRARY_PATH, dir.File("libskp.so"));
    std::filesystem::copy_file(KELVANE_CLI_PATH, dir.File("kelvane-cli"));
    std::filesystem::permissions(dir.File("kelvane-cli"), std::filesystem::perms::owner_all);
    dir.Write("set.ini", std::string("[set]\nupmode=0\n") + kDiskNumber + "=" + kPassword + "\n");
    skpsim::DemoOptions options;
    options.count = invoices;
    options.days = 60;
    options.today = kLastDay;
    disk.Write("disk.ini", skpsim::DemoDiskIni(options));
    disk.Write("invoices.tsv", skpsim::DemoInvoices(options));
    setenv("SKP_DISK_DIR", disk.Path().c_str(), 1);
    std::string error;
    if (!CreateUploadLog(LogPath(), &error)) std::fprintf(stderr, "%s\n", error.c_str());
  }
  ~Program() { unsetenv("SKP_DISK_DIR"); }

  std::string Dir() const { return dir.Dir(); }
  std::string LogPath() const { return dir.File(kUploadLogFileName); }
  std::string Cli() const { return dir.File("kelvane-cli"); }

 private:
  TempDir dir;
  TempDir disk;
};

// Records every other invoice of the disk's text in the log, as a dealer's log holds them.
void FillLogHalf(const Program& program) {
  TaxDiskLibrary library;
  std::string text;
  if (library.Bind(program.Dir()) != BindResult::kBound) return;
  library.QueryJdcFP(kDiskNumber, kPassword, nullptr, nullptr, nullptr, kFirstDay, kLastDay, &text);
  InvoiceTextReader reader(text);
  InvoiceRecord record;
  std::vector<ExportRecord> rows;
  for (int i = 0; reader.Next(&record); ++i) {
    if (i % 2 == 0) rows.push_back({record.fpdm, record.fphm, record.fpstate, "01"});
  }
  UploadLog log(program.Dir());
  LogSession(log).RecordExports(rows);
}

// The query as it ran before: the same steps, with every lookup on a connection of its own.
int PerRowQuery(TaxDiskLibrary& library, const UploadLog& log, InvoiceListView& view) {
  std::string text;
  if (library.AuthPassword(kDiskNumber, kPassword, &text) != TaxDiskLibrary::kPasswordAccepted ||
      library.QueryJdcFP(kDiskNumber, kPassword, nullptr, nullptr, nullptr, kFirstDay, kLastDay,
                         &text) != 0) {
    return -1;
  }
  InvoiceList invoices;
  std::vector<InvoiceListView::Row> rows;
  InvoiceTextReader reader(text);
  InvoiceRecord record;
  while (reader.Next(&record)) {
    if (record.fpstate == "02") continue;  // blank voided forms are no invoices
    invoices.push_back(std::move(record));
    const InvoiceRecord& added = invoices.back();
    std::string upTime, upSeq;
    const bool held =
        log.FindEntry(added.fpdm, added.fphm, added.fpstate, upTime, upSeq) == LogLookup::kHeld;
    rows.push_back({std::to_string(invoices.size()), StateWord(added.fpstate), added.fpdm,
                    added.fphm, held ? ExportedText() : NotExportedText(), held ? upTime : "",
                    held ? upSeq : ""});
  }
  view.ShowRows(static_cast<int>(rows.size()),
                [&rows](int row) { return rows[static_cast<size_t>(row)]; });
  return static_cast<int>(invoices.size());
}

void BM_QueryOneConnectionBesidePerRowOpen(benchmark::State& state) {
  Program program(kQueryInvoices);
  FillLogHalf(program);
  RecordingListView rows;
  RecordingMessages messages;
  ScriptedPrompt prompt;  // with nothing to type: cancels, as the password is stored
  QueuedUiThread uiThread;
  Workstation workstation(program.Dir(), rows, messages, prompt, uiThread);
  TaxDiskLibrary library;
  UploadLog log(program.Dir());
  if (!workstation.BindLibrary().Succeeded() || library.Bind(program.Dir()) != BindResult::kBound) {
    state.SkipWithError("the stand-in could not be bound");
    return;
  }
  constexpr int kRounds = 5;
  std::vector<double> ours, perRow;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = SteadyClock::now();
      Outcome outcome = workstation.InvoiceQuery(InvoiceSelection::ByDate(kFirstDay, kLastDay));
      ours.push_back(Milliseconds(SteadyClock::now() - start));
      start = SteadyClock::now();
      const int listed = PerRowQuery(library, log, rows);
      perRow.push_back(Milliseconds(SteadyClock::now() - start));
      // Blank voided forms are no invoices, so a few of the disk's are not listed.
      if (!outcome.Succeeded() || outcome.listed == 0 || listed != outcome.listed) {
        state.SkipWithError("the query failed");
        return;
      }
    }
  }
  state.counters["one_connection_ms"] = Median(ours);
  state.counters["per_row_open_ms"] = Median(perRow);
  state.counters["speedup"] = Median(perRow) / Median(ours);
}
BENCHMARK(BM_QueryOneConnectionBesidePerRowOpen)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

struct Finished {
  bool ok = false;
  double ms = 0;
};

// Runs `argv` with its standard output thrown away; whether it succeeded, and its time.
Finished RunQuietly(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = SteadyClock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return {};
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, Milliseconds(SteadyClock::now() - start)};
}

// The peak is read by /usr/bin/time, a small process between: a child's own peak counts the
// memory of the process it was forked from, here this benchmark's.
void BM_QueryPeakMemory(benchmark::State& state) {
  Program program(kQueryInvoices);
  FillLogHalf(program);
  const std::string peakFile = program.Dir() + "peak.txt";
  for (auto _ : state) {
    Finished run = RunQuietly({"/usr/bin/time", "-f", "%M", "-o", peakFile, program.Cli(), "query",
                               "--from", kFirstDay, "--to", kLastDay});
    long peakKb = 0;
    if (!run.ok || std::sscanf(ReadFile(peakFile).c_str(), "%ld", &peakKb) != 1) {
      state.SkipWithError("kelvane-cli query failed, or /usr/bin/time is missing");
      return;
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
  }
}
BENCHMARK(BM_QueryPeakMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A log of kLogRows rows, a few without a time, as the viewer lists them.
void FillLog(const Program& program) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(program.LogPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Uplog VALUES (?1, ?2, ?3, ?4, '01')", -1, &insert, nullptr);
  for (int i = 0; i < kLogRows; ++i) {
    char code[16], number[16], state[4], time[24];
    std::snprintf(code, sizeof code, "32001211%02d", i % 100);
    std::snprintf(number, sizeof number, "%08d", i / 100);
    std::snprintf(state, sizeof state, "0%d", i % 5);
    std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28,
                  i % 24, i % 60, (i / 60) % 60);
    sqlite3_bind_text(insert, 1, code, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, number, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, state, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, i % 1000 == 0 ? "" : time, -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_LogListingBesideSqliteShell(benchmark::State& state) {
  Program program(1);
  FillLog(program);
  constexpr int kRounds = 5;
  std::vector<double> ours, shell;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      Finished cli = RunQuietly({program.Cli(), "log"});
      Finished sqlite =
          RunQuietly({"sqlite3", "-separator", "\t", program.LogPath(),
                      "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog ORDER BY UpTime DESC"});
      if (!cli.ok || !sqlite.ok) {
        state.SkipWithError("kelvane-cli log or the sqlite3 shell failed");
        return;
      }
      ours.push_back(cli.ms);
      shell.push_back(sqlite.ms);
    }
  }
  state.counters["cli_log_ms"] = Median(ours);
  state.counters["sqlite3_ms"] = Median(shell);
  state.counters["over_sqlite3"] = Median(ours) / Median(shell);
}
BENCHMARK(BM_LogListingBesideSqliteShell)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
