#include "xml/xml_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kelvane {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

int FindByte(std::string_view text, int pos, char byte) {
  const char* const data = text.data();
  const int size = static_cast<int>(text.size());
  while (pos < size) {
    const void* hit = std::memchr(data + pos, byte, static_cast<size_t>(size - pos));
    if (hit == nullptr) break;
    const int at = static_cast<int>(static_cast<const char*>(hit) - data);
    // The hit is a trail byte exactly when an odd run of lead bytes stands right before it,
    // counted back no further than `pos`, where a character starts.
    int leadRun = 0;
    while (at - leadRun > pos && IsLeadByte(data[at - leadRun - 1])) ++leadRun;
    if (leadRun % 2 == 0) return at;
    pos = at + 1;  // the byte after a trail byte starts a character
  }
  return size;
}

bool NamesEqual(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (static_cast<unsigned char>(a[i]) > 0x7F || static_cast<unsigned char>(b[i]) > 0x7F) break;
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return a.substr(i) == b.substr(i);
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? size : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace kelvane
