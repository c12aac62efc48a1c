#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/code_page.h"
#include "platform/code_page_detail.h"

namespace kelvane {
namespace {

constexpr const char* kGbk = "CP936";

// One iconv conversion of a whole text; nullopt when any input byte cannot be converted.
template <typename Out>
std::optional<Out> Convert(const char* to, const char* from, const void* data, size_t size) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string buffer(size * 4 + 16, '\0');
  char* in = const_cast<char*>(static_cast<const char*>(data));
  size_t inLeft = size;
  char* out = buffer.data();
  size_t outLeft = buffer.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) {
      size_t used = buffer.size() - outLeft;
      buffer.resize(buffer.size() * 2);
      out = buffer.data() + used;
      outLeft = buffer.size() - used;
      continue;
    }
    ok = false;  // EILSEQ or EINVAL: a byte that does not map, or a character cut off
    break;
  }
  // Flush the shift state; CP936 and the Unicode forms have none, but the call is cheap.
  if (ok && iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) ok = false;
  iconv_close(cd);
  if (!ok) return std::nullopt;
  buffer.resize(buffer.size() - outLeft);
  Out result;
  result.resize(buffer.size() / sizeof(typename Out::value_type));
  std::memcpy(result.data(), buffer.data(), result.size() * sizeof(typename Out::value_type));
  return result;
}

// ASCII is the same bytes in GBK and UTF-8. Most texts the program converts (codes, numbers,
// times) are ASCII, and each iconv conversion opens a converter of its own.
bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  if (code_page_detail::HasEuroByte(gbk)) return std::nullopt;
  return Convert<std::string>("UTF-8", kGbk, gbk.data(), gbk.size());
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Convert<std::string>(kGbk, "UTF-8", utf8.data(), utf8.size());
}

std::optional<std::u16string> GbkToUtf16(std::string_view gbk) {
  if (code_page_detail::HasEuroByte(gbk)) return std::nullopt;
  return Convert<std::u16string>("UTF-16LE", kGbk, gbk.data(), gbk.size());
}

std::optional<std::string> Utf16ToGbk(std::u16string_view utf16) {
  return Convert<std::string>(kGbk, "UTF-16LE", utf16.data(), utf16.size() * sizeof(char16_t));
}

}  // namespace kelvane
