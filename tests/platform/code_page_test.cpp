#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// "已导出" in GBK.
const std::string kExported = "\xD2\xD1\xB5\xBC\xB3\xF6";

TEST(CodePage, RoundTripsBetweenGbkAndUtf8) {
  EXPECT_EQ(Gbk("已导出"), kExported);
  EXPECT_EQ(GbkToUtf8(kExported), std::optional<std::string>("已导出"));
  EXPECT_EQ(GbkToUtf8(""), std::optional<std::string>(""));
  EXPECT_EQ(Utf8ToGbk("abc 123"), std::optional<std::string>("abc 123"));
}

TEST(CodePage, RoundTripsBetweenGbkAndUtf16) {
  auto wide = GbkToUtf16(kExported);
  ASSERT_TRUE(wide);
  EXPECT_EQ(*wide, u"已导出");
  EXPECT_EQ(Utf16ToGbk(*wide), std::optional<std::string>(kExported));
}

TEST(CodePage, BadBytesFailInsteadOfGuessing) {
  EXPECT_FALSE(GbkToUtf8("\xD2"));  // a lead byte cut off at the end
  EXPECT_FALSE(
      GbkToUtf8("ab\xFF"
                "cd"));                         // a byte that is no GBK character
  EXPECT_FALSE(Utf8ToGbk("\xC3"));              // truncated UTF-8
  EXPECT_FALSE(Utf8ToGbk("\xF0\x9F\x98\x80"));  // an emoji has no GBK form
  EXPECT_FALSE(Utf16ToGbk(u"\xD800"));          // a lone surrogate
}

TEST(CodePage, LossyConversionKeepsWhatItCan) {
  EXPECT_EQ(GbkToUtf8Lossy(kExported + "\xFF" + "a"),
            "已导出\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(GbkToUtf8Lossy("x\xD2"), "x\xEF\xBF\xBD");
}

TEST(CodePage, LeadByteRangeIs81ToFE) {
  EXPECT_FALSE(IsLeadByte('\x80'));
  EXPECT_TRUE(IsLeadByte('\x81'));
  EXPECT_TRUE(IsLeadByte('\xFE'));
  EXPECT_FALSE(IsLeadByte('\xFF'));
  EXPECT_FALSE(IsLeadByte('<'));
}

}  // namespace
}  // namespace kelvane
