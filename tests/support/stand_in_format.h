#pragma once

// What the tests know of the tax-disk stand-in's public data format.

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace kelvane {

// The 40 disk field names in the device's order: the columns invoices.tsv may name, and the
// order in which a query delivers each invoice's values.
inline const std::vector<std::string>& StandInFieldOrder() {
  static const std::vector<std::string> fields = {
      "jshj",   "bhsj",      "zzsse",     "field4", "zzssl",  "clsbdh", "ghdw",  "scqymc",
      "cllx",   "cpxh",      "cd",        "hgzs",   "jkzmsh", "sjdh",   "fdjhm", "dh",
      "zh",     "dz",        "khyh",      "dw",     "xcrs",   "kpr",    "sfzhm", "tpdm",
      "tphm",   "fpstate",   "fpdm",      "fphm",   "skm",    "kprq",   "kpsj",  "xhdwmc",
      "nsrsbh", "zgswjg_mc", "zgswjg_dm", "jqbh",   "bz",     "zfr",    "zfrq",  "zfsj"};
  return fields;
}

// The day `days` days before today, as the disk writes dates (YYYYMMDD), in local time.
inline std::string DaysAgo(int days) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  local.tm_mday -= days;
  local.tm_hour = 12;  // clear of any daylight-saving change at midnight
  std::mktime(&local);
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

}  // namespace kelvane
