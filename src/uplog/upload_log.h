#pragma once

// The upload log: which invoices have been written as export files, in which state, when and
// how often. It is the table Uplog in the file "Uplog.mdb" in the program directory, with the
// text columns FPDM, FPHM, FPState, UpTime and UpSeq, one row per invoice code and number.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/local_time.h"

namespace kelvane {

inline constexpr char kUploadLogFileName[] = "Uplog.mdb";

// One row of the log as the log viewer shows it. GBK texts; a NULL column is empty.
struct LogEntry {
  std::string fpState;
  std::string fpdm;
  std::string fphm;
  std::string upTime;
};

// What a lookup of the log found for an invoice.
enum class LogLookup {
  kHeld,     // a row holds the invoice in the state asked for
  kNotHeld,  // no row, or rows in other states only
  kFailed,   // the log could not be read
};

// One export to record. GBK texts.
struct ExportRecord {
  std::string fpdm;
  std::string fphm;
  std::string fpState;
  std::string upSeq;
};

// An export about to be written: its row, and the name of its file in the output directory.
// No text holds a tab or a line break.
struct PendingExport {
  ExportRecord record;
  std::string fileName;
};

// Beside the log, "Uplog.mdb.pending" notes the exports of the group under way before their
// files are written, and is removed once their rows are recorded; so what an export killed
// in between wrote without recording is known to the next one.
inline constexpr char kPendingExportsSuffix[] = ".pending";

class LogSession;
class SqliteConnection;
class SqliteStatement;

// Every operation opens the database, does its work and closes it before it returns; nothing
// is kept between calls, so the two threads and other processes may call at once (a lock held
// by another connection is waited for, up to a few seconds). An operation of many steps (a
// query's lookups, an export batch's records) takes a LogSession for its length instead. Nothing is
// shown or thrown: a failure (no file, a file that is no database or lacks the table, a lock that
// stays, a text that is no GBK) comes back as the result, with the reason in `errorText` when one
// is given. The log never creates the file or the table. All texts in and out are GBK.
class UploadLog {
 public:
  // programDir ends with the path separator.
  explicit UploadLog(const std::string& programDir, Clock now = LocalNow);

  // kHeld when a row for the invoice code fpdm and number fphm holds the state fpState
  // (exact bytes), kNotHeld when none does. upTime and upSeq receive UpTime and UpSeq of the
  // last row read for the pair, whatever its state, and keep their values when there is no
  // row. kFailed when the log could not be read; what was handed back then is not to be
  // trusted.
  LogLookup FindEntry(const std::string& fpdm, const std::string& fphm, const std::string& fpState,
                      std::string& upTime, std::string& upSeq,
                      std::string* errorText = nullptr) const;

  // Records an export made now: the pair's row gets fpState, the current local time
  // ("YYYY-MM-DD HH:MM:SS") and upSeq; a pair without a row gets a new one. Of several rows
  // for one pair, only the first is updated. False when the row could not be written, and
  // then nothing is.
  bool RecordExport(const std::string& fpdm, const std::string& fphm, const std::string& fpState,
                    const std::string& upSeq, std::string* errorText = nullptr) const;

  // Hands consumer, one at a time and latest UpTime first, each row whose FPDM equals
  // codeFilter and whose FPHM equals numberFilter; an empty filter (length 0) selects every
  // value. True when the rows ran to the end; false after a failure, when the rows handed
  // over before it stay with the consumer.
  bool ListEntries(const std::string& codeFilter, const std::string& numberFilter,
                   const std::function<void(LogEntry&&)>& consumer,
                   std::string* errorText = nullptr) const;

  // True when the log can be used: the file is a database that this user may read and write,
  // with the table Uplog and its five columns. False with the reason otherwise.
  bool Check(std::string* errorText = nullptr) const;

  // programDir + "Uplog.mdb".
  const std::string& DatabasePath() const { return databasePath; }

 private:
  friend class LogSession;
  std::string databasePath;
  Clock clock;
};

// One connection to the upload log for the length of one operation: opened at its first
// call, with each statement prepared at its first use, and closed when the session ends, so that
// nothing stays open between operations. A failure to open or prepare is reported by every call.
// One thread at a time.
class LogSession {
 public:
  // `log` must outlive the session.
  explicit LogSession(const UploadLog& log);
  ~LogSession();
  LogSession(const LogSession&) = delete;
  LogSession& operator=(const LogSession&) = delete;

  // As UploadLog::FindEntry.
  LogLookup FindEntry(const std::string& fpdm, const std::string& fphm, const std::string& fpState,
                      std::string& upTime, std::string& upSeq, std::string* errorText = nullptr);

  // Records every export of `records` in one transaction, with one time taken now, each as
  // UploadLog::RecordExport does: all rows are written, or none. Once they are, the exports
  // noted as pending are done, and the note goes.
  bool RecordExports(std::span<const ExportRecord> records, std::string* errorText = nullptr);

  // Notes `exports` as pending, durably, in place of any earlier note. Call it before their
  // files are written; false, when the note could not be written, says not to write them.
  bool NotePendingExports(std::span<const PendingExport> exports, std::string* errorText = nullptr);

  // Settles a note that an ended export left (it was killed, or could not record its rows):
  // each noted export whose row the log does not hold at that sequence in that state, and
  // whose file `fileStands` says is there and is that export's, is recorded; then the note
  // goes. Returns how many were recorded, or nothing when the log failed (the note then stays
  // for the next try).
  std::optional<int> SettlePendingExports(
      const std::function<bool(const PendingExport& pending)>& fileStands,
      std::string* errorText = nullptr);

 private:
  // Opens the connection unless it is open, and prepares `statement` unless it is prepared.
  bool Prepare(std::unique_ptr<SqliteStatement>& statement, const char* sql,
               std::string* errorText);
  bool WriteRow(const ExportRecord& record, const std::string& upTime, std::string* errorText);
  std::string PendingPath() const;

  const UploadLog& log;
  std::unique_ptr<SqliteConnection> db;
  std::unique_ptr<SqliteStatement> find;
  std::unique_ptr<SqliteStatement> update;
  std::unique_ptr<SqliteStatement> insert;
};

}  // namespace kelvane
