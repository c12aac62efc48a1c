#pragma once

// Values in a profile file: "[section]" lines open sections, "key=value" lines hold values,
// lines starting with ';' are comments. Section and key names are matched without regard to
// ASCII case; blanks around names and values are not part of them. On Windows the system's
// profile functions read and write the file, and their finer points hold (quotes around a
// value are taken off, for one); elsewhere our own reader and writer follow the same rules,
// and take lines starting with '#' for comments too.
//
// Names and values are the program's bytes (GBK). On Windows they reach the system's
// functions as its ANSI functions would pass them, through the system's ANSI code page, so
// that the file holds exactly the bytes other programs' ANSI calls read and write; the path,
// UTF-8 like every path, is passed as UTF-16, so a program directory of any name works.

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
// creates the file when there is none. Every other line stays as it was (POSIX; the
// system's writer may respace it); the file is replaced in one step, never left half
// written, and is readable by its owner only afterwards (POSIX: 0600). False when
// the file exists but cannot be read, cannot be written, or when a name or the value
// would not survive as one line (line breaks, '=' in the key, ']' in the section).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace kelvane
