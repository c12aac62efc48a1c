/*
 * Implements the code-page helpers shared by both systems, built on each system's whole-text
 * conversions.
 */
#include "platform/code_page.h"

#include "platform/code_page_detail.h"

namespace kelvane {

bool code_page_detail::HasEuroByte(std::string_view gbk) {
  for (size_t i = 0; i < gbk.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c == 0x80) return true;
    // A lead byte takes the next byte with it, so a 0x80 trail byte is not counted.
    if (IsLeadByte(c)) ++i;
  }
  return false;
}

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8).value_or(std::string()); }

std::string GbkToUtf8Lossy(std::string_view gbk) {
  if (auto whole = GbkToUtf8(gbk)) return *whole;
  std::string out;
  size_t i = 0;
  while (i < gbk.size()) {
    // Falls back to one character at a time; a lead byte with no byte after it is tried alone.
    size_t width = IsLeadByte(gbk[i]) && i + 1 < gbk.size() ? 2 : 1;
    auto piece = GbkToUtf8(gbk.substr(i, width));
    out += piece ? *piece : "\xEF\xBF\xBD";
    i += width;
  }
  return out;
}

}  // namespace kelvane
