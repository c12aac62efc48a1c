/*
 * Converts between UTF-8 and UTF-16, refusing malformed input by returning nothing instead of
 * substituting characters. On Windows, where wchar_t is 16 bits, Utf8ToWide and WideToUtf8 wrap
 * these by copying unit by unit.
 */
#include "platform/wide_text.h"

namespace kelvane {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // No character needs more UTF-16 units than UTF-8 bytes, so this reservation is enough for the
  // whole output.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    size_t length;
    char32_t code;
    char32_t lowest;
    // Lead C0 and C1 could only start overlong two-byte forms, so the range starts at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
      // The lead keeps its payload bits. Example: C3 A9 gives code 0x03, then (0x03 << 6) | 0x29 =
      // 0xE9.
      length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
      return std::nullopt;  // a continuation byte, C0, C1 or F5-FF
    }
    // A sequence cut off by the end of the input is refused instead of being read past the end.
    if (utf8.size() - i < length) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if (!IsContinuation(c)) return std::nullopt;
      code = (code << 6) | (c & 0x3F);
    }
    // lowest rejects overlong forms such as E0 80 80. Surrogate code points and values above
    // 0x10FFFF are not characters.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      // Example: U+1F600 less 0x10000 is 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and
      // the low unit is 0xDC00 + 0x200 = 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t code = utf16[i];
    // A low surrogate here has no high surrogate before it, because the pair branch consumes any
    // low surrogate that follows a high one.
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 == utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) {
        return std::nullopt;
      }
      // ++i consumes the low unit, so the loop resumes after the pair.
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

#ifdef _WIN32
// The conversions below copy units one for one, which holds only when wchar_t has the width of
// char16_t.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::optional<std::wstring> Utf8ToWide(std::string_view utf8) {
  std::optional<std::u16string> utf16 = Utf8ToUtf16(utf8);
  if (!utf16) return std::nullopt;
  return std::wstring(utf16->begin(), utf16->end());
}

std::optional<std::string> WideToUtf8(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}
#endif

}  // namespace kelvane
