#pragma once

// Taking over the Access upload log that an earlier exporter left in the program directory,
// and the words that tell the user (or the technician) what was done.

#include <string>

#include "uplog/access_import.h"

namespace kelvane {

// Says in one message (GBK) what an import did or why it failed, naming the files and what to
// do next. `accessPath` is the Access file that was read; `dryRun` an import that wrote nothing.
std::string AccessImportMessage(const AccessImportResult& result, const std::string& accessPath,
                                bool dryRun = false);

// What a take-over at start did, and the message that tells of it once.
struct LogTakeOver {
  bool happened = false;  // the log was an Access database
  bool succeeded = true;  // it is the SQLite log now
  std::string message;    // GBK; empty when nothing happened
};

// When the upload log of programDir is an Access database, takes it over (TakeOverAccessLog).
// Until a take-over succeeds the log stays the Access file, which the program treats as a log
// it cannot use, and the next start tries again.
LogTakeOver TakeOverUploadLog(const std::string& programDir);

}  // namespace kelvane
