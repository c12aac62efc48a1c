#pragma once

// The program's texts are GBK bytes (Windows code page 936). These functions convert them
// at the edges: to UTF-8 for the terminal, SQLite and Qt, to UTF-16 for single code units.
// A conversion that meets bytes it cannot map fails as a whole and returns nothing. GBK
// has no single byte 0x80, which code page 936 reads as the euro sign: a text holding it
// where a character begins does not convert from GBK on either system.

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// True for a byte that starts a double-byte GBK character (0x81-0xFE). Scanners step over
// the lead byte and the byte after it together, so a trail byte is never taken for markup.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsLeadByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// True for a byte that may follow a GBK lead byte (0x40-0x7E, 0x80-0xFE): a lead byte and such
// a byte form a well-formed double-byte character, whether the code page maps it or not.
constexpr bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE);
}
constexpr bool IsTrailByte(char c) { return IsTrailByte(static_cast<unsigned char>(c)); }

std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);
std::optional<std::u16string> GbkToUtf16(std::string_view gbk);
std::optional<std::string> Utf16ToGbk(std::u16string_view utf16);

// A UTF-8 text of the program's own (a source literal) in GBK. Source literals are always
// representable, so a failure here is a programming error and yields an empty text.
std::string Gbk(std::string_view utf8);

// GBK text for a place that must show something even for bad bytes (a terminal, a widget):
// each byte that does not convert becomes U+FFFD.
std::string GbkToUtf8Lossy(std::string_view gbk);

}  // namespace kelvane
