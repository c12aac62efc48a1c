#pragma once

// The fakes of the core's ports, shared by the tests of every layer that drives the core and by
// the benchmarks: a recording list view and message box, a message box and a password dialog
// that play the user-interface thread's part for a worker, and a user-interface thread that the
// test's own thread plays.

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/outcome.h"
#include "app/password_check.h"
#include "app/ports.h"

namespace kelvane {

class Workstation;

// Keeps the rows as they are shown, for the tests to read.
class RecordingListView : public InvoiceListView {
 public:
  void ShowRows(int count, const std::function<Row(int)>& rowAt) override {
    rows.clear();
    for (int row = 0; row < count; ++row) rows.push_back(rowAt(row));
  }
  void ShowRow(int row, const Row& cells) override { rows.at(row) = cells; }

  std::vector<Row> rows;
};

// A message box as shown, in GBK.
using ShownMessage = MessageBoxText;

// Failures show messages readable, in UTF-8.
void PrintTo(const ShownMessage& message, std::ostream* out);

// A message as the tests write it (UTF-8) in the program's GBK.
ShownMessage Message(const char* text, const char* caption = "");

// Keeps every message, from whichever thread, with the thread that showed it.
class RecordingMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override;
  void ShowWarning(const std::string& text, const std::string& caption) override;
  // Records the question and gives the next of `answers`, no when none is left.
  bool Confirm(const std::string& text, const std::string& caption) override;
  std::vector<ShownMessage> Shown();
  std::vector<std::string> Questions();
  void Answer(std::deque<bool> next);
  std::vector<std::thread::id> Threads();
  void Clear();

 private:
  std::mutex mutex;
  std::vector<ShownMessage> shown;
  std::vector<std::thread::id> threads;
  std::vector<std::string> questions;
  std::deque<bool> answers;
};

// Shows each message on the user-interface thread, the one that made this object, and
// returns once it has been shown, as the desktop program does for its worker.
class UiThreadMessages : public MessagePort {
 public:
  UiThreadMessages(UiThreadPort& uiThreadPort, RecordingMessages& recording)
      : uiThread(uiThreadPort), shown(recording) {}
  void ShowMessage(const std::string& text, const std::string& caption) override;
  // Asked on the user-interface thread only: a question from another thread aborts the test.
  bool Confirm(const std::string& text, const std::string& caption) override;

 private:
  UiThreadPort& uiThread;
  RecordingMessages& shown;
  const std::thread::id uiThreadId = std::this_thread::get_id();
};

// Types the scripted passwords, one per OK, until one is accepted; cancels when the script
// has run out. The user-interface thread's only.
class ScriptedPrompt : public PasswordPrompt {
 public:
  bool Run(PasswordDialogState& state) override;

  Workstation* workstation = nullptr;
  std::deque<std::string> typed;
  std::vector<std::string> shownDiskNumbers;
  std::vector<std::thread::id> threads;
  std::vector<std::string> messages;
  std::vector<std::string> notices;  // why each showing was asked for, when it said
};

// The test's own thread plays the user-interface thread: posted tasks wait until it runs them.
class QueuedUiThread : public UiThreadPort {
 public:
  void Post(std::function<void()> task) override;
  bool WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                  std::chrono::milliseconds timeout) override;
  // Runs the next posted task, waiting at most `timeout` for one; false when none came.
  bool RunNext(std::chrono::milliseconds timeout);
  // Waits at most `timeout` until a task is queued, without running it.
  bool WaitUntilPosted(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> tasks;
};

}  // namespace kelvane
