/*
 * Builds a query's selection from optional C-string arguments and tests disk invoices against it.
 * Invoice numbers become digit strings without leading zeros, so ranges compare by value with no
 * integer limit. Dates are checked as eight-digit texts and compared character by character.
 */
#include "invoice_selection.h"

#include <string_view>

#include "calendar.h"

namespace kelvane::skpsim {
namespace {

constexpr size_t kFpdm = DiskFieldIndex("fpdm");
constexpr size_t kFphm = DiskFieldIndex("fphm");
constexpr size_t kKprq = DiskFieldIndex("kprq");

// The digits without leading zeros, so that numbers of any length compare as texts of
// equal length first; nothing for a text that is empty or holds anything but digits.
std::optional<std::string> NumberKey(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  size_t first = text.find_first_not_of('0');
  // A number made only of zeros becomes the empty key, so "000" and "0" compare equal and sort
  // below every other number.
  return std::string(first == std::string_view::npos ? std::string_view() : text.substr(first));
}

// Compares two number keys by value.
int CompareNumbers(const std::string& a, const std::string& b) {
  // Keys have no leading zeros, so the longer key is the larger number: "99" against "100" is
  // decided by length, 2 against 3.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

std::optional<InvoiceSelection> InvoiceSelection::FromArguments(const char* invoiceCode,
                                                                const char* numberFrom,
                                                                const char* numberTo,
                                                                const char* dateFrom,
                                                                const char* dateTo) {
  InvoiceSelection selection;
  // Any one of the three number arguments commits the call to the number part, so a code given
  // without numbers is rejected rather than ignored.
  if (invoiceCode || numberFrom || numberTo) {
    if (!invoiceCode || !numberFrom || !numberTo) return std::nullopt;
    auto from = NumberKey(numberFrom);
    auto to = NumberKey(numberTo);
    if (!from || !to) return std::nullopt;
    selection.numbers = NumberRange{invoiceCode, *from, *to};
  }
  if (dateFrom || dateTo) {
    if (!dateFrom || !dateTo || !IsEightDigits(dateFrom) || !IsEightDigits(dateTo)) {
      return std::nullopt;
    }
    selection.dates = DateRange{dateFrom, dateTo};
  }
  if (!selection.numbers && !selection.dates) return std::nullopt;
  return selection;
}

bool InvoiceSelection::Matches(const DiskInvoice& invoice) const {
  return MatchesNumbers(invoice) || MatchesDates(invoice);
}

bool InvoiceSelection::MatchesNumbers(const DiskInvoice& invoice) const {
  // The invoice code is compared exactly as text, with no normalisation.
  if (!numbers || invoice[kFpdm] != numbers->code) return false;
  auto number = NumberKey(invoice[kFphm]);
  return number && CompareNumbers(numbers->from, *number) <= 0 &&
         CompareNumbers(*number, numbers->to) <= 0;
}

bool InvoiceSelection::MatchesDates(const DiskInvoice& invoice) const {
  const std::string& issued = invoice[kKprq];
  // An invoice with a malformed kprq never matches by date, and a selection without a date part
  // matches nothing here.
  return dates && IsEightDigits(issued) && dates->from <= issued && issued <= dates->to;
}

}  // namespace kelvane::skpsim
