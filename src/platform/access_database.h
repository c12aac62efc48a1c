#pragma once

// Reading a table of a Microsoft Access database (a Jet file, "*.mdb") through the system's
// ODBC: odbc32 with Windows' Access driver, unixODBC with the mdbtools driver on Linux. Used to
// take over the upload log that an earlier exporter kept in Access. Nothing is ever written to
// the file.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// True when `head`, the first bytes of a file, are those of an Access database (Jet 3, Jet 4 or
// the later ACE format): the file's first page names its engine at offset 4.
bool IsAccessDatabaseHead(std::string_view head);

// True when the file at `path` begins as an Access database does. False for a missing or
// unreadable file, which is left for its reader to report.
bool IsAccessDatabaseFile(const std::string& path);

enum class AccessReadError {
  kNone,
  kNoDriver,     // no Access driver is registered with the system's ODBC
  kCannotOpen,   // the driver could not open the file (damaged, locked, no database)
  kCannotQuery,  // the file opened but the statement failed: no such table or column, damage
  kCannotRead,   // a row could not be fetched to the end
};

struct AccessReadResult {
  AccessReadError error = AccessReadError::kNone;
  // The driver's words (GBK) for a failure; for kNoDriver what the user can do about it, which
  // differs from system to system.
  std::string errorText;
  bool Succeeded() const { return error == AccessReadError::kNone; }
};

// Reads `columns` of every row of `table` in the Access database at `path`, in the file's
// order, and hands each row to `consumer` as GBK texts (a NULL reads as an empty text, as the
// mdbtools driver hands an empty text back as NULL). The statement names only the table and
// the columns: whatever selection or order the caller needs it makes itself, as not every
// driver understands more. Rows handed over before a failure stay with the consumer.
AccessReadResult ReadAccessTable(const std::string& path, const std::string& table,
                                 const std::vector<std::string>& columns,
                                 const std::function<void(std::vector<std::string>&&)>& consumer);

}  // namespace kelvane
