#include "platform/code_page.h"
#include "platform/code_page_detail.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

constexpr UINT kGbk = 936;

// The system's code page 936 gives the user-defined areas of GBK (and a few unassigned
// places) characters of the private use area; iconv's CP936, on the other systems, refuses
// them. Refusing them here too keeps both systems taking and refusing the same texts.
bool HasPrivateUse(std::u16string_view utf16) {
  for (char16_t c : utf16) {
    if (c >= 0xE000 && c <= 0xF8FF) return true;
  }
  return false;
}

}  // namespace

std::optional<std::u16string> GbkToUtf16(std::string_view gbk) {
  if (gbk.empty()) return std::u16string();
  if (code_page_detail::HasEuroByte(gbk)) return std::nullopt;
  const int size = static_cast<int>(gbk.size());
  const int length =
      ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::u16string utf16(static_cast<size_t>(length), u'\0');
  if (::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), size,
                            reinterpret_cast<wchar_t*>(utf16.data()), length) != length ||
      HasPrivateUse(utf16)) {
    return std::nullopt;
  }
  return utf16;
}

std::optional<std::string> Utf16ToGbk(std::u16string_view utf16) {
  if (utf16.empty()) return std::string();
  if (HasPrivateUse(utf16) || !Utf16ToUtf8(utf16)) return std::nullopt;  // no lone surrogate
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(utf16.data());
  const int size = static_cast<int>(utf16.size());
  // No best fit: a character without a GBK form fails instead of becoming a look-alike.
  BOOL usedDefault = FALSE;
  const int length = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0,
                                           nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string gbk(static_cast<size_t>(length), '\0');
  if (::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, size, gbk.data(), length, nullptr,
                            &usedDefault) != length ||
      usedDefault) {
    return std::nullopt;
  }
  return gbk;
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  std::optional<std::u16string> utf16 = GbkToUtf16(gbk);
  if (!utf16) return std::nullopt;
  return Utf16ToUtf8(*utf16);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  std::optional<std::u16string> utf16 = Utf8ToUtf16(utf8);
  if (!utf16) return std::nullopt;
  return Utf16ToGbk(*utf16);
}

}  // namespace kelvane
