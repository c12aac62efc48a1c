#pragma once

// Small text helpers shared by the XML scanner, parser and builder.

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

// Compares two names exactly or, with `ignoreCase`, ignoring ASCII letter case up to the
// first byte above 0x7F and exactly from there on.
bool NamesEqual(std::string_view a, std::string_view b, bool ignoreCase);

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kelvane
