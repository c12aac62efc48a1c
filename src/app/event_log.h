#pragma once

// The technician's trail: a small text file beside the upload log, one line per event (the
// start and the end of a program, a mode switch, each automatic pass's outcome, each failure
// the clerk was told of), "YYYY-MM-DD HH:MM:SS " and the event's words in Chinese, UTF-8.
// When the file would grow past its limit it becomes the older file (".1" added, replacing
// the one before), so the two together never hold much more than twice the limit. Every
// process on a program directory writes the same file, one line at a time. It never holds a
// password: only the program's own messages go into it.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "app/outcome.h"
#include "platform/local_time.h"

namespace kelvane {

class MessagePort;

inline constexpr char kEventLogFileName[] = "Kelvane-events.log";
inline constexpr char kOlderEventLogSuffix[] = ".1";
inline constexpr size_t kEventLogLimit = 256 * 1024;

class EventLog {
 public:
  // `path` is UTF-8; `limit` in bytes.
  EventLog(std::string path, Clock clock, size_t limit = kEventLogLimit);

  // Adds a line with the time and `text` (GBK; its line breaks become "；"). False when the
  // file could not be written, which nobody is told of: the trail must never stop the work.
  // Any thread.
  bool Write(const std::string& text);

  const std::string& Path() const { return path; }

 private:
  std::string path;
  Clock clock;
  size_t limit;
  std::mutex writing;
};

// Shows the outcome's message through `shown` and hands the outcome back. A failure's message goes
// into `events` too, as "提示：…", but not a refused form's: that is the clerk's typing, not the
// workstation's trouble.
Outcome Reported(Outcome outcome, MessagePort& shown, EventLog& events);

// Where the event log of a program directory lies.
std::string EventLogPath(const std::string& programDir);

// The event log at `path`, the older file's lines first, UTF-8; empty when there is none.
// Nothing, with the reason in `error` (GBK), when a file exists but cannot be read.
std::optional<std::string> ReadEventLog(const std::string& path, std::string* error);

// What the tray's "查看事件日志" shows (GBK, caption "事件日志"): the last lines of the event
// log, newest last, and where the whole of it lies; or why it cannot be read.
MessageBoxText EventLogExcerpt(const std::string& path);

}  // namespace kelvane
