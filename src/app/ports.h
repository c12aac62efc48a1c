#pragma once

// The small interfaces through which the Qt-free core talks to whoever drives it: the desktop
// program implements them with widgets, the terminal front end with the console, tests with
// recording fakes. Every text crossing them is GBK.

#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "app/outcome.h"
#include "platform/manual_reset_event.h"

namespace kelvane {

struct PasswordDialogState;

// The report-style invoice list as a front end shows it: rows of seven cells (number, kind,
// code, number, exported, export time, export sequence). The core tells it what to show and
// never asks what it shows; InvoiceListing is the one record of the rows.
class InvoiceListView {
 public:
  static constexpr int kColumnCount = 7;
  using Row = std::array<std::string, kColumnCount>;

  virtual ~InvoiceListView() = default;
  // Shows `count` rows in place of those shown, row i with the cells rowAt(i).
  virtual void ShowRows(int count, const std::function<Row(int)>& rowAt) = 0;
  // Row `row` (0 <= row < the count shown) shows `cells` now.
  virtual void ShowRow(int row, const Row& cells) = 0;
};

// A message box with an OK button. An empty caption means the application name. The
// automatic worker shows its one message (a locked disk) through it from its own thread; the
// call returns when the box has been closed.
class MessagePort {
 public:
  virtual ~MessagePort() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // The same with a warning's look; a port without one shows a plain message.
  virtual void ShowWarning(const std::string& text, const std::string& caption) {
    ShowMessage(text, caption);
  }

  // A question with the answers yes and no, "no" the default; true for yes. A port that
  // cannot ask answers no.
  virtual bool Confirm(const std::string& /*text*/, const std::string& /*caption*/) {
    return false;
  }

  // Shows `message` as a warning or a plain message, as it says.
  void Show(const MessageBoxText& message) {
    if (message.warning) {
      ShowWarning(message.text, message.caption);
    } else {
      ShowMessage(message.text, message.caption);
    }
  }
};

// The password dialog ("欢迎使用税控盘"), run modally on the user-interface thread. It
// shows state.diskNumber and an empty password box, checks each OK with CheckPassword, and returns
// true only when a check accepted the password; Cancel returns false. `state` keeps what
// the showing left in it.
class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  virtual bool Run(PasswordDialogState& state) = 0;
};

// The user-interface thread, as seen from the core.
class UiThreadPort {
 public:
  virtual ~UiThreadPort() = default;
  // Runs `task` on the user-interface thread. Returns at once, from any thread; the task
  // runs later, in order with the thread's other events.
  virtual void Post(std::function<void()> task) = 0;
  // Called on the user-interface thread: returns once `done` is set, and until then keeps
  // handling the thread's events, posted tasks included, so that a worker that needs the
  // user-interface thread can finish while it is being waited for.
  virtual void WaitWhileHandlingEvents(ManualResetEvent& done) {
    while (!WaitWhileHandlingEventsFor(done, std::chrono::hours(1))) {
    }
  }
  // The same for at most about `timeout`: true once `done` is set, false when the time is up.
  virtual bool WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                          std::chrono::milliseconds timeout) = 0;
};

}  // namespace kelvane
