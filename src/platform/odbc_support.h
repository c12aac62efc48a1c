#pragma once

// What the two systems' ODBC code shares: the ODBC headers (which need windows.h first on
// Windows) and the handles. Included only by the platform's access_database*.cpp.

#ifdef _WIN32
#include "platform/windows_support.h"
#endif
#include <sql.h>
#include <sqlext.h>

#include <string>

namespace kelvane::odbc {

// One ODBC handle, freed when the object goes.
class Handle {
 public:
  Handle(SQLSMALLINT handleType, SQLHANDLE parent);
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool IsValid() const { return handle != SQL_NULL_HANDLE; }
  SQLHANDLE Get() const { return handle; }
  SQLSMALLINT Type() const { return type; }

 private:
  SQLSMALLINT type;
  SQLHANDLE handle = SQL_NULL_HANDLE;
};

inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The first diagnostic record of `handle`: its SQLSTATE ("" when the driver gives none) and its
// message as the driver gives it.
struct Diagnostic {
  std::string state;
  std::string message;
};
Diagnostic FirstDiagnostic(const Handle& handle);

// Connects `connection` to the Access database at `path` with the first of the system's Access
// drivers that is registered. `noDriver` is set when none is; the diagnostic of the failure is
// in the connection's records otherwise.
SQLRETURN ConnectToAccessFile(Handle& connection, const std::string& path, bool* noDriver);

// True for the states in which the driver manager reports a connection that found no driver to
// load: "data source name not found", "driver could not be loaded", and the general warning
// with which unixODBC says that it could not open the driver's library (the mdbtools driver's own
// errors carry no state).
inline bool IsMissingDriver(const std::string& state) {
  return state == "IM002" || state == "IM003" || state == "01000";
}

// What the user can do when no Access driver is registered (GBK).
std::string NoDriverAdvice();

// A driver's message or text value in the program's texts (GBK).
std::string DriverTextToGbk(const std::string& text);

// A text that does not convert, with each character that is not ASCII as "?": a code or number
// is ASCII, and one odd value must not cost its row.
template <typename Text>
std::string KeepAscii(const Text& text) {
  std::string ascii;
  for (auto c : text) ascii += static_cast<unsigned>(c) < 0x80 ? static_cast<char>(c) : '?';
  return ascii;
}

}  // namespace kelvane::odbc
