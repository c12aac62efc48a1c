#pragma once

// A demo tax disk: realistic motor-vehicle sales invoices of a car dealer in Hangzhou,
// issued over the last days. The same options give the same bytes.

#include <cstdint>
#include <string>

namespace kelvane::skpsim {

struct DemoOptions {
  uint64_t seed = 1;
  int days = 7;       // the invoices are issued from `days` - 1 days before `today` up to it
  int count = 12;     // invoices on the disk, of every state
  std::string today;  // YYYYMMDD
  std::string number = "661551234567";
};

// disk.ini (UTF-8) for the demo disk.
std::string DemoDiskIni(const DemoOptions& options);

// invoices.tsv (UTF-8): the header and `count` invoices in the order of issue.
std::string DemoInvoices(const DemoOptions& options);

}  // namespace kelvane::skpsim
