#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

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
  // The user-defined areas of GBK and its unassigned places convert to nothing on either
  // system, and so does the private use area they would map to.
  for (const char* undefined :
       {"\xAA\xA1", "\xA1\x40", "\xFE\xFE", "\xFE\x50", "\xD7\xFA", "\xA6\xD9", "\x81\x7F"}) {
    EXPECT_FALSE(GbkToUtf16(undefined)) << testing::PrintToString(std::string(undefined));
  }
  EXPECT_FALSE(Utf16ToGbk(u"\xE000"));
}

// Code page 936 reads a byte 0x80 where a character begins as the euro sign; GBK has no such
// character, and a reader of the tax file takes it for none, so neither system converts it.
// As the second byte of a pair it is GBK.
TEST(CodePage, NoSystemTakesTheByte80ForACharacter) {
  for (const std::string refused : {"\x80", "a\x80", "\x80z", "\xB0\xA1\x80"}) {
    EXPECT_FALSE(GbkToUtf8(refused)) << testing::PrintToString(refused);
    EXPECT_FALSE(GbkToUtf16(refused)) << testing::PrintToString(refused);
  }
  EXPECT_EQ(GbkToUtf8("\x81\x80"), std::optional<std::string>("\xE4\xBA\x90"));  // 亐
  EXPECT_EQ(GbkToUtf8Lossy("a\x80z"), "a\xEF\xBF\xBDz");
}

TEST(CodePage, LossyConversionKeepsWhatItCan) {
  EXPECT_EQ(GbkToUtf8Lossy(kExported + "\xFF" + "a"),
            "已导出\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(GbkToUtf8Lossy("x\xD2"), "x\xEF\xBF\xBD");
}

// Every single byte, every lead byte with every byte after it, and every character of the
// Basic Multilingual Plane, converted one by one, written down as "input output" lines and
// hashed: iconv's CP936 and the system's code page 936 (with the private use area left out)
// take, refuse and map each of them alike.
TEST(CodePage, TheWholeCodePageConvertsAlikeOnBothSystems) {
  std::string table;
  char hex[8];
  auto bytes = [&](std::string_view text) {
    for (unsigned char c : text) {
      std::snprintf(hex, sizeof hex, "%02X", c);
      table += hex;
    }
  };
  auto fromGbk = [&](const std::string& gbk) {
    bytes(gbk);
    std::optional<std::u16string> utf16 = GbkToUtf16(gbk);
    table += utf16 ? " " : " -";
    for (char16_t unit : utf16.value_or(u"")) {
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
      table += hex;
    }
    table += "\n";
  };
  for (int b = 0; b < 256; ++b) fromGbk(std::string(1, static_cast<char>(b)));
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      fromGbk(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  for (int unit = 1; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    std::snprintf(hex, sizeof hex, "U%04X ", unit);
    table += hex;
    std::optional<std::string> gbk = Utf16ToGbk(std::u16string(1, static_cast<char16_t>(unit)));
    if (gbk) {
      bytes(*gbk);
    } else {
      table += "-";
    }
    table += "\n";
  }
  std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
  for (unsigned char c : table) hash = (hash ^ c) * 0x100000001B3u;
  EXPECT_EQ(hash, 0xF9EF41A6F6E69917u);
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
