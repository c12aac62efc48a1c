/*
 * Converts between the program's GBK strings and the windows' UTF-16, falling back to lossy forms
 * when a strict conversion fails.
 */
#include "win32/wide_text.h"

#include "platform/code_page.h"
#include "platform/wide_text.h"

namespace kelvane {

std::wstring Wide(const std::string& gbk) {
  if (std::optional<std::u16string> utf16 = GbkToUtf16(gbk)) {
    return std::wstring(utf16->begin(), utf16->end());
  }
  // Going through UTF-8 with bad bytes replaced keeps the rest of the text readable.
  return Utf8ToWide(GbkToUtf8Lossy(gbk)).value_or(std::wstring());
}

std::string Narrow(const std::wstring& wide) {
  std::u16string utf16(wide.begin(), wide.end());
  if (std::optional<std::string> gbk = Utf16ToGbk(utf16)) return *gbk;
  std::string replaced;
  for (char16_t unit : utf16) {
    // Converted one unit at a time, so that only the units GBK lacks become "?".
    replaced += Utf16ToGbk(std::u16string(1, unit)).value_or("?");
  }
  return replaced;
}

std::string WindowTextGbk(HWND window) {
  // One more than the length, for the terminator GetWindowTextW writes; the resize then keeps just
  // the count it returns.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void SetWindowTextGbk(HWND window, const std::string& gbk) {
  SetWindowTextW(window, Wide(gbk).c_str());
}

}  // namespace kelvane
