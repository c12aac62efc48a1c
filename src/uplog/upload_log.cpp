#include "uplog/upload_log.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "uplog/sqlite_connection.h"
#include "uplog/stored_text.h"

namespace kelvane {
namespace {

// The log never creates the file: a missing file is a failure like any other.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE;

// Values travel as bound parameters, never inside the statement text, so that a quote or a
// semicolon in a code, number or filter is matched literally instead of changing the
// statement. Rows of one pair come in the order they were added.
constexpr char kFindSql[] =
    "SELECT UpTime, UpSeq, FPState FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid";
constexpr char kUpdateSql[] =
    "UPDATE Uplog SET FPState = ?3, UpTime = ?4, UpSeq = ?5 WHERE rowid = "
    "(SELECT rowid FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid LIMIT 1)";
constexpr char kInsertSql[] =
    "INSERT INTO Uplog (FPDM, FPHM, FPState, UpTime, UpSeq) VALUES (?1, ?2, ?3, ?4, ?5)";

// Indexed by (code filter given) * 2 + (number filter given).
constexpr std::array<const char*, 4> kListSql = {
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog ORDER BY UpTime DESC",
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog WHERE FPHM = ?1 ORDER BY UpTime DESC",
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog WHERE FPDM = ?1 ORDER BY UpTime DESC",
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 "
    "ORDER BY UpTime DESC",
};

std::string UpTimeText(const LocalTime& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// The first N columns of the current row in GBK; nothing when one of them cannot be read.
template <size_t N>
std::optional<std::array<std::string, N>> ReadRow(SqliteStatement& statement) {
  std::array<std::string, N> row;
  for (size_t i = 0; i < N; ++i) {
    auto text = statement.Text(static_cast<int>(i));
    if (!text) return std::nullopt;
    row[i] = FromStoredText(*text);
  }
  return row;
}

}  // namespace

UploadLog::UploadLog(const std::string& programDir, Clock now)
    : databasePath(programDir + kUploadLogFileName), clock(std::move(now)) {}

bool UploadLog::FindEntry(const std::string& fpdm, const std::string& fphm,
                          const std::string& fpState, std::string& upTime,
                          std::string& upSeq) const {
  auto code = ToStoredText(fpdm);
  auto number = ToStoredText(fphm);
  if (!code || !number) return false;
  SqliteConnection db(databasePath, kOpenFlags);
  SqliteStatement select(db, kFindSql);
  if (!select.IsReady() || !select.Bind({*code, *number})) return false;
  bool found = false;
  while (select.Next() == SqliteStatement::Step::kRow) {
    auto row = ReadRow<3>(select);
    if (!row) break;
    auto& [time, sequence, state] = *row;
    upTime = std::move(time);
    upSeq = std::move(sequence);
    if (state == fpState) found = true;
  }
  return found;
}

void UploadLog::RecordExport(const std::string& fpdm, const std::string& fphm,
                             const std::string& fpState, const std::string& upSeq) const {
  std::string upTime = UpTimeText(clock());
  auto code = ToStoredText(fpdm);
  auto number = ToStoredText(fphm);
  auto state = ToStoredText(fpState);
  auto sequence = ToStoredText(upSeq);
  if (!code || !number || !state || !sequence) return;
  const std::vector<std::string_view> values = {*code, *number, *state, upTime, *sequence};
  SqliteConnection db(databasePath, kOpenFlags);
  // The write lock comes before the lookup, so that two exports of one invoice at the same
  // moment cannot both find no row and each add one. Leaving early rolls back on close.
  if (!db.Execute("BEGIN IMMEDIATE")) return;
  SqliteStatement update(db, kUpdateSql);
  if (!update.IsReady() || !update.Bind(values) || update.Next() != SqliteStatement::Step::kDone) {
    return;
  }
  if (db.Changes() == 0) {
    SqliteStatement insert(db, kInsertSql);
    if (!insert.IsReady() || !insert.Bind(values) ||
        insert.Next() != SqliteStatement::Step::kDone) {
      return;
    }
  }
  db.Execute("COMMIT");
}

bool UploadLog::ListEntries(const std::string& codeFilter, const std::string& numberFilter,
                            const std::function<void(const LogEntry&)>& consumer) const {
  auto code = ToStoredText(codeFilter);
  auto number = ToStoredText(numberFilter);
  if (!code || !number) return false;
  // A filter is left out only when it has no characters at all: a blank is a value.
  bool byCode = !codeFilter.empty();
  bool byNumber = !numberFilter.empty();
  std::vector<std::string_view> filters;
  if (byCode) filters.push_back(*code);
  if (byNumber) filters.push_back(*number);
  SqliteConnection db(databasePath, kOpenFlags);
  SqliteStatement select(db, kListSql[byCode * 2 + byNumber]);
  if (!select.IsReady() || !select.Bind(filters)) return false;
  for (;;) {
    switch (select.Next()) {
      case SqliteStatement::Step::kDone:
        return true;
      case SqliteStatement::Step::kFailed:
        return false;
      case SqliteStatement::Step::kRow:
        break;
    }
    auto row = ReadRow<4>(select);
    if (!row) return false;
    auto& [fpState, fpdm, fphm, upTime] = *row;
    consumer(LogEntry{std::move(fpState), std::move(fpdm), std::move(fphm), std::move(upTime)});
  }
}

}  // namespace kelvane
