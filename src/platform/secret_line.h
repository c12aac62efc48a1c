#pragma once

// Reading a secret, such as a password, from standard input.

#include <optional>
#include <string>

namespace kelvane {

// Reads one line from standard input, without its line end ("\n" or "\r\n"). When standard
// input is a terminal, nothing that is typed is shown, not even the line end, and the terminal's
// echo comes back before the call returns, however the read ends. Nothing at end of input, or
// when a signal interrupts the read. Reads byte by byte, so nothing past the line is consumed.
// On Windows a console is read without echo (ENABLE_ECHO_INPUT off) in UTF-16 and the line
// comes back in UTF-8, as a terminal elsewhere gives it; Ctrl-C ends the read with nothing.
std::optional<std::string> ReadSecretLine();

}  // namespace kelvane
