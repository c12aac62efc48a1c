// clang-format off
#include "platform/windows_support.h"
#include <shellapi.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/terminal.h"
#include "platform/wide_text.h"

namespace kelvane {

void PrepareTerminal() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  DWORD mode = 0;
  if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
      ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    ::SetConsoleOutputCP(CP_UTF8);
  }
}

std::vector<std::string> TerminalArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    // An argument that is no well-formed UTF-16 cannot name anything; it stays as the system
    // gave it in its code page, and is refused like any unknown text.
    std::optional<std::string> utf8 = WideToUtf8(wide[i]);
    arguments.push_back(utf8 ? *utf8 : (i < argc ? argv[i] : std::string()));
  }
  ::LocalFree(wide);
  return arguments;
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

}  // namespace kelvane
