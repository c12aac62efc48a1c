#pragma once

// What an operation of the core did, returned to whoever called it: the counts of what was
// done and, when something went wrong, which failure it was and the message that tells of it.
// The front ends decide from this value alone; the message ports only show.

#include <string>
#include <vector>

#include "export/export_tally.h"

namespace kelvane {

enum class Failure {
  kNone,
  kFormRefused,         // the query form's check refused the form
  kLibraryNotBound,     // the tax-disk library is not loaded
  kNoDisk,              // no tax disk is attached
  kIllegalDisk,         // the disk list names no usable disk
  kSettingsUnreadable,  // set.ini exists but cannot be read, so no password was sent
  kPasswordLocked,      // the disk has locked its password
  kPasswordRefused,     // the disk refused the password that was tried
  kPasswordCancelled,   // nobody gave a password that the disk accepted
  kNotMotorVehicle,     // the disk carries no motor-vehicle invoices
  kDeviceError,         // the device answered with a code of its own (deviceCode)
  kUploadLogUnusable,   // the upload log could not be read or written
  kFileNotWritten,      // at least one export file could not be written
  kExportBusy,          // another export on this program directory is under way
  kExportCancelled,     // the clerk cancelled an export before its end
};

// A message box's text and caption, GBK; an empty caption means the program's name. A
// warning tells that the operation did nothing of what was asked.
struct MessageBoxText {
  std::string text;
  std::string caption;
  bool warning = false;

  bool operator==(const MessageBoxText&) const = default;
};

// The invoices of days before its own that an automatic pass exported: how many, and their
// days ("YYYY-MM-DD", earliest first, each once).
struct CatchUp {
  int invoices = 0;
  std::vector<std::string> days;
};

struct Outcome {
  Failure failure = Failure::kNone;
  int deviceCode = 0;  // the device's result, for kDeviceError, kPasswordLocked, kPasswordRefused
  // What the desktop program shows at the operation's end (or would show, where it keeps a
  // failure to itself); empty text when it shows nothing.
  MessageBoxText message;

  int listed = 0;     // invoices the query found
  ExportTally tally;  // what an export did, invoice by invoice
  CatchUp caughtUp;   // of the invoices an automatic pass exported, those of earlier days

  bool Succeeded() const { return failure == Failure::kNone; }
};

// The failure, with its message captioned "提示".
Outcome Failed(Failure failure, std::string text, int deviceCode = 0);

}  // namespace kelvane
