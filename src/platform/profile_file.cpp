/*
 * Public face of the profile file on both systems. Reads go through the platform's ReadValue and
 * are cut to kProfileValueLimit bytes. Writes are first checked so that each name and the value
 * stay on one line, then handed to WriteValue one at a time under a process-wide lock.
 */
#include "platform/profile_file.h"

#include <mutex>

#include "platform/code_page.h"
#include "platform/profile_file_detail.h"

namespace kelvane {
namespace {

using profile_detail::TrimBlanks;

// Steps over a lead byte and its trail byte together, so a double-byte character that would end
// past 15 bytes is dropped whole: 14 ASCII bytes followed by one such character give 14 bytes. A
// lead byte as the very last byte counts as one.
std::string TruncateToBuffer(std::string_view value) {
  size_t length = 0;
  while (length < value.size()) {
    size_t step = IsLeadByte(value[length]) && length + 1 < value.size() ? 2 : 1;
    if (length + step > kProfileValueLimit) break;
    length += step;
  }
  return std::string(value.substr(0, length));
}

bool FitsOnOneLine(std::string_view text) { return text.find_first_of("\r\n") == text.npos; }

// Names must be trimmed already, so they match when read back; a key starting with '[', ';' or '#'
// would read back as a section header or a comment.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
  return !section.empty() && TrimBlanks(section) == section && FitsOnOneLine(section) &&
         section.find(']') == section.npos && !key.empty() && TrimBlanks(key) == key &&
         FitsOnOneLine(key) && key.find('=') == key.npos && key.find_first_of("[;#") != 0 &&
         FitsOnOneLine(value);
}

}  // namespace

namespace profile_detail {

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace profile_detail

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
  std::optional<std::string> value = profile_detail::ReadValue(path, section, key);
  return TruncateToBuffer(value ? std::string_view(*value) : defaultValue);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  if (!IsWritable(section, key, value)) return false;
  // Each write reads the file and replaces it whole; two at once would lose one of them.
  static std::mutex writing;
  std::lock_guard<std::mutex> lock(writing);
  return profile_detail::WriteValue(path, section, key, value);
}

}  // namespace kelvane
