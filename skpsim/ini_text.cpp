/*
 * Parses INI text once into a map from a normalised section-and-key slot to the raw value. Find
 * looks values up through the same normalisation. Lines split at LF, and a trailing CR is dropped.
 */
#include "ini_text.h"

#include <charconv>

namespace kelvane::skpsim {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Trimmed, lower-cased and joined by a newline, which no parsed line contains, so "[A]" with "b="
// and "[a]" with " B =" land in one slot.
std::string Slot(std::string_view section, std::string_view key) {
  return Lower(TrimBlanks(section)) + '\n' + Lower(TrimBlanks(key));
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<int> ParseInteger(std::string_view text) {
  text = TrimBlanks(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading '-' but not '+' and reports values out of int range. The end check
  // rejects trailing text such as "12x".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

IniText::IniText(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  std::string section;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      section = std::string(trimmed.substr(1, trimmed.size() - 2));
      continue;
    }
    // The key is everything before the first '=', so the value may itself contain '='. A key
    // placed before any section header lands in the empty section.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // try_emplace leaves an existing entry untouched, which is how the first of two equal keys
    // wins.
    values.try_emplace(Slot(section, line.substr(0, equals)), line.substr(equals + 1));
  }
}

std::optional<std::string> IniText::Find(std::string_view section, std::string_view key) const {
  auto found = values.find(Slot(section, key));
  if (found == values.end()) return std::nullopt;
  return found->second;
}

}  // namespace kelvane::skpsim
