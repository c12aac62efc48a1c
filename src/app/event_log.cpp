/*
 * Appends timestamped lines to a text trail that processes share, and reads the trail back. Write
 * turns the GBK text into one UTF-8 line and takes a thread mutex and then a file lock named after
 * the log. It reads the whole file, moves it to the older file when the new line would push it
 * past the limit, and writes it back whole. ReadEventLog joins the older file and the current one,
 * and EventLogExcerpt cuts the last lines from that join. Reported shows an outcome to the clerk
 * and logs most failures.
 */
#include "app/event_log.h"

#include "app/ports.h"
#include "platform/code_page.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"

namespace kelvane {
namespace {

// Drops every carriage return and turns each line feed into the GBK joint, so "a\r\nb" becomes
// "a；b" and one event never spans two lines of the file.
std::string OneLine(const std::string& text) {
  const std::string joint = Gbk("；");
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      line += joint;
    } else {
      line += c;
    }
  }
  return line;
}

// The bytes become the file's whole content; the platform writer takes the directory and the name
// separately.
bool Replace(const std::string& path, const std::string& bytes) {
  const PathParts parts = SplitPath(path);
  return WriteFileWithoutDirectoryFlush(parts.dir, parts.name, bytes, nullptr);
}

}  // namespace

EventLog::EventLog(std::string file, Clock now, size_t bytes)
    : path(std::move(file)), clock(std::move(now)), limit(bytes) {}

bool EventLog::Write(const std::string& text) {
  const std::string line = TimeStampText(clock()) + " " + GbkToUtf8Lossy(OneLine(text)) + "\n";
  std::lock_guard lock(writing);
  // Each write reads the file and replaces it whole: another program's line in between would
  // be lost without the lock.
  FileLock turn(path + ".lock");
  // Any lock result other than kLocked gives up without touching either file.
  if (turn.Lock() != FileLock::Result::kLocked) return false;
  std::string content;
  if (ReadWholeFile(path, &content) == ReadResult::kFailed) return false;
  // An empty file is never rolled over, so a line longer than the limit still goes in. Example:
  // limit 100, 90 bytes held, a 20-byte line: the 90 bytes replace the older file and the new file
  // holds only that line.
  if (!content.empty() && content.size() + line.size() > limit) {
    // If the older file cannot be written, the current file stays as it was and the line is
    // dropped.
    if (!Replace(path + kOlderEventLogSuffix, content)) return false;
    content.clear();
  }
  return Replace(path, content + line);
}

std::string EventLogPath(const std::string& programDir) { return programDir + kEventLogFileName; }

std::optional<std::string> ReadEventLog(const std::string& path, std::string* error) {
  std::string all;
  for (const std::string& file : {path + kOlderEventLogSuffix, path}) {
    std::string content;
    // Only kFailed stops the read; any other result goes on with whatever was read into content.
    if (ReadWholeFile(file, &content) == ReadResult::kFailed) {
      *error = Gbk("事件日志无法读取：") + Utf8ToGbk(file).value_or(file);
      return std::nullopt;
    }
    all += content;
  }
  return all;
}

MessageBoxText EventLogExcerpt(const std::string& path) {
  constexpr size_t kLines = 30;
  const std::string caption = Gbk("事件日志");
  std::string error;
  std::optional<std::string> all = ReadEventLog(path, &error);
  if (!all) return {error, caption, true};
  const std::string where = Gbk("完整的事件日志：") + Utf8ToGbk(path).value_or(path);
  if (all->empty()) return {Gbk("事件日志中还没有记录。\n") + where, caption};
  // The start of the last kLines lines; the text ends with a line break.
  size_t start = all->size() - 1;
  // Walks back from the final line break, counting breaks before start, and stops just after the
  // kLines-th. Example with kLines of 2 and "a\nb\nc\n": start goes 5, 4, 3, 2 and the tail is
  // "b\nc\n". With fewer lines, start reaches 0 and the whole text is shown.
  for (size_t lines = 0; start > 0; --start) {
    if ((*all)[start - 1] == '\n' && ++lines == kLines) break;
  }
  const std::string tail = all->substr(start);
  return {Utf8ToGbk(tail).value_or(tail) + "\n" + where, caption};
}

Outcome Reported(Outcome outcome, MessagePort& shown, EventLog& events) {
  // Successes and refused forms are shown but not written to the log.
  if (!outcome.Succeeded() && outcome.failure != Failure::kFormRefused) {
    events.Write(Gbk("提示：") + outcome.message.text);
  }
  shown.Show(outcome.message);
  return outcome;
}

}  // namespace kelvane
