#include "uplog/sqlite_connection.h"

namespace kelvane {

SqliteConnection::SqliteConnection(const std::string& path, int openFlags) {
  int rc = sqlite3_open_v2(path.c_str(), &db, openFlags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return;
  }
  // The engine hands out a handle even when the open fails; it still has to be closed.
  errorText = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  db = nullptr;
}

SqliteConnection::~SqliteConnection() {
  // An open transaction is rolled back by the close.
  if (db) sqlite3_close_v2(db);
}

bool SqliteConnection::Execute(const char* sql) {
  if (!db) return false;
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  NoteError();
  return false;
}

int SqliteConnection::Changes() const { return db ? sqlite3_changes(db) : 0; }

void SqliteConnection::NoteError() { errorText = sqlite3_errmsg(db); }

SqliteStatement::SqliteStatement(SqliteConnection& database, std::string_view sql)
    : connection(database) {
  if (!connection.IsOpen()) return;
  if (sqlite3_prepare_v2(connection.db, sql.data(), static_cast<int>(sql.size()), &statement,
                         nullptr) != SQLITE_OK) {
    connection.NoteError();
    sqlite3_finalize(statement);
    statement = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement); }

bool SqliteStatement::Bind(const std::vector<std::string_view>& utf8) {
  int index = 0;
  for (std::string_view text : utf8) {
    if (sqlite3_bind_text(statement, ++index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
      connection.NoteError();
      return false;
    }
  }
  return true;
}

SqliteStatement::Step SqliteStatement::Next() {
  switch (sqlite3_step(statement)) {
    case SQLITE_ROW:
      return Step::kRow;
    case SQLITE_DONE:
      return Step::kDone;
    default:
      connection.NoteError();
      return Step::kFailed;
  }
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

std::optional<std::string_view> SqliteStatement::Text(int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (!text) {
    // A null pointer stands for NULL and for an empty blob, unless the conversion ran out
    // of memory.
    if (sqlite3_errcode(connection.db) != SQLITE_NOMEM) return std::string_view();
    connection.NoteError();
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(text),
                          static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace kelvane
