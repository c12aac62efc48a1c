#pragma once

// Statements run straight on an upload log, for tests that need a log that misbehaves in a
// way a real one can: one that forgets what it was told, one that refuses to be written.
// Users link SQLite themselves.

#include <sqlite3.h>

#include <string>

namespace kelvane {

// Every row written vanishes at once, so that each pass finds every invoice unexported.
inline constexpr char kLogForgetsEveryRow[] =
    "CREATE TRIGGER forget AFTER INSERT ON Uplog BEGIN DELETE FROM Uplog; END";

// Reads work; every write fails with "the log refuses writes".
inline constexpr char kLogRefusesWrites[] =
    "CREATE TRIGGER refuseInsert BEFORE INSERT ON Uplog "
    "BEGIN SELECT RAISE(ABORT, 'the log refuses writes'); END;"
    "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Uplog "
    "BEGIN SELECT RAISE(ABORT, 'the log refuses writes'); END";

// Runs `sql` on the database at `path`; false when it could not.
inline bool RunOnLog(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  bool ran = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
             sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ran;
}

}  // namespace kelvane
