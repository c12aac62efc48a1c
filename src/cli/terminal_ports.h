#pragma once

// The core's ports on a terminal: the invoice list printed at the end, messages and prompts
// written as UTF-8 lines, the password dialog as a prompt that reads typed lines, and the
// user-interface thread as a queue of tasks that the main thread runs.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/invoice_listing.h"
#include "app/outcome.h"
#include "app/password_check.h"
#include "app/ports.h"

namespace kelvane {

// Writes GBK cells as lines of UTF-8 text, the cells of a line separated by tabs. Each text
// is converted once: ASCII is written as it is, and the few other texts a listing repeats
// (the words for the states, the log's notes) are remembered converted for its length.
class RowWriter {
 public:
  explicit RowWriter(std::ostream& stream) : out(stream) {}
  // Writes what is still held back.
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void Write(const std::string* cells, size_t count);

 private:
  const std::string& Utf8(const std::string& gbk);

  std::ostream& out;
  std::string lines;  // written to the stream a few dozen kilobytes at a time
  std::unordered_map<std::string, std::string> converted;
};

// The invoice list on a terminal shows nothing while a command runs: the command prints the
// listing once it is done (PrintListing), with the states the export left.
class TerminalInvoiceList : public InvoiceListView {
 public:
  void ShowRows(int, const std::function<Row(int)>&) override {}
  void ShowRow(int, const Row&) override {}
};

// One line per entry of `listing`, its seven cells tab-separated.
void PrintListing(const InvoiceListing& listing, std::ostream& out);

// The core's message boxes on a terminal: none are shown. Every message the core shows is
// in the outcome it returns too, and the commands print that.
class UnshownMessages : public MessagePort {
 public:
  void ShowMessage(const std::string&, const std::string&) override {}
};

// Messages as lines "<caption>: <text>" on the error stream, the caption being the program's
// name when it is empty and the text's own line breaks written as "；", and the prompts' texts.
// Either thread may write; lines never interleave.
class TerminalMessages {
 public:
  explicit TerminalMessages(std::ostream& errorStream) : err(errorStream) {}

  void Show(const MessageBoxText& message);
  // Text without a line end of its own (a prompt).
  void Write(const std::string& text);
  // "正在导出 N / M" over the line's last such text, and the line ended once all are done.
  void Progress(int done, int total);
  // Ends a progress line that a batch left unfinished (a cancel, a failure); nothing else.
  void EndProgress();

 private:
  std::ostream& err;
  std::mutex mutex;
  bool progressShown = false;  // a progress line is open
};

// The password dialog on a terminal: shows the state's notice and the disk number, then asks
// "税控盘密码：" and checks each typed line as the dialog's OK does, asking again after a
// refused password with the refusal's message, until a password is accepted, the disk is
// locked or the input ends (Cancel). Lines that no person typed (`typedByPerson` false) get one
// check only. Typed text is UTF-8 and reaches the check as GBK (bytes that are no UTF-8 are
// taken as they are). The check's question before the disk's last try is asked here too: a
// person must answer "yes"; other input answers no.
class TerminalPasswordPrompt : public PasswordPrompt, public MessagePort {
 public:
  // What OK does with the typed password; the question before the last try goes to `asker`.
  using Check = std::function<Outcome(PasswordDialogState&, MessagePort& asker)>;

  TerminalPasswordPrompt(TerminalMessages& messages,
                         std::function<std::optional<std::string>()> readLine, bool typedByPerson,
                         Check check);

  bool Run(PasswordDialogState& state) override;

  void ShowMessage(const std::string& text, const std::string& caption) override;
  bool Confirm(const std::string& text, const std::string& caption) override;

 private:
  TerminalMessages& messages;
  std::function<std::optional<std::string>()> readLine;
  bool typedByPerson;
  Check check;
};

// The user-interface thread of a terminal program: tasks posted from any thread wait in a
// queue until the main thread handles them.
class TerminalUiThread : public UiThreadPort {
 public:
  void Post(std::function<void()> task) override;
  bool WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                  std::chrono::milliseconds timeout) override;

  // Runs posted tasks, in order, on the calling thread until `finished` returns true. It is
  // asked before each task and at least every few dozen milliseconds while none comes.
  void HandleEventsUntil(const std::function<bool()>& finished);

 private:
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> tasks;
};

}  // namespace kelvane
