#include "uplog/access_import.h"

#include <map>
#include <tuple>
#include <utility>

#include "platform/access_database.h"
#include "platform/file_links.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "uplog/create_upload_log.h"
#include "uplog/sqlite_connection.h"
#include "uplog/stored_text.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

constexpr char kTable[] = "Uplog";
const std::vector<std::string> kColumns = {"FPDM", "FPHM", "FPState", "UpTime", "UpSeq"};

constexpr char kFindSql[] =
    "SELECT FPState, UpTime, UpSeq FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid";
constexpr char kUpdateSql[] =
    "UPDATE Uplog SET FPState = ?3, UpTime = ?4, UpSeq = ?5 WHERE FPDM = ?1 AND FPHM = ?2";
constexpr char kInsertSql[] =
    "INSERT INTO Uplog (FPDM, FPHM, FPState, UpTime, UpSeq) VALUES (?1, ?2, ?3, ?4, ?5)";

// The number a sequence text stands for, read as the export reads the previous sequence:
// leading blanks, then digits; anything else counts as 0.
unsigned long long SequenceValue(const std::string& text) {
  constexpr unsigned long long kBound = 1'000'000'000'000'000'000ULL;
  size_t i = text.find_first_not_of(" \t");
  unsigned long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value >= kBound / 10 ? kBound : value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

AccessImportResult Failed(AccessImportError error, std::string reason) {
  AccessImportResult result;
  result.error = error;
  result.errorText = std::move(reason);
  return result;
}

AccessImportError ImportErrorOf(AccessReadError error) {
  switch (error) {
    case AccessReadError::kNone:
      return AccessImportError::kNone;
    case AccessReadError::kNoDriver:
      return AccessImportError::kNoDriver;
    case AccessReadError::kCannotOpen:
      return AccessImportError::kCannotOpen;
    case AccessReadError::kCannotQuery:
      return AccessImportError::kCannotQuery;
    case AccessReadError::kCannotRead:
      break;
  }
  return AccessImportError::kCannotRead;
}

// The rows of the Access log at path, merged; the report counts what was read.
AccessImportResult ReadAccessLog(const std::string& path, std::vector<UplogRow>* merged) {
  if (!IsAccessDatabaseFile(path)) {
    return Failed(AccessImportError::kNotAccess, "not a Microsoft Access database");
  }
  std::vector<UplogRow> rows;
  AccessReadResult read = ReadAccessTable(path, kTable, kColumns, [&rows](auto&& row) {
    rows.push_back({std::move(row[0]), std::move(row[1]), std::move(row[2]), std::move(row[3]),
                    std::move(row[4])});
  });
  if (!read.Succeeded()) return Failed(ImportErrorOf(read.error), std::move(read.errorText));
  AccessImportResult result;
  *merged = MergeRows(std::move(rows), &result.report);
  return result;
}

// The row's five columns as the database stores them; nothing for a text that is no GBK.
std::optional<std::vector<std::string>> Stored(const UplogRow& row) {
  std::vector<std::string> values;
  for (const std::string* text : {&row.fpdm, &row.fphm, &row.fpState, &row.upTime, &row.upSeq}) {
    auto stored = ToStoredText(*text);
    if (!stored) return std::nullopt;
    values.push_back(std::move(*stored));
  }
  return values;
}

bool Run(SqliteStatement& statement, const std::vector<std::string>& values) {
  statement.Reset();
  std::vector<std::string_view> views(values.begin(), values.end());
  return statement.Bind(views) && statement.Next() == SqliteStatement::Step::kDone;
}

// What the log holds for the invoice of `values`, folded into one row by the rule; nothing
// when it holds no row. `failed` tells a read that failed.
std::optional<UplogRow> LoggedRow(SqliteStatement& find, const std::vector<std::string>& values,
                                  bool* failed) {
  find.Reset();
  std::optional<UplogRow> logged;
  if (!find.Bind({values[0], values[1]})) {
    *failed = true;
    return logged;
  }
  for (;;) {
    SqliteStatement::Step step = find.Next();
    if (step == SqliteStatement::Step::kDone) break;
    auto state = find.Text(0);
    auto time = find.Text(1);
    auto sequence = find.Text(2);
    if (step == SqliteStatement::Step::kFailed || !state || !time || !sequence) {
      *failed = true;
      break;
    }
    UplogRow row{{}, {}, FromStoredText(*state), FromStoredText(*time), FromStoredText(*sequence)};
    logged = logged ? Winner(*logged, row) : row;
  }
  find.Reset();
  return logged;
}

// Merges `rows` (one per invoice) into the log at path in one transaction, or with `write`
// false only counts what that would merge. A fresh log holds no row to merge with.
AccessImportResult MergeIntoLog(const std::string& path, const std::vector<UplogRow>& rows,
                                bool fresh, bool write, AccessImportReport* report) {
  SqliteConnection db(path, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
  SqliteStatement find(db, kFindSql);
  SqliteStatement update(db, kUpdateSql);
  SqliteStatement insert(db, kInsertSql);
  auto fail = [&db] { return Failed(AccessImportError::kCannotWrite, db.ErrorText()); };
  if (!find.IsReady() || !update.IsReady() || !insert.IsReady()) return fail();
  // A fresh log is a draft under a name of its own, removed if anything goes wrong: it needs no
  // journal, only its flush at the commit.
  if (fresh && !db.Execute("PRAGMA journal_mode=OFF")) return fail();
  // One transaction for all lookups too, so that the file is locked once, not for each row.
  if (!db.Execute(write ? "BEGIN IMMEDIATE" : "BEGIN")) return fail();
  for (const UplogRow& row : rows) {
    auto values = Stored(row);
    if (!values) {
      ++report->passedOver;
      continue;
    }
    bool failed = false;
    std::optional<UplogRow> logged = fresh ? std::nullopt : LoggedRow(find, *values, &failed);
    if (failed) return fail();
    bool wins = !logged || &Winner(*logged, row) == &row;
    if (logged) ++report->alreadyLogged;
    if (!write || !wins) continue;
    if (!Run(logged ? update : insert, *values)) return fail();
  }
  if (!db.Execute("COMMIT")) return fail();
  return {};
}

// A second name for the Access log at logPath beside it: kKeptAccessLogName, or the first of
// "Uplog.access-2.mdb", ... that is free or holds the same bytes already (a take-over cut
// short). A file system without hard links gets a durable copy.
AccessImportResult KeepOriginal(const std::string& logPath, std::string* keptAs) {
  const PathParts parts = SplitPath(logPath);
  std::string original;
  if (ReadWholeFile(logPath, &original) != ReadResult::kRead) {
    return Failed(AccessImportError::kCannotOpen, "the file cannot be read");
  }
  for (int n = 1; n < 100; ++n) {
    std::string name =
        n == 1 ? std::string(kKeptAccessLogName) : "Uplog.access-" + std::to_string(n) + ".mdb";
    std::string path = logPath.substr(0, logPath.size() - parts.name.size()) + name;
    std::string existing;
    switch (ReadWholeFile(path, &existing)) {
      case ReadResult::kRead:
        if (existing == original) {
          *keptAs = path;
          return {};
        }
        continue;
      case ReadResult::kFailed:
        continue;
      case ReadResult::kMissing:
        break;
    }
    std::string error;
    if (LinkFile(logPath, path, &error) || WriteFileDurably(parts.dir, name, original, &error)) {
      *keptAs = path;
      return {};
    }
    return Failed(AccessImportError::kCannotWrite, error);
  }
  return Failed(AccessImportError::kCannotWrite, "no free name to keep the original under");
}

// TakeOverAccessLog's work, with the exporters' lock held.
AccessImportResult TakeOverLocked(const std::string& logPath) {
  AccessImportResult result;
  // Another process may have finished the job while this one waited for the lock.
  if (!IsAccessDatabaseFile(logPath)) return result;
  result.happened = true;
  const std::string draft = logPath + ".import";
  std::string error;
  // What a take-over that was cut short left behind.
  if (!RemoveFile(draft, &error) || !RemoveFile(draft + "-journal", &error)) {
    return Failed(AccessImportError::kCannotWrite, error);
  }
  std::vector<UplogRow> rows;
  AccessImportResult read = ReadAccessLog(logPath, &rows);
  if (!read.Succeeded()) {
    read.happened = true;
    return read;
  }
  result.report = read.report;
  AccessImportResult step;
  if (!BuildEmptyUploadLog(draft, &error)) {
    step = Failed(AccessImportError::kCannotWrite, error);
  } else {
    step = MergeIntoLog(draft, rows, true, true, &result.report);
    if (step.Succeeded()) step = KeepOriginal(logPath, &result.report.keptAs);
    if (step.Succeeded() && !MoveIntoPlace(draft, logPath, &error)) {
      step = Failed(AccessImportError::kCannotWrite, error);
    }
  }
  if (step.Succeeded()) return result;
  RemoveFile(draft, nullptr);
  RemoveFile(draft + "-journal", nullptr);
  step.happened = true;
  return step;
}

}  // namespace

const UplogRow& Winner(const UplogRow& earlier, const UplogRow& later) {
  auto rank = [](const UplogRow& row) {
    return std::make_tuple(SequenceValue(row.upSeq), std::cref(row.upTime));
  };
  return rank(later) >= rank(earlier) ? later : earlier;
}

std::vector<UplogRow> MergeRows(std::vector<UplogRow> rows, AccessImportReport* report) {
  report->rowsRead += rows.size();
  std::vector<UplogRow> merged;
  std::map<std::pair<std::string, std::string>, size_t> where;
  for (UplogRow& row : rows) {
    if (row.fpdm.empty() || row.fphm.empty()) {
      ++report->passedOver;
      continue;
    }
    auto [found, added] = where.try_emplace({row.fpdm, row.fphm}, merged.size());
    if (added) {
      merged.push_back(std::move(row));
      continue;
    }
    ++report->merged;
    UplogRow& kept = merged[found->second];
    if (&Winner(kept, row) == &row) kept = std::move(row);
  }
  report->invoices += merged.size();
  return merged;
}

AccessImportResult TakeOverAccessLog(const std::string& programDir) {
  const std::string logPath = programDir + kUploadLogFileName;
  if (!IsAccessDatabaseFile(logPath)) return {};
  FileLock lock(logPath + ".lock");
  std::string error;
  if (lock.Lock(&error) != FileLock::Result::kLocked) {
    AccessImportResult failed = Failed(AccessImportError::kCannotWrite, error);
    failed.happened = true;
    return failed;
  }
  return TakeOverLocked(logPath);
}

AccessImportResult ImportAccessLog(const std::string& accessPath, const std::string& programDir,
                                   bool dryRun) {
  std::vector<UplogRow> rows;
  AccessImportResult result = ReadAccessLog(accessPath, &rows);
  result.happened = true;
  if (!result.Succeeded()) return result;
  const std::string logPath = programDir + kUploadLogFileName;
  std::string ignored;
  if (dryRun) {
    // Only a log that is already SQLite's holds rows to merge with.
    if (ReadWholeFile(logPath, &ignored) == ReadResult::kRead && !IsAccessDatabaseFile(logPath)) {
      AccessImportResult counted = MergeIntoLog(logPath, rows, false, false, &result.report);
      if (!counted.Succeeded()) return counted;
    }
    return result;
  }
  FileLock lock(logPath + ".lock");
  std::string error;
  if (lock.Lock(&error) != FileLock::Result::kLocked) {
    return Failed(AccessImportError::kCannotWrite, error);
  }
  AccessImportResult takeOver = TakeOverLocked(logPath);
  if (!takeOver.Succeeded()) return takeOver;
  result.report.keptAs = takeOver.report.keptAs;
  if (ReadWholeFile(logPath, &ignored) == ReadResult::kMissing &&
      !CreateUploadLog(logPath, &error)) {
    return Failed(AccessImportError::kCannotWrite, error);
  }
  AccessImportResult merged = MergeIntoLog(logPath, rows, false, true, &result.report);
  if (!merged.Succeeded()) return merged;
  return result;
}

}  // namespace kelvane
