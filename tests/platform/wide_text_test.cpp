/*
 * Tests the UTF-8 and UTF-16 converters: exact round trips, and std::nullopt for any input that is
 * not well formed rather than a converted guess. On Windows the wide forms are checked to be
 * UTF-16.
 */
#include "platform/wide_text.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(WideText, RoundTripsEveryKindOfCharacter) {
  // ASCII, two-byte, three-byte (Chinese) and four-byte (a surrogate pair) characters.
  const std::string utf8 = "C:\\\xC3\xA9\xE7\xA8\x8E\xE5\x8A\xA1\\\xF0\x9F\x98\x80.xml";
  const std::u16string utf16 = u"C:\\\u00E9\u7A0E\u52A1\\\U0001F600.xml";
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  EXPECT_EQ(Utf8ToUtf16(""), std::u16string());
  EXPECT_EQ(Utf16ToUtf8(u""), std::string());
  // The length is given explicitly so the embedded NUL is converted as a character instead of
  // ending the string.
  EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  // U+10FFFF is the highest code point accepted; one step above it is refused in the next test.
  EXPECT_EQ(Utf8ToUtf16("\xF4\x8F\xBF\xBF"), std::u16string(u"\U0010FFFF"));
}

TEST(WideText, RefusesWhatIsNotWellFormedUtf8) {
  for (const char* bad : {
           "\x80",              // a continuation byte alone
           "\xC0\xAF",          // overlong '/'
           "\xC1\xBF",          // overlong
           "\xE0\x80\xAF",      // overlong '/'
           "\xF0\x80\x80\xAF",  // overlong '/'
           "\xED\xA0\x80",      // a surrogate
           "\xF4\x90\x80\x80",  // above U+10FFFF
           "\xF5\x80\x80\x80",  // no such lead byte
           "\xFF",              //
           "\xE7\xA8",          // cut off
           "\xE7\x41\x8E",      // continuation missing
           "\xD6\xD0",          // GBK bytes, not UTF-8
       }) {
    EXPECT_EQ(Utf8ToUtf16(bad), std::nullopt) << testing::PrintToString(std::string(bad));
  }
}

TEST(WideText, RefusesUnpairedSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), std::nullopt);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), std::nullopt);
  // A high surrogate must be followed by a low one, and a low surrogate cannot come first, even
  // when its partner follows in the wrong order.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'\xD800', u'a'}), std::nullopt);
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'\xDC00', u'\xD800'}), std::nullopt);
}

#ifdef _WIN32
TEST(WideText, WideIsUtf16) {
  EXPECT_EQ(Utf8ToWide("\xE7\xA8\x8E"), std::wstring(L"\u7A0E"));
  EXPECT_EQ(WideToUtf8(L"\u7A0E"), std::string("\xE7\xA8\x8E"));
  EXPECT_EQ(Utf8ToWide("\xC0\xAF"), std::nullopt);
}
#endif

}  // namespace
}  // namespace kelvane
