#pragma once

// Paths and other texts the program holds as UTF-8 meet the Windows API as UTF-16. These
// conversions are strict: input that is not well-formed (in UTF-8 an overlong form, a
// surrogate, a code point above U+10FFFF or a cut-off sequence; in UTF-16 an unpaired
// surrogate) converts to nothing at all, so no path is ever silently changed.

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

#ifdef _WIN32
// The same for the API's own character type, which is UTF-16 on Windows.
std::optional<std::wstring> Utf8ToWide(std::string_view utf8);
std::optional<std::string> WideToUtf8(std::wstring_view wide);
#endif

}  // namespace kelvane
