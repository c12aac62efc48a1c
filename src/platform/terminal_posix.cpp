#include <unistd.h>

#include "platform/terminal.h"

namespace kelvane {

// Byte streams here need no mode or code page change.
void PrepareTerminal() {}

std::vector<std::string> TerminalArguments(int argc, char** argv) {
  // The argc check keeps an empty argv at an empty range instead of one past its end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace kelvane
