#pragma once

// Taking over the upload log that an earlier exporter kept as a Microsoft Access database
// ("Uplog.mdb" in Jet format, the table Uplog with the same five text columns) into the SQLite
// upload log, losing nothing of what was sent to the tax authority.
//
// One invoice (FPDM, FPHM) may stand in several rows of an Access log. They become one row:
// the row with the highest UpSeq wins (then the latest UpTime, then the one read last), and
// keeps its state, time and sequence. That row is the invoice's last export, its sequence is
// the highest one already sent, so the next export of the invoice gets a number never used
// before; and where the rows agree with their order, as the old program wrote them, it is the
// row whose time and sequence the old program answered with (the last one read). Importing into
// a log that holds the invoice already follows the same rule, the log's rows counting as read
// first, so a sequence is never lowered. Rows without FPDM or FPHM are passed over.

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

// The name under which a taken-over Access log is kept beside the new log.
inline constexpr char kKeptAccessLogName[] = "Uplog.access.mdb";

// One row of an upload log, as GBK texts; NULL and an empty text are the same.
struct UplogRow {
  std::string fpdm;
  std::string fphm;
  std::string fpState;
  std::string upTime;
  std::string upSeq;
};

// What an import found and did, or would do (a dry run).
struct AccessImportReport {
  size_t rowsRead = 0;       // rows of the Access table
  size_t invoices = 0;       // invoices (code and number) the Access log holds
  size_t merged = 0;         // rows folded into another row of the same invoice
  size_t alreadyLogged = 0;  // invoices the log held already, merged with its row
  size_t passedOver = 0;     // rows without FPDM or FPHM
  std::string keptAs;        // where the taken-over original now lies; empty when none was moved
};

enum class AccessImportError {
  kNone,
  kNotAccess,    // the file is no Access database
  kNoDriver,     // the system has no ODBC driver for Access databases
  kCannotOpen,   // the driver cannot open the file: damaged, locked by another program
  kCannotQuery,  // no table Uplog with the five columns, or damage the driver meets only then
  kCannotRead,   // a row could not be read
  kCannotWrite,  // the SQLite log could not be built, written or put in place
};

struct AccessImportResult {
  AccessImportError error = AccessImportError::kNone;
  std::string errorText;  // the driver's or the system's reason (GBK)
  AccessImportReport report;
  // False when there was nothing to take over (TakeOverAccessLog on a log that is no Access
  // database).
  bool happened = false;
  bool Succeeded() const { return error == AccessImportError::kNone; }
};

// The rows of one Access table folded by the rule above, in the order each invoice first
// appears; the report counts the invoices, the merged and the passed-over rows.
std::vector<UplogRow> MergeRows(std::vector<UplogRow> rows, AccessImportReport* report);

// The row that wins of two rows of one invoice, `later` read after `earlier`.
const UplogRow& Winner(const UplogRow& earlier, const UplogRow& later);

// When the upload log of programDir (ending with the separator) is an Access database, as its
// header says: takes it over while holding the exporters' lock. The new log is built under a
// temporary name and flushed; the original gets a second name (kKeptAccessLogName, or
// "Uplog.access-2.mdb" ... when that name is taken by another file), and the new log then
// replaces "Uplog.mdb" in one step. A kill at any moment leaves "Uplog.mdb" either the Access
// log, untouched, or the complete new log beside the kept original; the next call finishes a
// job that was cut short. The Access file is never written or deleted. Nothing to do (happened
// false) for a log that is no Access database or is missing.
AccessImportResult TakeOverAccessLog(const std::string& programDir);

// Imports the Access log at accessPath (a copy from another workstation, say) into programDir's
// upload log, merging by the rule above, in one transaction while holding the exporters' lock.
// A log that is itself an Access database is taken over first; a missing one is made. With
// dryRun nothing is written anywhere and the report says what the import would do. The Access
// file is only read.
AccessImportResult ImportAccessLog(const std::string& accessPath, const std::string& programDir,
                                   bool dryRun);

}  // namespace kelvane
