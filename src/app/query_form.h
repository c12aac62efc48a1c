#pragma once

// The main window's query form and the Query button's check of it, shared by every front end.

#include <string>

namespace kelvane {

// What the clerk asks for: the invoices issued in a range of days, or those of one invoice
// code in a range of numbers. Texts are GBK.
struct QueryForm {
  bool byDate = true;
  std::string dateFrom;  // YYYYMMDD
  std::string dateTo;
  std::string invoiceCode;  // as typed
  std::string numberFrom;
  std::string numberTo;
};

// The Query button's check: the message that refuses the form (GBK, shown with the program's
// name as caption), or empty text when the query may run. Texts compare byte by byte.
std::string QueryFormMessage(const QueryForm& form);

}  // namespace kelvane
