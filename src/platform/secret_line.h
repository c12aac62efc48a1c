#pragma once

// Reading a secret, such as a password, from standard input.

#include <optional>
#include <string>

namespace kelvane {

// Reads one line from standard input, without its line end ("\n" or "\r\n"). When standard
// input is a terminal, nothing that is typed is shown, not even the line end, and the terminal's
// echo comes back before the call returns, however the read ends. Nothing at end of input, or
// when a signal interrupts the read. Reads byte by byte, so nothing past the line is consumed.
std::optional<std::string> ReadSecretLine();

}  // namespace kelvane
