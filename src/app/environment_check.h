#pragma once

// The report a technician reads over the telephone: one line per thing Kelvane needs around
// it, each OK or the problem and what to do. Asking never changes anything and never spends a
// password try: the disk is asked only for its number (GetAllSKPBSPNo).

#include <string>
#include <vector>

#include "platform/autostart.h"

namespace kelvane {

class TaxDiskLibrary;

// Where the checked things lie.
struct CheckPlaces {
  std::string programDir;      // ends with the separator: the device library, set.ini, Uplog.mdb
  std::string outputDir;       // where export files go
  std::string lockDir;         // the single-instance lock's directory; empty: the usual one
  std::string desktopProgram;  // what the autostart entry should start
  std::string autostartName = kAutostartName;
  bool ownInstance = false;  // the caller is the desktop program, which holds the lock itself
};

// One line of the report; texts GBK.
struct CheckLine {
  std::string label;
  bool ok = false;
  std::string text;  // what was found, or the problem and the next step
};

// Checks, in this order: the program directory; the device library (path, width and, once
// called, its calling convention); its four entry points; whether a disk answers; set.ini;
// the upload log's kind and rows; the output directory; the autostart entry (on Windows the
// setup program's log-on task); another running
// Kelvane (not a problem: it is told, not counted).
std::vector<CheckLine> CheckEnvironment(const CheckPlaces& places);
// The same with the disk asked through `library`, the caller's own binding as its Bind left it
// (bound or not). A process binds the library once: a second binding would call skpRelease at
// its end, under the first one's calls.
std::vector<CheckLine> CheckEnvironment(const CheckPlaces& places, TaxDiskLibrary& library);

// Why `program` will not start with the session and what to do, GBK; empty when the autostart
// entry `name` starts it.
std::string AutostartProblem(const std::string& program, const std::string& name = kAutostartName);

// What the desktop programs tell the clerk at start when AutostartProblem finds one, GBK;
// empty when there is none.
std::string AutostartWarning(const std::string& program);

// "label：OK text" or "label：问题：text", GBK.
std::string CheckLineText(const CheckLine& line);

}  // namespace kelvane
