// Escaping and unescaping of values, and the entity names UnescapeMarkup resolves.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "xml/xml_document.h"
#include "xml/xml_entities.h"

namespace kelvane {
namespace {

// With flags 0, only <, > and & are escaped. kEscapeQuotes adds ' and ". kKeepReferences keeps an
// & that starts a reference closed by ";" with a proper name or number; "&a b;", "&1x;", "&;" and
// a bare "&" still become "&amp;".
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
  // The escaped text appears in the message so a failing case can be found.
  for (const auto& c : cases)
    EXPECT_EQ(XmlDocument::EscapeMarkup(c.text, c.flags), c.escaped) << c.text;
  // A null text escapes like an empty one.
  EXPECT_EQ(XmlDocument::EscapeMarkup(nullptr, 0), "");
}

TEST(EscapeMarkup, NeverTestsATrailByte) {
  // Trail bytes lie at 0x40 and above, so markup characters cannot hide in them; what matters is
  // that characters are taken whole and a lead byte at the end is kept.
  const std::string text = Gbk("销售") + "<" + "\x81\x40" + "\xB0";
  // The two-byte pair after "<" and the lone final byte both come out unchanged.
  EXPECT_EQ(XmlDocument::EscapeMarkup(text.c_str(), 0), Gbk("销售") + "&lt;\x81\x40\xB0");
}

// Names match in any letter case. Numeric references take decimal or hex with "x" or "X". At most
// nine characters may stand between "&" and ";": "&#00000060;" resolves, while "&#000000060;" is
// copied. In "&&lt;" the first "&" starts no reference and is copied, and reading resumes at the
// second "&".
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
    // The call with an explicit length must give the same result as the call that reads up to the
    // terminating zero.
    EXPECT_EQ(XmlDocument::UnescapeMarkup(c.text.c_str(), static_cast<int>(c.text.size())),
              c.plain);
  }
}

TEST(UnescapeMarkup, StopsAtTheGivenLength) {
  // With length 3 the ";" lies outside the text, so the reference is not closed and is copied as
  // it stands.
  EXPECT_EQ(XmlDocument::UnescapeMarkup("&lt;x", 3), "&lt");
  EXPECT_EQ(XmlDocument::UnescapeMarkup("&lt;x", 4), "<");
  // A length of 0 and a null text both give an empty result.
  EXPECT_EQ(XmlDocument::UnescapeMarkup("&lt;x", 0), "");
  EXPECT_EQ(XmlDocument::UnescapeMarkup(nullptr), "");
}

// HTML 4.01's character entities and "apos", spelled as the standard spells them, with the
// code points it gives them.
const struct {
  // The name is spelled without the "&" and the ";".
  const char* name;
  int codePoint;
} kEntities[] = {
    {"nbsp", 160},    {"iexcl", 161},   {"cent", 162},     {"pound", 163},   {"curren", 164},
    {"yen", 165},     {"brvbar", 166},  {"sect", 167},     {"uml", 168},     {"copy", 169},
    {"ordf", 170},    {"laquo", 171},   {"not", 172},      {"shy", 173},     {"reg", 174},
    {"macr", 175},    {"deg", 176},     {"plusmn", 177},   {"sup2", 178},    {"sup3", 179},
    {"acute", 180},   {"micro", 181},   {"para", 182},     {"middot", 183},  {"cedil", 184},
    {"sup1", 185},    {"ordm", 186},    {"raquo", 187},    {"frac14", 188},  {"frac12", 189},
    {"frac34", 190},  {"iquest", 191},  {"Agrave", 192},   {"Aacute", 193},  {"Acirc", 194},
    {"Atilde", 195},  {"Auml", 196},    {"Aring", 197},    {"AElig", 198},   {"Ccedil", 199},
    {"Egrave", 200},  {"Eacute", 201},  {"Ecirc", 202},    {"Euml", 203},    {"Igrave", 204},
    {"Iacute", 205},  {"Icirc", 206},   {"Iuml", 207},     {"ETH", 208},     {"Ntilde", 209},
    {"Ograve", 210},  {"Oacute", 211},  {"Ocirc", 212},    {"Otilde", 213},  {"Ouml", 214},
    {"times", 215},   {"Oslash", 216},  {"Ugrave", 217},   {"Uacute", 218},  {"Ucirc", 219},
    {"Uuml", 220},    {"Yacute", 221},  {"THORN", 222},    {"szlig", 223},   {"agrave", 224},
    {"aacute", 225},  {"acirc", 226},   {"atilde", 227},   {"auml", 228},    {"aring", 229},
    {"aelig", 230},   {"ccedil", 231},  {"egrave", 232},   {"eacute", 233},  {"ecirc", 234},
    {"euml", 235},    {"igrave", 236},  {"iacute", 237},   {"icirc", 238},   {"iuml", 239},
    {"eth", 240},     {"ntilde", 241},  {"ograve", 242},   {"oacute", 243},  {"ocirc", 244},
    {"otilde", 245},  {"ouml", 246},    {"divide", 247},   {"oslash", 248},  {"ugrave", 249},
    {"uacute", 250},  {"ucirc", 251},   {"uuml", 252},     {"yacute", 253},  {"thorn", 254},
    {"yuml", 255},    {"quot", 34},     {"amp", 38},       {"lt", 60},       {"gt", 62},
    {"apos", 39},     {"OElig", 338},   {"oelig", 339},    {"Scaron", 352},  {"scaron", 353},
    {"Yuml", 376},    {"circ", 710},    {"tilde", 732},    {"ensp", 8194},   {"emsp", 8195},
    {"thinsp", 8201}, {"zwnj", 8204},   {"zwj", 8205},     {"lrm", 8206},    {"rlm", 8207},
    {"ndash", 8211},  {"mdash", 8212},  {"lsquo", 8216},   {"rsquo", 8217},  {"sbquo", 8218},
    {"ldquo", 8220},  {"rdquo", 8221},  {"bdquo", 8222},   {"dagger", 8224}, {"Dagger", 8225},
    {"permil", 8240}, {"lsaquo", 8249}, {"rsaquo", 8250},  {"euro", 8364},   {"fnof", 402},
    {"Alpha", 913},   {"Beta", 914},    {"Gamma", 915},    {"Delta", 916},   {"Epsilon", 917},
    {"Zeta", 918},    {"Eta", 919},     {"Theta", 920},    {"Iota", 921},    {"Kappa", 922},
    {"Lambda", 923},  {"Mu", 924},      {"Nu", 925},       {"Xi", 926},      {"Omicron", 927},
    {"Pi", 928},      {"Rho", 929},     {"Sigma", 931},    {"Tau", 932},     {"Upsilon", 933},
    {"Phi", 934},     {"Chi", 935},     {"Psi", 936},      {"Omega", 937},   {"alpha", 945},
    {"beta", 946},    {"gamma", 947},   {"delta", 948},    {"epsilon", 949}, {"zeta", 950},
    {"eta", 951},     {"theta", 952},   {"iota", 953},     {"kappa", 954},   {"lambda", 955},
    {"mu", 956},      {"nu", 957},      {"xi", 958},       {"omicron", 959}, {"pi", 960},
    {"rho", 961},     {"sigmaf", 962},  {"sigma", 963},    {"tau", 964},     {"upsilon", 965},
    {"phi", 966},     {"chi", 967},     {"psi", 968},      {"omega", 969},   {"thetasym", 977},
    {"upsih", 978},   {"piv", 982},     {"bull", 8226},    {"hellip", 8230}, {"prime", 8242},
    {"Prime", 8243},  {"oline", 8254},  {"frasl", 8260},   {"weierp", 8472}, {"image", 8465},
    {"real", 8476},   {"trade", 8482},  {"alefsym", 8501}, {"larr", 8592},   {"uarr", 8593},
    {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},    {"crarr", 8629},  {"lArr", 8656},
    {"uArr", 8657},   {"rArr", 8658},   {"dArr", 8659},    {"hArr", 8660},   {"forall", 8704},
    {"part", 8706},   {"exist", 8707},  {"empty", 8709},   {"nabla", 8711},  {"isin", 8712},
    {"notin", 8713},  {"ni", 8715},     {"prod", 8719},    {"sum", 8721},    {"minus", 8722},
    {"lowast", 8727}, {"radic", 8730},  {"prop", 8733},    {"infin", 8734},  {"ang", 8736},
    {"and", 8743},    {"or", 8744},     {"cap", 8745},     {"cup", 8746},    {"int", 8747},
    {"there4", 8756}, {"sim", 8764},    {"cong", 8773},    {"asymp", 8776},  {"ne", 8800},
    {"equiv", 8801},  {"le", 8804},     {"ge", 8805},      {"sub", 8834},    {"sup", 8835},
    {"nsub", 8836},   {"sube", 8838},   {"supe", 8839},    {"oplus", 8853},  {"otimes", 8855},
    {"perp", 8869},   {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},  {"lfloor", 8970},
    {"rfloor", 8971}, {"lang", 9001},   {"rang", 9002},    {"loz", 9674},    {"spades", 9824},
    {"clubs", 9827},  {"hearts", 9829}, {"diams", 9830},
};

// `name` with its ASCII letters in one case.
std::string Lower(std::string name) {
  // The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
  // values, which the C library does not allow.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}
// Same as Lower, but with std::toupper and the same unsigned char cast.
std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The expected map is keyed by lower-case name. A spelling with a capital overwrites the entry,
// while an all-lower-case spelling only emplaces, so the capital spelling wins in either table
// order. For example, "dagger" 8224 is stored first and then "Dagger" overwrites it with 8225.
// "Sigma" 931 comes first, so "sigma" cannot replace it.
TEST(LookUpEntity, FindsEveryNameInAnyLetterCase) {
  // Where two names differ only in letter case, a look-up cannot tell them apart: the
  // spelling with a capital wins.
  std::map<std::string, int> expected;
  for (const auto& entity : kEntities) {
    if (Lower(entity.name) != entity.name) {
      expected[Lower(entity.name)] = entity.codePoint;
    } else {
      expected.emplace(entity.name, entity.codePoint);
    }
  }
  // Each name, as listed, in lower case and in upper case, must give the one value its lower-case
  // key holds.
  for (const auto& entity : kEntities) {
    const int codePoint = expected.at(Lower(entity.name));
    EXPECT_EQ(LookUpEntity(entity.name), codePoint) << entity.name;
    EXPECT_EQ(LookUpEntity(Lower(entity.name)), codePoint) << entity.name;
    EXPECT_EQ(LookUpEntity(Upper(entity.name)), codePoint) << entity.name;
  }
  // Pins a few results directly rather than through the map. "larr" gives the code point of
  // "lArr", "yuml" that of "Yuml", and mixed-case spellings such as "Lt" and "aMp" resolve too.
  const struct {
    const char* name;
    int codePoint;
  } spellings[] = {{"sigma", 931}, {"SIGMA", 931}, {"sigmaf", 962},  {"eth", 208},
                   {"thorn", 222}, {"yuml", 376},  {"dagger", 8225}, {"prime", 8243},
                   {"larr", 8656}, {"aelig", 198}, {"Lt", 60},       {"aMp", 38}};
  for (const auto& spelling : spellings)
    EXPECT_EQ(LookUpEntity(spelling.name), spelling.codePoint) << spelling.name;
}

TEST(LookUpEntity, RejectsWhatIsNoEntityName) {
  // The names are string_views so that one with an embedded zero byte can be tested. "lt" followed
  // by "\0" has length 3 and must not match "lt", so the look-up reads the whole view. A prefix,
  // an extension, or a name with ";", "&" or white space around it must not match either.
  const std::string_view names[] = {
      "", "nonesuch", "#60", "x3c", "\xB0\xA1",
      // Names cut short or run on, and the letters of a name in another order.
      "l", "lte", "su", "sup4", "sigm", "sigmaff", "thetasy", "thetasymx", "frac1", "tl", "pma",
      // A name with more around it.
      "lt;", "&lt", " lt", "l t", std::string_view("lt\0", 3), "lt\xB0",
      // An entry as the table keeps it.
      "60216Oslash"};
  // A result of 0 means the name was not found.
  for (const std::string_view name : names) EXPECT_EQ(LookUpEntity(name), 0) << name;
}

}  // namespace
}  // namespace kelvane
