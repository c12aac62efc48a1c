#pragma once

// What the tests know of the tax-disk stand-in's public data format.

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

}  // namespace kelvane
