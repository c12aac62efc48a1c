#include "platform/access_database.h"

#include <algorithm>

#include "platform/odbc_support.h"

namespace kelvane {
namespace odbc {

Handle::Handle(SQLSMALLINT handleType, SQLHANDLE parent) : type(handleType) {
  if (!Succeeded(SQLAllocHandle(handleType, parent, &handle))) handle = SQL_NULL_HANDLE;
}

Handle::~Handle() {
  if (handle == SQL_NULL_HANDLE) return;
  if (type == SQL_HANDLE_DBC) SQLDisconnect(handle);
  SQLFreeHandle(type, handle);
}

Diagnostic FirstDiagnostic(const Handle& handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR message[1024] = {};
  SQLSMALLINT length = 0;
  Diagnostic diagnostic;
  if (!handle.IsValid() || !Succeeded(SQLGetDiagRec(handle.Type(), handle.Get(), 1, state, &native,
                                                    message, sizeof message, &length))) {
    return diagnostic;
  }
  diagnostic.state = reinterpret_cast<const char*>(state);
  diagnostic.message = reinterpret_cast<const char*>(message);
  // The driver manager's prefixes ("[unixODBC][Driver Manager]") tell the user nothing.
  while (!diagnostic.message.empty() && diagnostic.message.front() == '[') {
    size_t end = diagnostic.message.find(']');
    if (end == std::string::npos) break;
    diagnostic.message.erase(0, end + 1);
  }
  while (!diagnostic.message.empty() &&
         static_cast<unsigned char>(diagnostic.message.back()) <= ' ') {
    diagnostic.message.pop_back();
  }
  return diagnostic;
}

}  // namespace odbc

namespace {

// A Jet or ACE file starts with the page signature 00 01 00 00 and then the engine's name.
constexpr std::string_view kJetHead("\x00\x01\x00\x00Standard Jet DB", 19);
constexpr std::string_view kAceHead("\x00\x01\x00\x00Standard ACE DB", 19);

AccessReadResult Failure(AccessReadError error, const odbc::Handle& handle, const char* fallback) {
  std::string text = odbc::FirstDiagnostic(handle).message;
  return {error, text.empty() ? std::string(fallback) : odbc::DriverTextToGbk(text)};
}

// The mdbtools driver writes a value's length in 32 bits: in a 64-bit build its NULL reads as
// SQL_NULL_DATA in the lower half only (the upper half cleared before the fetch).
template <typename Length>
bool IsHalfWrittenNull(Length length) {
  if constexpr (sizeof(Length) > 4) {
    return static_cast<unsigned long long>(length) == 0xFFFFFFFFULL;
  } else {
    return false;
  }
}

// The columns of a statement bound to buffers of their own, so that one fetch fills them all
// (one call into the driver for each row, not one for each value). A text column of an Access
// table holds at most 255 characters, which fit in the driver's UTF-8.
class BoundColumns {
 public:
  static constexpr SQLLEN kBufferSize = 1024;

  BoundColumns(const odbc::Handle& statement, size_t count)
      : buffers(count * kBufferSize), indicators(count) {
    for (size_t i = 0; i < count && bound; ++i) {
      bound =
          odbc::Succeeded(SQLBindCol(statement.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR,
                                     &buffers[i * kBufferSize], kBufferSize, &indicators[i]));
    }
  }

  bool Bound() const { return bound; }

  // Before each fetch: the mdbtools driver writes a value's length as 32 bits into the 64 bits
  // of a 64-bit build, so the upper half must be zero to begin with.
  void Clear() { std::fill(indicators.begin(), indicators.end(), 0); }

  // The fetched value of column i; false for one longer than its buffer.
  bool Value(size_t i, std::string* value) const {
    const SQLLEN length = indicators[i];
    if (length == SQL_NULL_DATA || IsHalfWrittenNull(length)) {
      value->clear();
      return true;
    }
    if (length < 0 || length >= kBufferSize) return false;
    value->assign(&buffers[i * kBufferSize], static_cast<size_t>(length));
    return true;
  }

 private:
  std::vector<char> buffers;
  std::vector<SQLLEN> indicators;
  bool bound = true;
};

std::string SelectStatement(const std::string& table, const std::vector<std::string>& columns) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
  return sql + " FROM " + table;
}

}  // namespace

bool IsAccessDatabaseHead(std::string_view head) {
  return head.starts_with(kJetHead) || head.starts_with(kAceHead);
}

AccessReadResult ReadAccessTable(const std::string& path, const std::string& table,
                                 const std::vector<std::string>& columns,
                                 const std::function<void(std::vector<std::string>&&)>& consumer) {
  odbc::Handle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  if (!environment.IsValid()) {
    return {AccessReadError::kNoDriver, odbc::NoDriverAdvice()};
  }
  SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_OV_ODBC3)), 0);
  odbc::Handle connection(SQL_HANDLE_DBC, environment.Get());
  if (!connection.IsValid()) return {AccessReadError::kNoDriver, odbc::NoDriverAdvice()};
  bool noDriver = false;
  if (!odbc::Succeeded(odbc::ConnectToAccessFile(connection, path, &noDriver))) {
    if (noDriver) return {AccessReadError::kNoDriver, odbc::NoDriverAdvice()};
    return Failure(AccessReadError::kCannotOpen, connection, "the driver cannot open the file");
  }
  odbc::Handle statement(SQL_HANDLE_STMT, connection.Get());
  if (!statement.IsValid()) {
    return Failure(AccessReadError::kCannotOpen, connection, "the driver cannot open the file");
  }
  std::string sql = SelectStatement(table, columns);
  if (!odbc::Succeeded(
          SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
    return Failure(AccessReadError::kCannotQuery, statement, "the table cannot be read");
  }
  BoundColumns bound(statement, columns.size());
  if (!bound.Bound()) {
    return Failure(AccessReadError::kCannotQuery, statement, "the columns cannot be read");
  }
  std::string value;
  for (;;) {
    bound.Clear();
    SQLRETURN rc = SQLFetch(statement.Get());
    if (rc == SQL_NO_DATA) return {};
    if (!odbc::Succeeded(rc)) {
      return Failure(AccessReadError::kCannotRead, statement, "a row cannot be read");
    }
    std::vector<std::string> row(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!bound.Value(i, &value)) {
        return Failure(AccessReadError::kCannotRead, statement, "a value is too long");
      }
      row[i] = odbc::DriverTextToGbk(value);
    }
    consumer(std::move(row));
  }
}

}  // namespace kelvane
