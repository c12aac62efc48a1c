#pragma once

// Small text helpers shared by the XML scanner, parser and builder.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace kelvane {

constexpr bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The offset of the character after the one at `pos`: a lead byte takes its trail byte with
// it, unless the text ends after the lead byte.
inline int NextCharacter(std::string_view text, int pos) {
  return pos + (IsLeadByte(text[pos]) && pos + 1 < static_cast<int>(text.size()) ? 2 : 1);
}

// A set of ASCII bytes at which a scan stops. The scan goes by characters: a lead byte takes
// the byte after it along, so a trail byte never stops it.
class ByteStops {
 public:
  explicit constexpr ByteStops(std::string_view stops) : classes{} {
    for (int c = 0x81; c <= 0xFE; ++c) classes[c] = kLead;
    for (const char c : stops) classes[static_cast<unsigned char>(c)] = kStop;
  }

  // The offset of the first stop byte at or after `pos`, or the end of the text.
  int Find(std::string_view text, int pos) const {
    const int size = static_cast<int>(text.size());
    while (pos < size) {
      const uint8_t c = classes[static_cast<unsigned char>(text[pos])];
      if (c == kPlain) {
        ++pos;
      } else if (c == kLead) {
        pos += 2;
      } else {
        return pos;
      }
    }
    return size;  // also when a lead byte was cut off at the end
  }

  // The offset of the first stop byte at or after `pos` in the zero-terminated `text`, whose
  // zero must be one of the stops; a lead byte right before the zero leaves it to stop the
  // scan.
  int FindInString(const char* text, int pos) const {
    const auto* at = reinterpret_cast<const unsigned char*>(text) + pos;
    for (;;) {
      uint8_t c;
      while ((c = classes[*at]) == kPlain) ++at;
      if (c != kLead) return static_cast<int>(at - reinterpret_cast<const unsigned char*>(text));
      at += at[1] != '\0' ? 2 : 1;
    }
  }

 private:
  enum : uint8_t { kPlain, kStop, kLead };
  std::array<uint8_t, 256> classes;
};

// The offset of the first `byte`, an ASCII byte, at or after `pos` that is no trail byte, or
// the end of the text; `pos` must start a character. The same as a ByteStops of that one byte
// finds, by a fast byte search.
int FindByte(std::string_view text, int pos, char byte);

// Compares two names exactly or, with `ignoreCase`, ignoring ASCII letter case up to the
// first byte above 0x7F and exactly from there on.
bool NamesEqual(std::string_view a, std::string_view b, bool ignoreCase);

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kelvane
