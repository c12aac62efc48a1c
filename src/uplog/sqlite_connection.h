#pragma once

// Owners of one SQLite connection and one statement, so that every way out of an upload-log
// operation finalises what it prepared and closes what it opened.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// GBK: why the upload log or another database at `path` could not be used, for the clerk who
// reads it: the file, what is wrong with it and what to do, with the engine's words (and the
// system's, when the engine had the system's code `systemCode` behind it) as a detail. `code`
// is the engine's result code.
std::string EngineFailureText(int code, int systemCode, std::string_view words,
                              const std::string& path);

class SqliteConnection {
 public:
  // How long a connection waits for a lock held by another connection (the other thread,
  // or another process) before the engine reports the database as busy.
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens path with the given sqlite3_open_v2 flags. A connection that fails to open is
  // released at once and reports IsOpen() false.
  SqliteConnection(const std::string& path, int openFlags);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  bool IsOpen() const { return db != nullptr; }
  // True when the file opened for reading only (the user may not write it).
  bool IsReadOnly() const;
  // Runs statements that take no parameters; false when one of them fails.
  bool Execute(const char* sql);
  // Rows changed by the last insert, update or delete.
  int Changes() const;
  // Why the last call failed, or why the open failed, as EngineFailureText words it (GBK).
  const std::string& ErrorText() const { return errorText; }

 private:
  friend class SqliteStatement;
  void NoteError();

  std::string path;
  sqlite3* db = nullptr;
  std::string errorText;
};

class SqliteStatement {
 public:
  enum class Step { kRow, kDone, kFailed };

  // Prepares sql on an open connection; IsReady() is false when that failed.
  SqliteStatement(SqliteConnection& database, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool IsReady() const { return statement != nullptr; }
  // Binds UTF-8 texts to the parameters 1, 2, ... in order; the texts are copied.
  bool Bind(const std::vector<std::string_view>& utf8);
  Step Next();
  // Makes the statement ready to run again with new parameters.
  void Reset();
  // Column of the current row as UTF-8 bytes: a NULL reads as empty, another type as the
  // engine's text conversion of it. Nothing when the engine could not convert the value.
  std::optional<std::string_view> Text(int column);

 private:
  SqliteConnection& connection;
  sqlite3_stmt* statement = nullptr;
};

}  // namespace kelvane
