/*
 * Wraps the SQLite handles so that each SqliteConnection and SqliteStatement releases its handle
 * in its destructor, and words engine failures in GBK for the clerk. A failing open, Execute,
 * prepare, Bind, Next or out-of-memory Text stores its reason through NoteError, which passes the
 * extended code, the system's errno and the engine's message to EngineFailureText. SqliteStatement
 * uses the connection's handle as a friend and holds a reference to it, so the connection must
 * outlive the statement.
 */
#include "uplog/sqlite_connection.h"

#include "platform/code_page.h"
#include "platform/system_error.h"

namespace kelvane {
namespace {

// The advice for a file that is not the upload log the program expects.
std::string ReplaceAdvice() {
  return Gbk("：请把它移到别处保存，再运行 kelvane-cli init 建立新的上传日志");
}

}  // namespace

std::string EngineFailureText(int code, int systemCode, std::string_view words,
                              const std::string& path) {
  const std::string name = Utf8ToGbk(path).value_or(path);
  const std::string detail = Utf8ToGbk(words).value_or(std::string());
  SystemError error;
  // The system's code stays with the connection after the failure it belonged to; only a failed
  // open or read and write of a file has one of its own.
  const int primary = code & 0xFF;
  if (systemCode != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)) {
    error = DescribeSystemError(systemCode);
  }
  if (!detail.empty()) error.detail += (error.detail.empty() ? "" : Gbk("；")) + detail;
  const std::string engineDetail =
      detail.empty() ? std::string() : Gbk("（数据库提示：") + detail + Gbk("）");
  switch (primary) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return name + Gbk(" 不是可以使用的上传日志（它不是数据库或已损坏）") + ReplaceAdvice() +
             engineDetail;
    case SQLITE_ERROR:
      // A missing table or column comes back as the generic SQLITE_ERROR, so it is told apart by
      // the engine's English message; any other SQLITE_ERROR falls through to the general text at
      // the end.
      if (words.starts_with("no such table") || words.starts_with("no such column") ||
          words.find("has no column") != std::string_view::npos) {
        return name + Gbk(" 中没有上传日志的 Uplog 表或它的栏目") + ReplaceAdvice() + engineDetail;
      }
      break;
    case SQLITE_CANTOPEN:
      if (error.fault == SystemFault::kNotFound) {
        return Gbk("找不到上传日志 ") + name + Gbk("：请运行 kelvane-cli init 建立它") +
               engineDetail;
      }
      if (error.fault != SystemFault::kOther) return SystemFailureText(error, path);
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      if (error.fault == SystemFault::kOther) error.fault = SystemFault::kNoPermission;
      return SystemFailureText(error, path);
    // Here the engine code alone decides the fault, whatever fault the system code described.
    case SQLITE_FULL:
      error.fault = SystemFault::kDiskFull;
      return SystemFailureText(error, path);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      error.fault = SystemFault::kInUse;
      return SystemFailureText(error, path);
    default:
      if (error.fault != SystemFault::kOther) return SystemFailureText(error, path);
      break;
  }
  return Gbk("上传日志 ") + name + Gbk(" 无法使用") + engineDetail;
}

SqliteConnection::SqliteConnection(const std::string& databasePath, int openFlags)
    : path(databasePath) {
  int rc = sqlite3_open_v2(path.c_str(), &db, openFlags, nullptr);
  if (rc == SQLITE_OK) {
    // With the busy timeout, the engine retries a held lock for up to kBusyTimeoutMs before it
    // returns SQLITE_BUSY, which EngineFailureText words as the file being in use.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return;
  }
  // The engine hands out a handle even when the open fails; it still has to be closed.
  errorText = db ? EngineFailureText(sqlite3_extended_errcode(db), sqlite3_system_errno(db),
                                     sqlite3_errmsg(db), path)
                 : EngineFailureText(rc, 0, sqlite3_errstr(rc), path);
  // db is cleared so that IsOpen reports false and the destructor does not close the handle a
  // second time.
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

bool SqliteConnection::IsReadOnly() const { return db && sqlite3_db_readonly(db, "main") == 1; }

int SqliteConnection::Changes() const { return db ? sqlite3_changes(db) : 0; }

void SqliteConnection::NoteError() {
  errorText = EngineFailureText(sqlite3_extended_errcode(db), sqlite3_system_errno(db),
                                sqlite3_errmsg(db), path);
}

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
    // Parameters are numbered from 1, so the pre-increment binds the first text to ?1.
    // SQLITE_TRANSIENT makes the engine copy the bytes, so the views may end once Bind returns.
    if (sqlite3_bind_text(statement, ++index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
      connection.NoteError();
      return false;
    }
  }
  return true;
}

SqliteStatement::Step SqliteStatement::Next() {
  // Any result other than a row or done counts as a failure and notes its reason, including
  // SQLITE_BUSY after the timeout.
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
  // sqlite3_reset keeps earlier bindings. Clearing them sets every parameter to NULL, so a later
  // Bind with fewer texts cannot leave an old value in place.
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
  // sqlite3_column_bytes is called after sqlite3_column_text, so it counts the bytes of the UTF-8
  // form that call produced.
  return std::string_view(reinterpret_cast<const char*>(text),
                          static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace kelvane
