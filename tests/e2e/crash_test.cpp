// An export process killed at random moments (SIGKILL, TerminateProcess), many times over the
// same program and output directories, in the middle of its groups: whenever it dies, every
// file under a final name is complete, every export the log records has its complete file, and
// no more files than one group stand ahead of the log. A last run then completes everything.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "child_process.h"
#include "crash_invoices.h"
#include "export/export_document.h"
#include "platform/file_system.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

constexpr int kRuns = 80;
// Long enough for a few exports where every flush waits for the disk.
constexpr std::chrono::microseconds kLongestRun{80000};

// Starts the export process, waits until it is set up, lets it export for `runFor` and kills
// it. Tells how the process ended: "killed" when the kill ended it.
std::string RunAndKill(const std::vector<std::string>& arguments,
                       std::chrono::microseconds runFor) {
  ChildProcess child(arguments);
  if (!child.Started()) return "not started";
  child.ReadOutputByte();
  std::this_thread::sleep_for(runFor);
  return child.Kill();
}

// What identifies one version of a file: a new file under the name, or a write in place,
// changes its time or its size.
struct Stamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
  bool operator==(const Stamp&) const = default;
};

// The test invoices' files in the output directory, each checked once per version.
class OutputFiles {
 public:
  explicit OutputFiles(std::string outputDir) : dir(std::move(outputDir)) {
    for (int index = 0; index < kCrashTestInvoices; ++index) {
      // With an empty sequence the name ends in "_.xml"; the sequence goes before ".xml".
      std::string name = ExportFileName(CrashTestInvoice(index, 0), CrashTestDate(), "");
      prefixes.push_back(name.substr(0, name.size() - 4));
    }
  }

  // Checks every file under a final name that is new or changed since the last scan: it
  // must be the whole document of its invoice as some run wrote it.
  void Scan() {
    highest.assign(kCrashTestInvoices, 0);
    // A child killed before its first export has not made the directory yet.
    if (!std::filesystem::exists(FileSystemPath(dir))) return;
    for (const auto& entry : std::filesystem::directory_iterator(FileSystemPath(dir))) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".xml")) continue;  // a temporary file left by a kill
      auto [index, sequence] = Identify(name);
      ASSERT_GE(index, 0) << "a file the export does not write: " << name;
      highest[index] = std::max(highest[index], sequence);
      std::error_code error;
      Stamp stamp{entry.file_size(error), entry.last_write_time(error)};
      ASSERT_FALSE(error) << name << ": " << error.message();
      auto known = checked.find(name);
      if (known != checked.end() && known->second == stamp) continue;
      std::string bytes;
      ASSERT_EQ(ReadWholeFile(entry.path().string(), &bytes), ReadResult::kRead) << name;
      auto run = RunOfDocument(bytes);
      ASSERT_TRUE(run.has_value())
          << "incomplete file " << name << " of " << bytes.size() << " bytes";
      ASSERT_EQ(bytes, BuildExportDocument(CrashTestInvoice(index, *run)))
          << "incomplete or wrong file " << name;
      checked[name] = stamp;
      written[name] = {index, sequence, *run};
    }
  }

  bool IsComplete(const std::string& name) const { return checked.contains(name); }
  // The highest sequence among the invoice's files at the last scan, 0 when it has none.
  int HighestSequence(int index) const { return highest[index]; }

  // Who wrote a final name: the invoice, the sequence and the run.
  struct Writer {
    int index = 0;
    int sequence = 0;
    int run = 0;
  };
  const std::map<std::string, Writer>& Written() const { return written; }

 private:
  // The invoice and the sequence a final name stands for; index -1 when it is none of them.
  std::pair<int, int> Identify(const std::string& name) const {
    for (int index = 0; index < kCrashTestInvoices; ++index) {
      const std::string& prefix = prefixes[index];
      if (!name.starts_with(prefix)) continue;
      std::string sequence = name.substr(prefix.size(), name.size() - prefix.size() - 4);
      if (sequence.size() < 2 || sequence.find_first_not_of("0123456789") != std::string::npos) {
        break;
      }
      return {index, std::stoi(sequence)};
    }
    return {-1, 0};
  }

  std::string dir;
  std::vector<std::string> prefixes;
  std::map<std::string, Stamp> checked;
  std::map<std::string, Writer> written;
  std::vector<int> highest;
};

struct LogRow {
  std::string fpdm, fphm, fpState, upSeq;
};

// Every row of the log. Opened for writing, as a transaction cut short by a kill is rolled
// back by the next connection that opens the file.
std::vector<LogRow> ReadLog(const std::string& path) {
  std::vector<LogRow> rows;
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT FPDM, FPHM, FPState, UpSeq FROM Uplog", -1, &select,
                         nullptr) == SQLITE_OK) {
    auto text = [&](int column) {
      const unsigned char* value = sqlite3_column_text(select, column);
      return std::string(value ? reinterpret_cast<const char*>(value) : "");
    };
    while (sqlite3_step(select) == SQLITE_ROW) rows.push_back({text(0), text(1), text(2), text(3)});
  }
  EXPECT_EQ(sqlite3_errcode(db), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(select);
  sqlite3_close_v2(db);
  return rows;
}

// Every logged export has its complete file, each invoice has one row, no file is more than
// one export ahead of the log (the one whose record a kill may have prevented), and the
// folder holds no more files without their rows than one group: what earlier runs left is
// recorded by the next.
void CheckLog(const std::string& logPath, const OutputFiles& files) {
  std::vector<int> logged(kCrashTestInvoices, 0);
  std::vector<int> rows(kCrashTestInvoices, 0);
  for (const LogRow& row : ReadLog(logPath)) {
    int index = 0;
    while (index < kCrashTestInvoices && CrashTestInvoice(index, 0).fphm != row.fphm) ++index;
    ASSERT_LT(index, kCrashTestInvoices) << "a row for an invoice never exported: " << row.fphm;
    const InvoiceRecord record = CrashTestInvoice(index, 0);
    EXPECT_EQ(row.fpdm, record.fpdm);
    EXPECT_EQ(row.fpState, record.fpstate);
    const std::string name = ExportFileName(record, CrashTestDate(), row.upSeq);
    EXPECT_TRUE(files.IsComplete(name)) << "logged without its complete file: " << name;
    ++rows[index];
    logged[index] = std::stoi(row.upSeq);
  }
  for (int index = 0; index < kCrashTestInvoices; ++index) {
    EXPECT_LE(rows[index], 1) << "invoice " << index;
    EXPECT_LE(files.HighestSequence(index), logged[index] + 1) << "invoice " << index;
  }
  size_t ahead = 0;
  for (const auto& [name, writer] : files.Written()) {
    if (writer.sequence > logged[writer.index]) ++ahead;
  }
  EXPECT_LE(ahead, kExportGroupSize) << "files in the folder without their log rows";
}

// The temporary files in `dir`.
std::vector<std::string> TemporaryFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FileSystemPath(dir))) {
    unsigned long process = 0;
    const std::string name = entry.path().filename().string();
    if (IsTemporaryFileName(name, &process)) names.push_back(name);
  }
  return names;
}

TEST(ExportCrash, AKilledExportLeavesCompleteFilesAndLogsOnlyThose) {
  TempDir program;
  const std::string outputDir = program.File("OutPutFile");
  std::string error;
  ASSERT_TRUE(CreateUploadLog(program.File(kUploadLogFileName), &error)) << error;
  OutputFiles files(outputDir);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> runFor(0, kLongestRun.count());
  for (int run = 0; run < kRuns; ++run) {
    const std::chrono::microseconds delay(runFor(random));
    SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(delay.count()) +
                 " us");
    ASSERT_EQ(RunAndKill({EXPORT_CHILD_PATH, program.Dir(), outputDir, std::to_string(run)}, delay),
              "killed");
    ASSERT_NO_FATAL_FAILURE(files.Scan());
    ASSERT_NO_FATAL_FAILURE(CheckLog(program.File(kUploadLogFileName), files));
    if (HasFailure()) return;
  }
  // The next run removes what the kills left half done and exports every invoice that the
  // log does not hold, so that each has its row and its complete file.
  ASSERT_EQ(
      RunProcess({EXPORT_CHILD_PATH, program.Dir(), outputDir, std::to_string(kRuns), "complete"})
          .exitStatus,
      0);
  ASSERT_NO_FATAL_FAILURE(files.Scan());
  ASSERT_NO_FATAL_FAILURE(CheckLog(program.File(kUploadLogFileName), files));
  EXPECT_EQ(ReadLog(program.File(kUploadLogFileName)).size(),
            static_cast<size_t>(kCrashTestInvoices));
  EXPECT_EQ(TemporaryFiles(outputDir), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvane
