// The library is loaded with dlopen(RTLD_LOCAL), as its callers must load it: linked at build
// time, its strtoull would replace the C library's one that the comparison test calls. On
// Windows LoadLibrary and GetProcAddress do the same.
#include "zentrik.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/file_system.h"
#include "platform/wide_text.h"
#endif

namespace {

constexpr uint64_t maxValue = std::numeric_limits<uint64_t>::max();
// Fills every output buffer, so that a byte the function must not write stays recognisable.
constexpr unsigned char untouched = 0xEE;

struct Zentrik {
  ZentrikHexToAsciiFn hexToAscii = nullptr;
  ZentrikAsciiToHexFn asciiToHex = nullptr;
  ZentrikStrtoullFn strtoull = nullptr;
  ZentrikGetBeforeDateFn getBeforeDate = nullptr;
};

#ifdef _WIN32
template <typename Fn>
Fn Resolve(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}
// LoadLibrary wants backslashes in a full path, and the path in UTF-16 for a folder of Chinese
// characters.
HMODULE Load(const std::string& path) {
  const std::optional<std::wstring> wide = kelvane::Utf8ToWide(kelvane::NativeSeparators(path));
  return wide ? ::LoadLibraryW(wide->c_str()) : nullptr;
}
std::string LoadError() { return "error " + std::to_string(::GetLastError()); }
#else
template <typename Fn>
Fn Resolve(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}
void* Load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
std::string LoadError() {
  const char* error = dlerror();
  return error != nullptr ? error : "";
}
#endif

// The four exports, loaded once for the whole test program.
const Zentrik& Library() {
  static const Zentrik zentrik = [] {
    Zentrik loaded;
    auto library = Load(ZENTRIK_LIBRARY);
    if (library == nullptr) return loaded;
    loaded.hexToAscii = Resolve<ZentrikHexToAsciiFn>(library, "HexToAscii");
    loaded.asciiToHex = Resolve<ZentrikAsciiToHexFn>(library, "AsciiToHex");
    loaded.strtoull = Resolve<ZentrikStrtoullFn>(library, "strtoull");
    loaded.getBeforeDate = Resolve<ZentrikGetBeforeDateFn>(library, "GetBeforeDate");
    return loaded;
  }();
  return zentrik;
}

class ZentrikTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Library().hexToAscii, nullptr) << ZENTRIK_LIBRARY << ": " << LoadError();
    ASSERT_NE(Library().asciiToHex, nullptr);
    ASSERT_NE(Library().strtoull, nullptr);
    ASSERT_NE(Library().getBeforeDate, nullptr);
  }
  const Zentrik& zentrik = Library();
};

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(ZentrikTest, HexToAsciiWritesTwoUpperCaseDigitsPerByte) {
  struct Case {
    std::string data;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {Bytes({0x0A}), "0A"},
      {Bytes({0x1F, 0xA0}), "1FA0"},
      {Bytes({0x00, 0xFF, 0x7E, 0x81}), "00FF7E81"},
  };
  for (const Case& c : cases) {
    std::string out(c.text.size() + 2, static_cast<char>(untouched));
    const auto length = static_cast<int32_t>(c.data.size());
    EXPECT_EQ(zentrik.hexToAscii(reinterpret_cast<const unsigned char*>(c.data.data()), out.data(),
                                 length),
              2 * length)
        << c.text;
    EXPECT_EQ(out, c.text + std::string(2, static_cast<char>(untouched)));
  }
}

TEST_F(ZentrikTest, HexToAsciiWritesNothingForCountsItCannotReport) {
  const unsigned char data[] = {0x12, 0x34};
  // The second count would overrun both buffers if the function took it.
  for (int32_t length : {0, -1, -2, std::numeric_limits<int32_t>::min(), 0x40000000,
                         std::numeric_limits<int32_t>::max()}) {
    std::string out(4, static_cast<char>(untouched));
    EXPECT_EQ(zentrik.hexToAscii(data, out.data(), length), 0) << length;
    EXPECT_EQ(out, std::string(4, static_cast<char>(untouched))) << length;
  }
}

TEST_F(ZentrikTest, AsciiToHexReadsPairsAndLetsASpaceTakeAStep) {
  struct Case {
    std::string text;
    int32_t length;
    int32_t result;
    std::string out;  // the output buffer after the call, untouched bytes included
  };
  const char u = static_cast<char>(untouched);
  const std::vector<Case> cases = {
      {"0a1B", 4, 2, Bytes({0x0A, 0x1B, untouched})},
      {"fFaA", 4, 2, Bytes({0xFF, 0xAA, untouched})},
      {"", 0, 0, {u, u, u}},
      {"abc", 3, -1, {u, u, u}},
      {"abcd", -3, -1, {u, u, u}},
      {"abcd", -4, 0, {u, u, u}},
      // A space is a step of its own and leaves its output position alone.
      {" 1F2", 4, 2, Bytes({untouched, 0x1F, untouched})},
      {"1F 2", 4, 2, Bytes({0x1F, untouched, untouched})},
      {"  ab", 4, 2, {u, u, u}},
      {" 1F 23", 6, 3, Bytes({untouched, 0x1F, untouched})},
      // Only the first character of a pair may be a lone space.
      {"1 ", 2, 1, Bytes({0x10 | ' ', untouched, untouched})},
      // Other characters count with their own byte value; the shifted one keeps 8 bits.
      {"G1", 2, 1, Bytes({0x71, untouched, untouched})},
      {"1G", 2, 1, Bytes({0x10 | 'G', untouched, untouched})},
      {"zz", 2, 1, Bytes({0xA0 | 'z', untouched, untouched})},
      {"\xC8"
       "0",
       2, 1, Bytes({0x80, untouched, untouched})},
      {"0\xC8", 2, 1, Bytes({0xC8, untouched, untouched})},
      // Characters beyond length are not read.
      {"12345678", 4, 2, Bytes({0x12, 0x34, untouched})},
  };
  for (const Case& c : cases) {
    std::string out(3, u);
    EXPECT_EQ(
        zentrik.asciiToHex(c.text.data(), reinterpret_cast<unsigned char*>(out.data()), c.length),
        c.result)
        << '"' << c.text << "\" " << c.length;
    EXPECT_EQ(out, c.out) << '"' << c.text << "\" " << c.length;
  }
}

TEST_F(ZentrikTest, StrtoullFollowsSignBasePrefixAndOverflowRules) {
  struct Case {
    std::string text;
    int32_t base;
    uint64_t value;
    size_t end;  // offset of the end position in text
  };
  const std::vector<Case> cases = {
      {"  -1", 10, maxValue, 4},
      {"\t\n\v\f\r 7", 10, 7, 7},
      {"+42abc", 10, 42, 3},
      {"-0", 10, 0, 2},
      {"0x1f", 0, 31, 4},
      {"0X1F", 16, 31, 4},
      {"-0x10", 16, 0 - uint64_t{16}, 5},
      {"1f", 16, 31, 2},
      // "0x" before no hexadecimal digit is the number 0 followed by the x.
      {"0xg", 16, 0, 1},
      {"0x", 0, 0, 1},
      {"0x10", 10, 0, 1},
      {"0x10", 36, 33 * 36 * 36 + 36, 4},
      {"08", 0, 0, 1},
      {"017", 0, 15, 3},
      {"17", 0, 17, 2},
      {"1012", 2, 5, 3},
      {"zZ", 36, 35 * 36 + 35, 2},
      {"18446744073709551615", 10, maxValue, 20},
      {"-18446744073709551615", 10, 1, 21},
      // Overflow: every digit is consumed, and the sign no longer matters.
      {"18446744073709551616", 10, maxValue, 20},
      {"-18446744073709551616", 10, maxValue, 21},
      {"99999999999999999999999x", 10, maxValue, 23},
      {"ffffffffffffffff", 16, maxValue, 16},
      {"10000000000000000", 16, maxValue, 17},
      {"1" + std::string(64, '0'), 2, maxValue, 65},
      {"3w5e11264sgsf", 36, maxValue, 13},
      {"3W5E11264SGSG", 36, maxValue, 13},
      {"3w5e11264sgse", 36, maxValue - 1, 13},
      // Without a digit, the end is the text itself, not after the blanks or the sign.
      {"", 10, 0, 0},
      {"   ", 10, 0, 0},
      {" -", 0, 0, 0},
      {"+x", 16, 0, 0},
      {"9", 8, 0, 0},
      // An unusable base: 0 with the end at the text.
      {"1", 1, 0, 0},
      {" 12", 37, 0, 0},
      {"12", -1, 0, 0},
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    EXPECT_EQ(zentrik.strtoull(c.text.c_str(), &end, c.base), c.value)
        << '"' << c.text << "\" base " << c.base;
    EXPECT_EQ(end, c.text.c_str() + c.end) << '"' << c.text << "\" base " << c.base;
    EXPECT_EQ(zentrik.strtoull(c.text.c_str(), nullptr, c.base), c.value);
  }
}

TEST_F(ZentrikTest, StrtoullLeavesErrnoAlone) {
  errno = 0;
  EXPECT_EQ(zentrik.strtoull("99999999999999999999", nullptr, 10), maxValue);
  EXPECT_EQ(zentrik.strtoull("1", nullptr, 99), 0u);
  EXPECT_EQ(errno, 0);
}

#ifdef _WIN32
// True when the number in `text` starts with "0x" or "0X" and no hexadecimal digit follows.
bool HasBarePrefix(const std::string& text) {
  size_t p = text.find_first_not_of(" \t\n\v\f\r");
  if (p == std::string::npos) return false;
  if (text[p] == '+' || text[p] == '-') ++p;
  return text.compare(p, 1, "0") == 0 && p + 1 < text.size() &&
         (text[p + 1] == 'x' || text[p + 1] == 'X') &&
         (p + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[p + 2])));
}
#endif

// Random texts of blanks, signs, prefixes and digits of every base, each parsed by the library
// and by the C library, which must agree on the value and on the end position.
TEST_F(ZentrikTest, StrtoullAgreesWithTheCLibrary) {
  // No "b": newer C libraries read a "0b" prefix in bases 0 and 2.
  const std::string blanks = " \t\n\v\f\r";
  const std::string body = "0123456789aAcCfFgGzZxX+- .";
  std::mt19937 random(20150301);
  auto pick = [&random](const std::string& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  auto upTo = [&random](int n) { return std::uniform_int_distribution<int>(0, n)(random); };
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 10; ++i) {
    std::string text;
    for (int n = upTo(2); n > 0; --n) text += pick(blanks);
    if (upTo(2) == 0) text += pick("+-");
    if (upTo(2) == 0) text += upTo(1) == 0 ? "0" : std::string("0") + pick("xX");
    // Long bodies reach past 64 bits in every base.
    for (int n = upTo(1) == 0 ? upTo(8) : upTo(70); n > 0; --n) {
      // Digits mostly, so that numbers get long.
      text += upTo(3) == 0 ? pick(body) : static_cast<char>('0' + upTo(9));
    }
    const int32_t base = upTo(35) == 0 ? 0 : 2 + upTo(34);
#ifdef _WIN32
    // Windows' C library reads a "0x" before a character that is no hexadecimal digit as no
    // number at all, where the C standard, and this library, read the "0".
    if ((base == 0 || base == 16) && HasBarePrefix(text)) continue;
#endif

    char* ourEnd = nullptr;
    char* theirEnd = nullptr;
    const uint64_t ours = zentrik.strtoull(text.c_str(), &ourEnd, base);
    const uint64_t theirs = std::strtoull(text.c_str(), &theirEnd, base);
    if (ours != theirs || ourEnd != theirEnd) {
      ++failures;
      ADD_FAILURE() << '"' << text << "\" base " << base << ": " << ours << " ending at "
                    << ourEnd - text.c_str() << ", C library " << theirs << " ending at "
                    << theirEnd - text.c_str();
    }
  }
}

TEST_F(ZentrikTest, GetBeforeDateWritesEightCharactersWithoutAZero) {
  struct Case {
    const char* date;
    std::string before;
  };
  const std::vector<Case> cases = {
      {"20150115", "20150114"}, {"20151231", "20151230"},    {"20150102", "20150101"},
      {"20150101", "20141231"}, {"00010101", "00001231"},    {"19000301", "19000228"},
      {"20150301", "20150228"}, {"20000301", "20000229"},    {"20120301", "20120229"},
      {"20150201", "20150131"}, {"20150401", "20150331"},    {"20150501", "20150430"},
      {"20150701", "20150630"}, {"20150801", "20150731"},    {"20151001", "20150930"},
      {"20151201", "20151130"}, {"20150301xyz", "20150228"},
  };
  for (const Case& c : cases) {
    std::string out(10, static_cast<char>(untouched));
    zentrik.getBeforeDate(c.date, out.data());
    EXPECT_EQ(out, c.before + std::string(2, static_cast<char>(untouched))) << c.date;
  }
}

// Inputs that are no date are computed through as atoi reads their parts; the text written is
// exactly as long as the formatted result.
TEST_F(ZentrikTest, GetBeforeDateComputesMalformedDatesThrough) {
  struct Case {
    const char* date;
    std::string before;
  };
  const std::vector<Case> cases = {
      {"201503", "201503-1"},     // the day is empty and reads as 0
      {"2015031", "20150228"},    // a one-digit day
      {"  150301", "00150228"},   // atoi skips blanks
      {"00000101", "-0011231"},   // the year before year 0
      {"99991301", "99991231"},   // month 13
      {"2015-1-1", "2015-1-2"},   // signed parts
      {"-999-901", "-999-1030"},  // nine characters
      {"abcdefgh", "000000-1"},   // no digits: every part reads as 0
  };
  for (const Case& c : cases) {
    std::string out(12, static_cast<char>(untouched));
    zentrik.getBeforeDate(c.date, out.data());
    EXPECT_EQ(out, c.before + std::string(12 - c.before.size(), static_cast<char>(untouched)))
        << c.date;
  }
}

TEST_F(ZentrikTest, GetBeforeDateWritesNothingForAnInputTooShortToRead) {
  for (const char* date : {"", "2", "2015", "20150"}) {
    std::string out(12, static_cast<char>(untouched));
    zentrik.getBeforeDate(date, out.data());
    EXPECT_EQ(out, std::string(12, static_cast<char>(untouched))) << '"' << date << '"';
  }
}

}  // namespace
