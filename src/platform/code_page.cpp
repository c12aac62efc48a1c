#include "platform/code_page.h"

namespace kelvane {

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8).value_or(std::string()); }

std::string GbkToUtf8Lossy(std::string_view gbk) {
  if (auto whole = GbkToUtf8(gbk)) return *whole;
  std::string out;
  size_t i = 0;
  while (i < gbk.size()) {
    size_t width = IsLeadByte(gbk[i]) && i + 1 < gbk.size() ? 2 : 1;
    auto piece = GbkToUtf8(gbk.substr(i, width));
    out += piece ? *piece : "\xEF\xBF\xBD";
    i += width;
  }
  return out;
}

}  // namespace kelvane
