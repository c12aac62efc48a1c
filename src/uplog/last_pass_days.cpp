/*
 * Reads and writes each tax disk's last pass day in the AutoPass table of the upload log's file,
 * opening a new SqliteConnection for each call. Find opens read-only and first asks sqlite_master
 * whether AutoPass exists, so a log where no pass has run reads as kNone rather than as a failure.
 * Remember opens read-write and creates the table before its upsert. Texts go through ToStoredText
 * on the way in and FromStoredText on the way out, and each failure hands its reason to the caller
 * through Fail and Reason.
 */
#include "uplog/last_pass_days.h"

#include <optional>

#include "uplog/sqlite_connection.h"
#include "uplog/stored_text.h"

namespace kelvane {
namespace {

constexpr char kTableExistsSql[] =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'AutoPass'";
constexpr char kFindSql[] = "SELECT LastDay FROM AutoPass WHERE DiskNumber = ?1";
constexpr char kCreateSql[] =
    "CREATE TABLE IF NOT EXISTS AutoPass (DiskNumber TEXT PRIMARY KEY, LastDay TEXT)";
// An upsert: DiskNumber is the primary key, so a disk seen before has its LastDay replaced in
// place and never gets a second row.
constexpr char kRememberSql[] =
    "INSERT INTO AutoPass (DiskNumber, LastDay) VALUES (?1, ?2) "
    "ON CONFLICT (DiskNumber) DO UPDATE SET LastDay = excluded.LastDay";

bool Fail(std::string* errorText, std::string reason) {
  if (errorText != nullptr) *errorText = std::move(reason);
  return false;
}

std::string Reason(const SqliteConnection& db) {
  // A step that ends without a row notes no engine error, so ErrorText can be empty here; a fixed
  // reason stands in for it then.
  return db.ErrorText().empty() ? std::string("the log's text cannot be read") : db.ErrorText();
}

// The first column of the statement's one row; nothing when it cannot be read.
std::optional<std::string> OneText(SqliteStatement& statement) {
  if (statement.Next() != SqliteStatement::Step::kRow) return std::nullopt;
  std::optional<std::string_view> text = statement.Text(0);
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

DayLookup LastPassDays::Find(const std::string& diskNumber, std::string* day,
                             std::string* errorText) const {
  std::optional<std::string> key = ToStoredText(diskNumber);
  // A disk number that is no GBK text cannot have been stored, so it has no day, and the call does
  // not fail.
  if (!key) return DayLookup::kNone;
  SqliteConnection db(log.DatabasePath(), SQLITE_OPEN_READONLY);
  if (!db.IsOpen()) {
    Fail(errorText, db.ErrorText());
    return DayLookup::kFailed;
  }
  SqliteStatement exists(db, kTableExistsSql);
  std::optional<std::string> count = exists.IsReady() ? OneText(exists) : std::nullopt;
  if (!count) {
    Fail(errorText, Reason(db));
    return DayLookup::kFailed;
  }
  // count(*) is read through Text(0), so a missing table comes back as the string "0".
  if (*count == "0") return DayLookup::kNone;
  SqliteStatement find(db, kFindSql);
  if (!find.IsReady() || !find.Bind({*key})) {
    Fail(errorText, Reason(db));
    return DayLookup::kFailed;
  }
  switch (find.Next()) {
    case SqliteStatement::Step::kDone:
      return DayLookup::kNone;
    case SqliteStatement::Step::kFailed:
      Fail(errorText, Reason(db));
      return DayLookup::kFailed;
    case SqliteStatement::Step::kRow:
      break;
  }
  std::optional<std::string_view> text = find.Text(0);
  if (!text) {
    Fail(errorText, Reason(db));
    return DayLookup::kFailed;
  }
  *day = FromStoredText(*text);
  return DayLookup::kFound;
}

bool LastPassDays::Remember(const std::string& diskNumber, const std::string& day,
                            std::string* errorText) const {
  std::optional<std::string> key = ToStoredText(diskNumber);
  std::optional<std::string> value = ToStoredText(day);
  if (!key || !value) return Fail(errorText, "the disk number or the day is no GBK text");
  SqliteConnection db(log.DatabasePath(), SQLITE_OPEN_READWRITE);
  if (!db.IsOpen()) return Fail(errorText, db.ErrorText());
  if (!db.Execute(kCreateSql)) return Fail(errorText, Reason(db));
  SqliteStatement remember(db, kRememberSql);
  if (!remember.IsReady() || !remember.Bind({*key, *value}) ||
      remember.Next() != SqliteStatement::Step::kDone) {
    return Fail(errorText, Reason(db));
  }
  return true;
}

}  // namespace kelvane
