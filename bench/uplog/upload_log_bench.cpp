// The cost of one FindEntry and one RecordExport (open, statement, close) on a log of
// 100,000 rows, beside the same work done with the SQLite C API directly.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// Keys come from i % 100 and i / 100, so the rows are 100 codes times 1,000 numbers, and each pair
// occurs once.
constexpr int kRows = 100000;

// One invoice's code and number, bound as ?1 and ?2 by both the UploadLog benchmarks and the bare
// ones.
struct Key {
  std::string fpdm;
  std::string fphm;
};

// A filled log in a temporary directory, made once and removed at exit.
class FilledLog {
 public:
  // path can be built from dir here because dir is declared first, and members are initialised in
  // declaration order.
  FilledLog() : path(dir.File(kUploadLogFileName)) {
    std::string error;
    if (!CreateUploadLog(path, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A single transaction around all 100,000 inserts commits them once instead of once per row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Uplog VALUES (?1, ?2, '00', '2012-05-03 09:04:07', '01')",
                       -1, &insert, nullptr);
    for (int i = 0; i < kRows; ++i) {
      char code[16], number[16];
      // Example: i = 12345 gives the code "3200121145" and the number "00000123".
      std::snprintf(code, sizeof code, "32001211%02d", i % 100);
      std::snprintf(number, sizeof number, "%08d", i / 100);
      keys.push_back({code, number});
      sqlite3_bind_text(insert, 1, code, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, number, -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      // Resetting lets the one prepared statement be bound and stepped again for the next row.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Visit the keys in an order unrelated to the file's, as invoices of a day would be.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  }

  std::string ProgramDir() const { return dir.Dir(); }

  // This must stay declared before path, because path's initialiser reads it.
  TempDir dir;
  std::string path;
  std::vector<Key> keys;
};

// The static builds the log on first use and shares it among all four benchmarks. Updates made by
// the RecordExport benchmarks therefore stay in the file for whatever runs after them.
FilledLog& Log() {
  static FilledLog log;
  return log;
}

// The statements UploadLog runs, for the bare peers.
constexpr char kFindSql[] =
    "SELECT UpTime, UpSeq, FPState FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid";
constexpr char kUpdateSql[] =
    "UPDATE Uplog SET FPState = ?3, UpTime = ?4, UpSeq = ?5 WHERE rowid = "
    "(SELECT rowid FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid LIMIT 1)";

// The file is opened without a create flag. The busy timeout makes a locked database wait up to
// 5000 ms instead of failing at once.
sqlite3* BareOpen(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// Passing explicit lengths spares SQLite a length scan, and SQLITE_TRANSIENT makes it copy the
// bytes before the call returns.
void BindKey(sqlite3_stmt* statement, const Key& key) {
  sqlite3_bind_text(statement, 1, key.fpdm.data(), static_cast<int>(key.fpdm.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, key.fphm.data(), static_cast<int>(key.fphm.size()),
                    SQLITE_TRANSIENT);
}

// A sequence that differs from every one written before, so that each update really
// changes its row: the engine skips writing a row whose bytes stay the same.
std::string NextSequence() {
  // One counter serves both RecordExport benchmarks, so the sequences keep rising across them:
  // "1", "2", and so on.
  static int sequence = 0;
  return std::to_string(++sequence);
}

void BM_FindEntry(benchmark::State& state) {
  FilledLog& filled = Log();
  UploadLog log(filled.ProgramDir());
  size_t i = 0;
  for (auto _ : state) {
    // The index walks the shuffled keys and wraps to the first one after 100,000 iterations.
    const Key& key = filled.keys[i++ % filled.keys.size()];
    std::string upTime, upSeq;
    // Every row was inserted with FPState '00', so each lookup is expected to return kHeld.
    bool found = log.FindEntry(key.fpdm, key.fphm, "00", upTime, upSeq) == LogLookup::kHeld;
    benchmark::DoNotOptimize(found);
    if (!found) state.SkipWithError("an invoice of the log was not found");
  }
}
BENCHMARK(BM_FindEntry);

void BM_BareFindEntry(benchmark::State& state) {
  FilledLog& filled = Log();
  size_t i = 0;
  for (auto _ : state) {
    const Key& key = filled.keys[i++ % filled.keys.size()];
    std::string upTime, upSeq;
    bool found = false;
    sqlite3* db = BareOpen(filled.path);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kFindSql, sizeof kFindSql - 1, &select, nullptr);
    BindKey(select, key);
    // Matches are read in rowid order. upTime and upSeq keep the last row's values, and found is
    // set if any row has state "00".
    while (sqlite3_step(select) == SQLITE_ROW) {
      upTime = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      upSeq = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      found = found ||
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 2))) == "00";
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_BareFindEntry);

void BM_RecordExport(benchmark::State& state) {
  FilledLog& filled = Log();
  UploadLog log(filled.ProgramDir());
  size_t i = 0;
  for (auto _ : state) {
    const Key& key = filled.keys[i++ % filled.keys.size()];
    log.RecordExport(key.fpdm, key.fphm, "00", NextSequence());
  }
}
BENCHMARK(BM_RecordExport);

void BM_BareRecordExport(benchmark::State& state) {
  FilledLog& filled = Log();
  size_t i = 0;
  for (auto _ : state) {
    const Key& key = filled.keys[i++ % filled.keys.size()];
    sqlite3* db = BareOpen(filled.path);
    // BEGIN IMMEDIATE takes the write lock before the statement runs rather than at its first
    // write.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, kUpdateSql, sizeof kUpdateSql - 1, &update, nullptr);
    BindKey(update, key);
    sqlite3_bind_text(update, 3, "00", 2, SQLITE_STATIC);
    sqlite3_bind_text(update, 4, "2012-05-03 09:04:07", -1, SQLITE_STATIC);
    std::string sequence = NextSequence();
    sqlite3_bind_text(update, 5, sequence.data(), static_cast<int>(sequence.size()),
                      SQLITE_TRANSIENT);
    sqlite3_step(update);
    // The subquery picks at most one rowid, so a key that is in the log changes exactly one row.
    if (sqlite3_changes(db) != 1) state.SkipWithError("an invoice of the log was not updated");
    sqlite3_finalize(update);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
  }
}
BENCHMARK(BM_BareRecordExport);

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
