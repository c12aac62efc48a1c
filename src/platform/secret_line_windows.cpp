#include "platform/secret_line.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

// Turns the console's echo off for its lifetime.
class EchoOff {
 public:
  explicit EchoOff(HANDLE input) : console(input) {
    if (!::GetConsoleMode(console, &saved)) return;
    active = ::SetConsoleMode(console, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  }
  ~EchoOff() {
    if (active) ::SetConsoleMode(console, saved);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  HANDLE console;
  DWORD saved = 0;
  bool active = false;
};

// A console line, read as UTF-16 so that it means the same whatever the console's code page,
// and handed back in UTF-8 as a terminal elsewhere gives it.
std::optional<std::string> ReadConsoleLine(HANDLE console) {
  std::wstring line;
  for (;;) {
    wchar_t c;
    DWORD got = 0;
    // Ctrl-C ends the read with nothing read.
    if (!::ReadConsoleW(console, &c, 1, &got, nullptr) || got == 0) return std::nullopt;
    if (c == L'\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  return WideToUtf8(line);
}

// Byte by byte, so that nothing past the line is consumed.
std::optional<std::string> ReadPlainLine(HANDLE input) {
  std::string line;
  for (;;) {
    char c;
    DWORD got = 0;
    if (!::ReadFile(input, &c, 1, &got, nullptr) || got == 0) {
      if (!line.empty()) break;
      return std::nullopt;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> ReadSecretLine() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode)) return ReadPlainLine(input);
  EchoOff echoOff(input);
  return ReadConsoleLine(input);
}

}  // namespace kelvane
