#pragma once

// SHA-256 (FIPS 180-4) of a byte string, by which the setup program recognises the stand-in
// library it installed.

#include <string>
#include <string_view>

namespace kelvane::skpsim {

// The digest of `bytes` in 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace kelvane::skpsim
