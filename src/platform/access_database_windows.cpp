#include "platform/access_database.h"
#include "platform/code_page.h"
#include "platform/odbc_support.h"
#include "platform/wide_text.h"

namespace kelvane {
namespace odbc {
namespace {

// Windows' own Access driver (Jet 4) exists for 32-bit programs on every Windows; a 64-bit
// program finds only the Access Database Engine's, where it is installed. Each width asks for
// its likelier one first.
#ifdef _WIN64
constexpr const wchar_t* kDriverNames[] = {L"Microsoft Access Driver (*.mdb, *.accdb)",
                                           L"Microsoft Access Driver (*.mdb)"};
#else
constexpr const wchar_t* kDriverNames[] = {L"Microsoft Access Driver (*.mdb)",
                                           L"Microsoft Access Driver (*.mdb, *.accdb)"};
#endif

// Under Wine, odbc32 hands the connection to the host's unixODBC, whose driver opens files by
// their host path: Wine's kernel32 alone converts a Windows path into one. Null elsewhere.
using WineUnixFileName = char* (*)(const wchar_t*);
WineUnixFileName WineToUnix() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<WineUnixFileName>(
                      reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")))
                : nullptr;
}

std::optional<std::string> HostPath(WineUnixFileName toUnix, const std::wstring& path) {
  char* unixPath = toUnix(path.c_str());
  if (!unixPath) return std::nullopt;
  std::string hostPath(unixPath);
  ::HeapFree(::GetProcessHeap(), 0, unixPath);
  return hostPath;
}

// The narrow call by its plain name, which Wine's odbc32 has (not SQLDriverConnectA); the
// system's header makes that name the wide call in a program built for UTF-16.
#pragma push_macro("SQLDriverConnect")
#undef SQLDriverConnect
SQLRETURN ConnectNarrow(SQLHDBC connection, std::string text) {
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  return SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                          out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
}
#pragma pop_macro("SQLDriverConnect")

}  // namespace

SQLRETURN ConnectToAccessFile(Handle& connection, const std::string& path, bool* noDriver) {
  *noDriver = false;
  std::optional<std::wstring> widePath = Utf8ToWide(path);
  if (!widePath) return SQL_ERROR;
  std::optional<std::string> hostPath;
  if (WineUnixFileName toUnix = WineToUnix()) {
    hostPath = HostPath(toUnix, *widePath);
    if (!hostPath) return SQL_ERROR;
  }
  SQLRETURN rc = SQL_ERROR;
  for (const wchar_t* name : kDriverNames) {
    if (hostPath) {
      // The narrow call, whose bytes unixODBC passes on as they are (UTF-8, as the host's
      // names are): its wide call cuts each character of a name that is not ASCII to a byte.
      std::optional<std::string> driver = WideToUtf8(name);
      rc = ConnectNarrow(connection.Get(),
                         "Driver={" + driver.value_or("") + "};DBQ=" + *hostPath + ";");
    } else {
      std::wstring text = std::wstring(L"Driver={") + name + L"};DBQ=" + *widePath + L";";
      SQLWCHAR out[1024];
      SQLSMALLINT outLength = 0;
      rc = SQLDriverConnectW(connection.Get(), nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                             SQL_NTS, out, sizeof out / sizeof out[0], &outLength,
                             SQL_DRIVER_NOPROMPT);
    }
    *noDriver = !Succeeded(rc) && IsMissingDriver(FirstDiagnostic(connection).state);
    if (!*noDriver) return rc;
  }
  return rc;
}

std::string NoDriverAdvice() {
#ifdef _WIN64
  return Gbk(
      "64 位的 Kelvane 找不到读取 Access 数据库的 ODBC 驱动程序。请改用 32 位的 Kelvane，"
      "或安装 Microsoft Access Database Engine（64 位），或用 32 位的 kelvane-cli.exe "
      "import-log 导入");
#else
  return Gbk(
      "找不到 ODBC 驱动程序 Microsoft Access Driver (*.mdb)。请安装 Microsoft Access Database "
      "Engine（32 位）后再启动程序");
#endif
}

// The Access drivers hand texts out in the system's ANSI code page.
std::string DriverTextToGbk(const std::string& text) {
  if (text.empty()) return text;
  int length =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(length), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(wide.data()), length);
  if (auto gbk = Utf16ToGbk(wide)) return *gbk;
  return KeepAscii(wide);
}

}  // namespace odbc

bool IsAccessDatabaseFile(const std::string& path) {
  std::optional<std::wstring> wide = WidePath(path);
  if (!wide) return false;
  HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char head[32];
  DWORD got = 0;
  bool read = ::ReadFile(file, head, sizeof head, &got, nullptr);
  ::CloseHandle(file);
  return read && IsAccessDatabaseHead(std::string_view(head, got));
}

}  // namespace kelvane
