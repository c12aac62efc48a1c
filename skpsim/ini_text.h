#pragma once

// The INI texts of a disk directory: "[section]" lines, "key=value" lines, comment lines
// that start with ';' or '#'. Section and key names are matched without regard to ASCII
// case and blanks around them; of a key written twice in a section the first counts.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::skpsim {

class IniText {
 public:
  explicit IniText(std::string_view text);

  // The value exactly as written after the key's first '=' (up to the line end, LF or
  // CRLF); nothing when the section or the key is absent.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  std::map<std::string, std::string> values;  // keyed by "section" '\n' "key", lower case
};

// The text without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);

// A decimal integer with an optional '-', surrounded by nothing but blanks; nothing for
// any other text or a value out of range.
std::optional<int> ParseInteger(std::string_view text);

}  // namespace kelvane::skpsim
