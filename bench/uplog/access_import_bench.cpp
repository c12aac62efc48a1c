// The take-over of an Access upload log of 30,000 rows, measured within one run beside the peer
// pipeline `mdb-export FILE Uplog | sqlite3 NEW '.import --csv /dev/stdin Uplog'` (mdbtools and
// the sqlite3 shell, which copy the rows and nothing more). Goal: at most 1.5 times the
// pipeline's time, and linear in the rows (the time per row of 30,000 rows against 10,000).
//
// No program at hand writes Access files, so the log is grown from the Jet 4 test fixture: its
// table's one data page is followed by pages of rows built like its first row, each with a
// number of its own, and the table's page map marks them. mdbtools reads it as Access would.
// Directories lie under $KELVANE_BENCH_DIR (default: the temporary directory).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../e2e/e2e_bench_support.h"
#include "temp_dir.h"
#include "uplog/access_import.h"
#include "uplog/upload_log.h"

extern char** environ;

namespace kelvane {
namespace {

// Where the fixture keeps its table: the table's definition, its one data page, the page of its
// page map's bits.
constexpr size_t kPage = 4096;
constexpr size_t kTableDefinition = 24;
constexpr size_t kDataPage = 26;
constexpr size_t kMapPage = 27;

void Put16(std::string& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// The fixture with `rows` more rows of distinct invoice numbers (empty when it cannot be read).
std::string AccessLogOf(int rows) {
  std::string file = ReadFile(ACCESS_FIXTURE);
  if (file.size() != 28 * kPage) return {};
  // The first row fills the page's end: offset table entry 0 says where it begins.
  const size_t dataStart = kDataPage * kPage;
  const size_t firstRow = static_cast<unsigned char>(file[dataStart + 14]) |
                          static_cast<unsigned char>(file[dataStart + 15]) << 8;
  const std::string row = file.substr(dataStart + firstRow, kPage - firstRow);
  const size_t number = row.find("00123456");
  const int perPage = static_cast<int>((kPage - 14) / (row.size() + 2));
  for (int done = 0; done < rows;) {
    const size_t pageNumber = file.size() / kPage;
    std::string page(kPage, '\0');
    const int count = std::min(perPage, rows - done);
    page[0] = page[1] = 1;
    Put16(page, 2, static_cast<unsigned>(kPage - 14 - count * (row.size() + 2)));
    Put16(page, 4, kTableDefinition);
    Put16(page, 12, static_cast<unsigned>(count));
    size_t end = kPage;
    for (int i = 0; i < count; ++i, ++done) {
      std::string made = row;
      char digits[16];
      std::snprintf(digits, sizeof digits, "%08d", done);
      made.replace(number, 8, digits, 8);
      end -= made.size();
      page.replace(end, made.size(), made);
      Put16(page, 14 + 2 * static_cast<size_t>(i), static_cast<unsigned>(end));
    }
    file[kMapPage * kPage + 4 + pageNumber / 8] |= static_cast<char>(1 << (pageNumber % 8));
    file += page;
  }
  const uint32_t total = static_cast<uint32_t>(rows + 6);
  std::memcpy(&file[kTableDefinition * kPage + 16], &total, sizeof total);
  return file;
}

// Runs a shell command line; its time, or a negative one when it failed.
double RunShell(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  const auto start = SteadyClock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return -1;
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return Milliseconds(SteadyClock::now() - start);
}

// Times of the take-over of a log of `rows` rows and of the pipeline over the same file, over
// `rounds` rounds.
struct Timings {
  std::vector<double> ours;
  std::vector<double> peer;
  bool failed = false;
};

Timings Measure(int rows, int rounds) {
  Timings timings;
  const std::string access = AccessLogOf(rows);
  TempDir scratch(BenchRoot());
  if (access.empty() || !scratch.Write("source.mdb", access)) {
    timings.failed = true;
    return timings;
  }
  for (int round = 0; round < rounds && !timings.failed; ++round) {
    TempDir program(BenchRoot());
    program.Write(kUploadLogFileName, access);
    auto start = SteadyClock::now();
    AccessImportResult result = TakeOverAccessLog(program.Dir());
    timings.ours.push_back(Milliseconds(SteadyClock::now() - start));
    const std::string peerLog = scratch.File("peer-" + std::to_string(round) + ".db");
    const double peer =
        RunShell("mdb-export '" + scratch.File("source.mdb") + "' Uplog | sqlite3 '" + peerLog +
                 "' '.import --csv /dev/stdin Uplog'");
    timings.peer.push_back(peer);
    timings.failed =
        !result.Succeeded() || result.report.invoices < static_cast<size_t>(rows) || peer < 0;
  }
  return timings;
}

void BM_TakeOverBesideMdbExportPipeline(benchmark::State& state) {
  constexpr int kRows = 30000;
  constexpr int kSmallRows = 10000;
  constexpr int kRounds = 5;
  for (auto _ : state) {
    Timings large = Measure(kRows, kRounds);
    Timings small = Measure(kSmallRows, kRounds);
    if (large.failed || small.failed) {
      state.SkipWithError("the take-over or the pipeline (mdbtools, sqlite3) failed");
      return;
    }
    state.counters["ours_ms"] = Median(large.ours);
    state.counters["pipeline_ms"] = Median(large.peer);
    state.counters["ratio"] = Median(large.ours) / Median(large.peer);
    // 1 for a time that grows with the rows alone.
    state.counters["per_row_30k_over_10k"] =
        (Median(large.ours) / kRows) / (Median(small.ours) / kSmallRows);
  }
}
BENCHMARK(BM_TakeOverBesideMdbExportPipeline)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
