#include "platform/secret_line.h"

#include <termios.h>
#include <unistd.h>

namespace kelvane {
namespace {

// Turns the terminal's echo off for its lifetime.
class EchoOff {
 public:
  explicit EchoOff(int terminal) : fd(terminal) {
    if (!::isatty(fd) || ::tcgetattr(fd, &saved) != 0) return;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active = ::tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  ~EchoOff() {
    if (active) ::tcsetattr(fd, TCSANOW, &saved);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd;
  termios saved{};
  bool active = false;
};

}  // namespace

std::optional<std::string> ReadSecretLine() {
  EchoOff echoOff(STDIN_FILENO);
  std::string line;
  for (;;) {
    char c;
    ssize_t got = ::read(STDIN_FILENO, &c, 1);
    // An interrupted read is the user's wish to stop, not a glitch to retry.
    if (got <= 0) {
      if (got == 0 && !line.empty()) break;
      return std::nullopt;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace kelvane
