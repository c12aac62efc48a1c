// The four exports of libzentrik.so. This file must not include <stdlib.h> (nor <cstdlib>):
// its strtoull would conflict with the one defined here.

#include "zentrik.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

// On Windows the export table comes from zentrik.def, which names exactly these four.
#ifdef _WIN32
#define ZENTRIK_EXPORT extern "C"
#else
#define ZENTRIK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit; any other character keeps its own byte value.
unsigned char HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c;
}

// The C locale's white space; the parse must not depend on the caller's locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The value of c as a digit of any base up to 36, or 36 when c is no digit at all.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

// The parse behind the exported strtoull. On texts of a few characters it also reads like atoi,
// which is how the parts of a date are read.
uint64_t ParseUnsigned(const char* text, char** end, int32_t base) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      IsHexDigit(p[2])) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = *p == '0' ? 8 : 10;
  }
  if (base < 2 || base > 36) {
    if (end != nullptr) *end = const_cast<char*>(text);
    return 0;
  }

  constexpr uint64_t maxValue = std::numeric_limits<uint64_t>::max();
  const uint64_t cutoff = maxValue / static_cast<uint64_t>(base);
  const uint64_t cutoffDigit = maxValue % static_cast<uint64_t>(base);
  const char* digits = p;
  uint64_t value = 0;
  bool overflow = false;
  while (DigitValue(*p) < static_cast<unsigned>(base)) {
    const unsigned digit = DigitValue(*p++);
    // Once the number has overflowed, the rest of its digits are consumed but not added.
    overflow = overflow || value > cutoff || (value == cutoff && digit > cutoffDigit);
    if (!overflow) value = value * static_cast<uint64_t>(base) + digit;
  }
  if (end != nullptr) *end = const_cast<char*>(p == digits ? text : p);
  if (overflow) return maxValue;
  return negative ? 0 - value : value;
}

// The decimal value of date[start, start + count), cut short at the text's end, read as atoi
// reads a text: an empty part reads as 0.
int32_t DatePart(const char* date, size_t length, size_t start, size_t count) {
  char part[5] = {};
  std::memcpy(part, date + start, length - start < count ? length - start : count);
  return static_cast<int32_t>(ParseUnsigned(part, nullptr, 10));
}

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t MonthLength(int32_t month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    default:
      return 30;
  }
}

}  // namespace

ZENTRIK_EXPORT int32_t HexToAscii(const unsigned char* data, char* out, int32_t length) {
  // A count whose double is no int32_t could not be reported: refuse it like an empty one.
  if (length <= 0 || length > std::numeric_limits<int32_t>::max() / 2) return 0;
  for (int32_t i = 0; i < length; ++i) {
    out[2 * i] = hexDigits[data[i] >> 4];
    out[2 * i + 1] = hexDigits[data[i] & 0x0F];
  }
  return 2 * length;
}

ZENTRIK_EXPORT int32_t AsciiToHex(const char* text, unsigned char* out, int32_t length) {
  if (length % 2 != 0) return -1;
  const int32_t steps = length > 0 ? length / 2 : 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (int32_t i = 0; i < steps; ++i) {
    // A space fills a whole step on its own, so the reading never runs past length.
    if (*p == ' ') {
      ++p;
      continue;
    }
    out[i] = static_cast<unsigned char>((HexValue(p[0]) << 4) | HexValue(p[1]));
    p += 2;
  }
  return steps;
}

ZENTRIK_EXPORT uint64_t strtoull(const char* text, char** end, int32_t base) {
  return ParseUnsigned(text, end, base);
}

ZENTRIK_EXPORT void GetBeforeDate(const char* date, char* out) {
  const size_t length = std::strlen(date);
  // The day starts at the seventh character; a shorter input has no day to read.
  if (length < 6) return;
  int32_t year = DatePart(date, length, 0, 4);
  int32_t month = DatePart(date, length, 4, 2);
  int32_t day = DatePart(date, length, 6, 2);
  if (day != 1) {
    --day;
  } else if (month == 1) {
    --year;
    month = 12;
    day = 31;
  } else if (month == 3) {
    month = 2;
    day = IsLeapYear(year) ? 29 : 28;
  } else {
    --month;
    day = MonthLength(month);
  }
  // Parts that are no valid date can take up to 5 + 3 + 3 characters.
  char text[16];
  const int written = std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  std::memcpy(out, text, static_cast<size_t>(written));
}

static_assert(std::is_same_v<decltype(&HexToAscii), ZentrikHexToAsciiFn>);
static_assert(std::is_same_v<decltype(&AsciiToHex), ZentrikAsciiToHexFn>);
static_assert(std::is_same_v<decltype(&strtoull), ZentrikStrtoullFn>);
static_assert(std::is_same_v<decltype(&GetBeforeDate), ZentrikGetBeforeDateFn>);
