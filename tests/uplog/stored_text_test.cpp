#include "uplog/stored_text.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace kelvane {
namespace {

TEST(StoredText, GbkGoesInAsUtf8) {
  EXPECT_EQ(ToStoredText("3200121140"), std::optional<std::string>("3200121140"));
  EXPECT_EQ(ToStoredText(""), std::optional<std::string>(""));
  EXPECT_EQ(ToStoredText(Gbk("已导出")), std::optional<std::string>("已导出"));
  EXPECT_EQ(ToStoredText("12\xD2"), std::nullopt);  // lead byte cut off
}

TEST(StoredText, ReadsBackAsGbkMarkingWhatHasNoGbkForm) {
  struct Case {
    const char* stored;
    std::string gbk;
  };
  const Case cases[] = {
      {"2012-05-03 09:04:07", "2012-05-03 09:04:07"},
      {"已导出", Gbk("已导出")},
      {"a\xFF"
       "b",
       "a?b"},  // a byte that begins no UTF-8 character
      {"a\x80\x80"
       "b",
       "a??b"},  // stray continuation bytes
      {"\xE5\xB7"
       "b",
       "?b"},                              // a character cut short
      {"\xF0\x9F\x98\x80已", Gbk("?已")},  // a character GBK has no form for
      {"\xC0\xAF", "??"},                  // an overlong form
      {"\xED\xA0\x80", "?"},               // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(FromStoredText(c.stored), c.gbk) << c.stored;
}

}  // namespace
}  // namespace kelvane
