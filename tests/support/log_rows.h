#pragma once

// The rows of an upload log as the file holds them, for tests that compare a log row by row.
// Users link SQLite themselves.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace kelvane {

// FPDM, FPHM, FPState, UpTime and UpSeq of each row of the log at path in the order the rows
// were added, a NULL as "NULL"; nothing when the file is no readable log.
inline std::vector<std::vector<std::string>> LogFileRows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT FPDM, FPHM, FPState, UpTime, UpSeq FROM Uplog ORDER BY rowid",
                         -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < 5; ++i) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row.push_back(text ? text : "NULL");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// The rows of the fixtures in tests/data/access-uplog once taken over: the invoice held twice
// merged into its first place with the values of its later, higher-numbered export.
inline const std::vector<std::vector<std::string>> kAccessFixtureTakenOver = {
    {"3300121140", "00123456", "02", "2012-05-05 08:00:59", "03"},
    {"3300121140", "00123457", "01", "2012-05-03 09:05:12", "02"},
    {"3300121140", "00123458", "02", "", ""},
    {"4400112620", "00000001", "03", "2012-05-04 14:30:00", ""},
    {"4400112620", "00000002", "04", "", "01"},
};

}  // namespace kelvane
