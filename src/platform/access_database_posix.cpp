#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/access_database.h"
#include "platform/code_page.h"
#include "platform/odbc_support.h"

namespace kelvane {
namespace odbc {
namespace {

// The name under which the mdbtools package (and scripts/install-deps) registers its driver.
constexpr char kDriverName[] = "MDBTools";

}  // namespace

SQLRETURN ConnectToAccessFile(Handle& connection, const std::string& path, bool* noDriver) {
  // The mdbtools driver takes the path as it is, without braces.
  std::string text = std::string("Driver={") + kDriverName + "};DBQ=" + path + ";";
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  SQLRETURN rc =
      SQLDriverConnect(connection.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                       out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  *noDriver = !Succeeded(rc) && IsMissingDriver(FirstDiagnostic(connection).state);
  return rc;
}

std::string NoDriverAdvice() {
  return Gbk(
      "未找到读取 Access 数据库的 ODBC 驱动程序 MDBTools。请安装 odbc-mdbtools "
      "（运行 scripts/install-deps）后再启动程序");
}

// The mdbtools driver hands texts out in UTF-8.
std::string DriverTextToGbk(const std::string& text) {
  if (auto gbk = Utf8ToGbk(text)) return *gbk;
  return KeepAscii(text);
}

}  // namespace odbc

bool IsAccessDatabaseFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[32];
  ssize_t got;
  do {
    got = ::read(fd, head, sizeof head);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  return got > 0 && IsAccessDatabaseHead(std::string_view(head, static_cast<size_t>(got)));
}

}  // namespace kelvane
