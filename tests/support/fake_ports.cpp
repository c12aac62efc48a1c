/*
 * Records what the code under test shows and asks through its message port, all under one mutex,
 * so a worker thread may report while the test's thread reads the lists. Confirm takes its answers
 * from a queue that the test fills with Answer. PrintTo turns the stored GBK text back into UTF-8
 * so that failure output is readable.
 */
#include "fake_ports.h"

#include "platform/code_page.h"

namespace kelvane {

void PrintTo(const ShownMessage& message, std::ostream* out) {
  *out << "{\"" << GbkToUtf8Lossy(message.text) << "\", \"" << GbkToUtf8Lossy(message.caption)
       << "\"" << (message.warning ? ", warning" : "") << "}";
}

// Converts the test's UTF-8 text to GBK so it compares equal to what the program shows; the
// warning flag keeps its default.
ShownMessage Message(const char* text, const char* caption) { return {Gbk(text), Gbk(caption)}; }

void RecordingMessages::ShowMessage(const std::string& text, const std::string& caption) {
  std::lock_guard lock(mutex);
  shown.push_back({text, caption});
  // The threads list grows in step with the shown list, so the same index gives the thread that
  // showed each message.
  threads.push_back(std::this_thread::get_id());
}

void RecordingMessages::ShowWarning(const std::string& text, const std::string& caption) {
  std::lock_guard lock(mutex);
  shown.push_back({text, caption, true});
  threads.push_back(std::this_thread::get_id());
}

bool RecordingMessages::Confirm(const std::string& text, const std::string&) {
  std::lock_guard lock(mutex);
  questions.push_back(text);
  // The question is recorded before the queue is checked; an empty or never-set queue answers no.
  if (answers.empty()) return false;
  const bool yes = answers.front();
  answers.pop_front();
  return yes;
}

std::vector<std::string> RecordingMessages::Questions() {
  std::lock_guard lock(mutex);
  return questions;
}

void RecordingMessages::Answer(std::deque<bool> next) {
  std::lock_guard lock(mutex);
  answers = std::move(next);
}

std::vector<ShownMessage> RecordingMessages::Shown() {
  std::lock_guard lock(mutex);
  return shown;
}

std::vector<std::thread::id> RecordingMessages::Threads() {
  std::lock_guard lock(mutex);
  return threads;
}

// Questions and pending answers are kept across Clear.
void RecordingMessages::Clear() {
  std::lock_guard lock(mutex);
  shown.clear();
  threads.clear();
}

}  // namespace kelvane
