#pragma once

// Which invoices a query asks for: those of one invoice code whose numbers lie in a
// range, or those issued within a date range, or both together.

#include <optional>
#include <string>

#include "disk_fields.h"

namespace kelvane::skpsim {

class InvoiceSelection {
 public:
  // The selection that QueryJdcFP's arguments describe (null for an absent argument).
  // Given at all, the number part needs all three texts with both numbers made of digits;
  // the date part needs both dates as eight digits. Nothing comes back when an argument
  // breaks these rules or neither part is given.
  static std::optional<InvoiceSelection> FromArguments(const char* invoiceCode,
                                                       const char* numberFrom, const char* numberTo,
                                                       const char* dateFrom, const char* dateTo);

  // True when the invoice's fpdm equals the code and its fphm lies in the number range
  // (compared as numbers), or when its kprq lies in the date range; both ranges include
  // their ends.
  bool Matches(const DiskInvoice& invoice) const;

 private:
  struct NumberRange {
    std::string code;
    std::string from;  // digits without leading zeros
    std::string to;
  };
  struct DateRange {
    std::string from;
    std::string to;
  };

  bool MatchesNumbers(const DiskInvoice& invoice) const;
  bool MatchesDates(const DiskInvoice& invoice) const;

  std::optional<NumberRange> numbers;
  std::optional<DateRange> dates;
};

}  // namespace kelvane::skpsim
