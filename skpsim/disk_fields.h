#pragma once

// The 40 values that the device delivers for one invoice, named and ordered as it
// delivers them. invoices.tsv names its columns with these words.

#include <array>
#include <string>
#include <string_view>

namespace kelvane::skpsim {

inline constexpr size_t kDiskFieldCount = 40;

inline constexpr std::array<std::string_view, kDiskFieldCount> kDiskFields = {
    "jshj",   "bhsj",      "zzsse",     "field4", "zzssl",  "clsbdh", "ghdw",  "scqymc",
    "cllx",   "cpxh",      "cd",        "hgzs",   "jkzmsh", "sjdh",   "fdjhm", "dh",
    "zh",     "dz",        "khyh",      "dw",     "xcrs",   "kpr",    "sfzhm", "tpdm",
    "tphm",   "fpstate",   "fpdm",      "fphm",   "skm",    "kprq",   "kpsj",  "xhdwmc",
    "nsrsbh", "zgswjg_mc", "zgswjg_dm", "jqbh",   "bz",     "zfr",    "zfrq",  "zfsj"};

// One invoice as the device delivers it: the values in disk order.
using DiskInvoice = std::array<std::string, kDiskFieldCount>;

// The position of a field in disk order; kDiskFieldCount for a name that is none.
constexpr size_t DiskFieldIndex(std::string_view name) {
  for (size_t i = 0; i < kDiskFieldCount; ++i) {
    if (kDiskFields[i] == name) return i;
  }
  return kDiskFieldCount;
}

}  // namespace kelvane::skpsim
