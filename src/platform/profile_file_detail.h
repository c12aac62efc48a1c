#pragma once

// The profile file's inside, shared by its two implementations: our own reader and writer
// (POSIX) and the system's profile functions (Windows).

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::profile_detail {

// `text` without the blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

// The whole value of `key` in `section`; nothing when the file, the section or the key is
// missing or the file cannot be read.
std::optional<std::string> ReadValue(const std::string& path, std::string_view section,
                                     std::string_view key);

// Sets the key, the names and value checked already, one write at a time. The file is
// replaced in one step and is readable by its owner only afterwards.
bool WriteValue(const std::string& path, std::string_view section, std::string_view key,
                std::string_view value);

}  // namespace kelvane::profile_detail
