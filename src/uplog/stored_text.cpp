#include "uplog/stored_text.h"

#include <algorithm>

#include "platform/code_page.h"

namespace kelvane {
namespace {

// Codes, numbers, states, times and sequences are ASCII digits, and ASCII is the same in
// both encodings: skipping the converter for them keeps a lookup at the engine's own cost.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Length of the UTF-8 character that begins with lead, or 0 for a byte that begins none.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::optional<std::string> ToStoredText(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return GbkToUtf8(gbk);
}

std::string FromStoredText(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (auto whole = Utf8ToGbk(utf8)) return *whole;
  std::string gbk;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t length = Utf8Length(static_cast<unsigned char>(utf8[i]));
    if (length == 1) {
      gbk += utf8[i++];
      continue;
    }
    // A broken character is replaced together with the continuation bytes that follow it,
    // so that they do not each become a mark of their own.
    size_t end = i + 1;
    while (end < utf8.size() && end - i < std::max<size_t>(length, 1) &&
           IsContinuation(static_cast<unsigned char>(utf8[end]))) {
      ++end;
    }
    auto piece = end - i == length ? Utf8ToGbk(utf8.substr(i, length)) : std::nullopt;
    gbk += piece ? *piece : "?";
    i = end;
  }
  return gbk;
}

}  // namespace kelvane
