#pragma once

// Values in a profile file: "[section]" lines open sections, "key=value" lines hold values,
// lines starting with ';' or '#' are comments. Section and key names are matched without
// regard to ASCII case; blanks around names and values are not part of them.

#include <string>
#include <string_view>

namespace kelvane {

// Longest value a read hands back, in bytes: reads go through a 16-byte buffer.
inline constexpr size_t kProfileValueLimit = 15;

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
// is missing or the file cannot be read. Either is cut to kProfileValueLimit bytes, never
// in the middle of a double-byte character.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue);

// Sets `key` in `section` to `value`: replaces the key's line when it exists, else adds
// the key at the end of the section, else adds the section at the end of the file, and
// creates the file (readable by its owner only) when there is none. Every other line
// stays as it was; the file is replaced in one step and keeps its permissions. False when
// the file exists but cannot be read, cannot be written, or when a name or the value
// would not survive as one line (line breaks, '=' in the key, ']' in the section).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace kelvane
