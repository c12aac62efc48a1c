#pragma once

// What the Workstation tests share: fakes for the ports the worker drives across threads, and
// invoices as the stand-in device library's invoices.tsv holds them.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ports.h"
#include "app/workstation.h"
#include "fake_ports.h"
#include "memory_file_system.h"
#include "stand_in_disk.h"

namespace kelvane {

using Row = RecordingListView::Row;

// Shows each message on the user-interface thread, the one that made this object, and
// returns once it has been shown, as the desktop program does for its worker.
class UiThreadMessages : public MessagePort {
 public:
  UiThreadMessages(UiThreadPort& uiThreadPort, RecordingMessages& recording)
      : uiThread(uiThreadPort), shown(recording) {}
  void ShowMessage(const std::string& text, const std::string& caption) override;
  // Asked on the user-interface thread only.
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

// A Workstation over the stand-in device library with export files kept in memory, driven
// across threads: the test's own thread plays the user-interface thread.
struct ThreadedWorkstation {
  // A new Workstation in place of the last, bound to the stand-in, its worker waking every
  // `interval`, with `options` but for the file system, the output directory and the interval.
  void Open(std::chrono::milliseconds interval = std::chrono::milliseconds(180000),
            WorkstationOptions options = {});
  std::string SetIni() const { return stand.Program().ReadText("set.ini"); }
  void StorePassword(const std::string& password) const {
    stand.Program().Write("set.ini", "[set]\n661551234567=" + password + "\n");
  }

  StandInDisk stand;
  RecordingListView view;
  RecordingMessages shown;
  QueuedUiThread uiThread;
  UiThreadMessages messages{uiThread, shown};
  ScriptedPrompt prompt;
  MemoryFileSystem files;
  std::unique_ptr<Workstation> workstation;
};

inline constexpr const char* kCode = "144001900111";
inline constexpr const char* kToday = "20240315";
// A quarter past ten on kToday.
LocalTime TestNow();

// An invoice as the stand-in's invoices.tsv holds it.
std::map<std::string, std::string> Invoice(const std::string& fphm, const std::string& fpstate,
                                           const std::string& kprq,
                                           const std::string& zfrq = "00000000");

std::vector<std::string> Numbers(const InvoiceList& invoices);

}  // namespace kelvane
