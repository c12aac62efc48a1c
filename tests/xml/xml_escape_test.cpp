// Escaping and unescaping of values, and the entity table behind UnescapeMarkup.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "platform/code_page.h"
#include "xml/xml_document.h"
#include "xml/xml_entities.h"

namespace kelvane {
namespace {

TEST(EscapeMarkup, ReplacesMarkupCharactersByReferences) {
  const struct {
    const char* text;
    int flags;
    const char* escaped;
  } cases[] = {
      {"a<b>c&d'e\"f", 0, "a&lt;b&gt;c&amp;d'e\"f"},
      {"a<b>c&d'e\"f", XmlDocument::kEscapeQuotes, "a&lt;b&gt;c&amp;d&apos;e&quot;f"},
      {"&lt;&#60;&#x3c;&_x;&:y;&\xB0\xA1;", XmlDocument::kKeepReferences,
       "&lt;&#60;&#x3c;&_x;&:y;&\xB0\xA1;"},
      {"&a b; &1x; &; &", XmlDocument::kKeepReferences, "&amp;a b; &amp;1x; &amp;; &amp;"},
      {"&lt;", 0, "&amp;lt;"},
      {"", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XmlDocument::EscapeMarkup(c.text, c.flags), c.escaped) << c.text;
  EXPECT_EQ(XmlDocument::EscapeMarkup(nullptr, 0), "");
}

TEST(EscapeMarkup, NeverTestsATrailByte) {
  // Trail bytes lie at 0x40 and above, so markup characters cannot hide in them; what matters is
  // that characters are taken whole and a lead byte at the end is kept.
  const std::string text = Gbk("销售") + "<" + "\x81\x40" + "\xB0";
  EXPECT_EQ(XmlDocument::EscapeMarkup(text.c_str(), 0), Gbk("销售") + "&lt;\x81\x40\xB0");
}

TEST(UnescapeMarkup, ResolvesReferencesTheCodePageCanShow) {
  const struct {
    std::string text;
    std::string plain;
  } cases[] = {
      {"&lt;", "<"},
      {"&#60;", "<"},
      {"&#x3C;", "<"},
      {"&#X3c;", "<"},
      {"&LT;", "<"},
      {"&Lt;&gT;&AMP;&Quot;&apos;", "<>&\"'"},
      {"&#00000060;", "<"},  // nine characters between "&" and ";"
      {"&#x0x3c;", "<"},     // read as the standard conversion reads it
      {"&# 60;", "<"},
      {"&#60x;", "<"},        // reading stops at the first character that is no digit
      {"&sigma;", Gbk("Σ")},  // the capital spelling wins
      {"&Sigma;", Gbk("Σ")},
      {"&alpha;", Gbk("Α")},
      {"&euro;", "\x80"},
      {"&rarr;", "&rarr;"},  // resolves to the double arrow, which GBK does not have
      {"&mdash;&hellip;&times;", Gbk("—…×")},
      {"a &lt; b &amp;&amp; c", "a < b && c"},
      {Gbk("机&lt;动"), Gbk("机<动")},
      // Copied unchanged: unknown names, code 0, characters outside the code page, no ";" in
      // ten characters, bytes above 0x7F in the name.
      {"&unknown;", "&unknown;"},
      {"&#0;&#x0;&#;&#x;&;", "&#0;&#x0;&#;&#x;&;"},
      {"&#65536;", "&#65536;"},
      {"&nbsp;", "&nbsp;"},
      {"&#000000060;", "&#000000060;"},
      {"&amp", "&amp"},
      {"&l\xB0\xA1;", "&l\xB0\xA1;"},
      {"&", "&"},
      {"&&lt;", "&<"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlDocument::UnescapeMarkup(c.text.c_str()), c.plain) << c.text;
    EXPECT_EQ(XmlDocument::UnescapeMarkup(c.text.c_str(), static_cast<int>(c.text.size())),
              c.plain);
  }
}

TEST(UnescapeMarkup, StopsAtTheGivenLength) {
  EXPECT_EQ(XmlDocument::UnescapeMarkup("&lt;x", 3), "&lt");
  EXPECT_EQ(XmlDocument::UnescapeMarkup("&lt;x", 4), "<");
  EXPECT_EQ(XmlDocument::UnescapeMarkup("&lt;x", 0), "");
  EXPECT_EQ(XmlDocument::UnescapeMarkup(nullptr), "");
}

// Entries of the bucketed table as (name, code point).
std::multimap<int, std::pair<std::string, int>> TableEntries() {
  std::multimap<int, std::pair<std::string, int>> entries;
  for (int bucket = 0; bucket < kEntityBucketCount; ++bucket) {
    for (const char* entry = EntityBucket(bucket); *entry;) {
      const int length = entry[0] - '0';
      entries.emplace(bucket, std::make_pair(std::string(entry + 5, length),
                                             std::stoi(std::string(entry + 1, 4))));
      entry += 5 + length;
    }
  }
  return entries;
}

std::string Lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

TEST(EntityTable, HoldsHtml401AndAposInHashedBuckets) {
  const auto entries = TableEntries();
  EXPECT_EQ(entries.size(), 253u);
  std::set<int> used;
  std::set<std::string> names;
  std::map<std::string, int> spellings;
  for (const auto& [bucket, entry] : entries) {
    const auto& [name, code] = entry;
    used.insert(bucket);
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_GE(name.size(), 2u);
    EXPECT_LE(name.size(), 8u);
    int sum = 0;
    for (char c : Lower(name)) sum += static_cast<unsigned char>(c);
    EXPECT_EQ(sum % kEntityBucketCount, bucket) << name;
    ++spellings[Lower(name)];
  }
  EXPECT_EQ(kEntityBucketCount - static_cast<int>(used.size()), 37);
  int pairs = 0;
  for (const auto& [name, count] : spellings) pairs += count == 2;
  EXPECT_EQ(pairs, 64);
  for (const char* name : {"quot", "amp", "apos", "lt", "gt"})
    EXPECT_TRUE(names.count(name)) << name;
  EXPECT_EQ(LookUpEntity("quot"), 34);
  EXPECT_EQ(LookUpEntity("apos"), 39);
  EXPECT_EQ(LookUpEntity("thetasym"), 977);
  EXPECT_EQ(LookUpEntity("diams"), 9830);
  EXPECT_EQ(LookUpEntity("nonesuch"), 0);
}

TEST(EntityTable, CapitalSpellingComesFirstAndWins) {
  const auto entries = TableEntries();
  std::map<std::string, int> firstCode;
  for (const auto& [bucket, entry] : entries) {
    const auto& [name, code] = entry;
    const auto [first, inserted] = firstCode.emplace(Lower(name), code);
    if (!inserted) {
      EXPECT_EQ(Lower(name), name) << "the small spelling of " << name << " comes second";
    }
  }
  for (const auto& [bucket, entry] : entries) {
    EXPECT_EQ(LookUpEntity(entry.first), firstCode[Lower(entry.first)]) << entry.first;
  }
  EXPECT_EQ(LookUpEntity("sigma"), 931);
  EXPECT_EQ(LookUpEntity("yuml"), 376);
  EXPECT_EQ(LookUpEntity("dagger"), 8225);
  EXPECT_EQ(LookUpEntity("prime"), 8243);
  EXPECT_EQ(LookUpEntity("larr"), 8656);
}

}  // namespace
}  // namespace kelvane
