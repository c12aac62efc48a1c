#pragma once

// A query's conversation with the tax disk: which disk is attached, its password (the stored
// one, else the password dialog), whether it serves motor vehicles, then its invoices of a date
// or number range, or of the days an automatic pass covers.

#include <functional>
#include <string>

#include "app/catch_up.h"
#include "app/event_log.h"
#include "app/outcome.h"
#include "app/password_check.h"
#include "app/ports.h"
#include "app/query_form.h"
#include "app/settings.h"
#include "taxdisk/invoice_record.h"
#include "taxdisk/tax_disk_library.h"
#include "uplog/last_pass_days.h"

namespace kelvane {

// Which invoices a query asks the disk for. Texts are GBK; dates are YYYYMMDD.
struct InvoiceSelection {
  enum class Kind {
    kByDate,    // issued or voided from dateFrom to dateTo
    kByNumber,  // of invoiceCode, numbered from numberFrom to numberTo
    kAutomatic  // issued or voided from the day of the disk's last complete automatic pass
                // through dateTo, the day of this one (see DaysToCover)
  };

  static InvoiceSelection ByDate(std::string from, std::string to);
  static InvoiceSelection ByNumber(std::string code, std::string first, std::string last);
  static InvoiceSelection Automatic(std::string today);
  // What the query form asks for.
  static InvoiceSelection FromForm(const QueryForm& form);

  // The range asked for as the clerk reads it, GBK: "2026-12-01 至 2026-12-13", or
  // "发票代码 144001900111，号码 00000001 至 00000003".
  std::string RangeText() const;

  Kind kind = Kind::kByDate;
  std::string invoiceCode;
  std::string numberFrom;
  std::string numberTo;
  std::string dateFrom;
  std::string dateTo;
};

// Runs a task on the user-interface thread for another thread and waits for its end; false
// when that thread was released first.
using UiRunner = std::function<bool(std::function<void()>)>;

// What the disk answered: the disk asked, the days the answer was kept for (a number query keeps
// every invoice), and its invoices.
struct DiskAnswer {
  std::string diskNumber;
  PassDays days;
  // For an automatic query: false when the day of the disk's last complete pass could not be
  // read, so that this pass must not be remembered as one.
  bool lastPassKnown = true;
  InvoiceList invoices;
};

// Asks the disk for the invoices of a selection, on any thread, one query at a time.
class DiskQuery {
 public:
  // Everything must outlive the object; `passwordPrompt` and `passwordState` are the
  // user-interface thread's.
  DiskQuery(TaxDiskLibrary& library, Settings& settings, const LastPassDays& lastPassDays,
            PasswordPrompt& passwordPrompt, PasswordDialogState& passwordState, EventLog& events);

  // Asks the disk. The password dialog, when the stored password is refused (or was before),
  // runs through `ui`, or on this thread when it is null. A manual query shows its failures
  // through `shown` and writes them to the event log; an automatic one keeps them to itself,
  // but for a locked disk, as the next pass may not meet them. Every failure comes back with
  // its message, shown or not.
  Outcome Ask(const InvoiceSelection& selection, const UiRunner* ui, MessagePort& shown,
              DiskAnswer* answer);

 private:
  struct Credentials {
    std::string password;
    std::string authText;  // the disk's invoice kinds
  };

  // Tries the stored password; when it is refused (or was before), asks for one through the
  // password dialog, telling first why.
  Outcome Authenticate(const std::string& diskNumber, bool automatic, const UiRunner* ui,
                       Credentials* credentials, MessagePort& shown);
  Outcome AskPassword(const std::string& diskNumber, MessageBoxText notice, int answer,
                      const UiRunner* ui, Credentials* credentials);
  // The days an automatic query on `today` ("YYYY-MM-DD") covers for the disk.
  void CoverDaysOf(const std::string& diskNumber, const std::string& today,
                   DiskAnswer* answer) const;

  TaxDiskLibrary& library;
  Settings& settings;
  const LastPassDays& lastPassDays;
  PasswordPrompt& passwordPrompt;
  PasswordDialogState& passwordState;
  EventLog& events;
};

}  // namespace kelvane
