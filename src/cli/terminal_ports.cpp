#include "cli/terminal_ports.h"

#include <chrono>
#include <utility>

#include "cli/cli_environment.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

// How long the main thread sleeps between looks at a condition nobody signals to it.
constexpr std::chrono::milliseconds kPollInterval(50);

// Enough for every distinct text a listing repeats; codes and numbers that are no ASCII,
// which only a log filled by another tool holds, do not make it grow without end.
constexpr size_t kMaxRemembered = 4096;

// A long listing is written in pieces of about this size rather than cell by cell.
constexpr size_t kWriteSize = 64 * 1024;

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

RowWriter::~RowWriter() { out.write(lines.data(), static_cast<std::streamsize>(lines.size())); }

void RowWriter::Write(const std::string* cells, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) lines += '\t';
    lines += IsAscii(cells[i]) ? cells[i] : Utf8(cells[i]);
  }
  lines += '\n';
  if (lines.size() >= kWriteSize) {
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    lines.clear();
  }
}

const std::string& RowWriter::Utf8(const std::string& gbk) {
  auto known = converted.find(gbk);
  if (known != converted.end()) return known->second;
  if (converted.size() >= kMaxRemembered) converted.clear();
  return converted.emplace(gbk, GbkToUtf8Lossy(gbk)).first->second;
}

void PrintListing(const InvoiceListing& listing, std::ostream& out) {
  RowWriter writer(out);
  for (size_t entry = 0; entry < listing.Size(); ++entry) {
    const InvoiceListView::Row row = listing.Row(entry);
    writer.Write(row.data(), row.size());
  }
}

void TerminalMessages::Show(const MessageBoxText& message) {
  // One line, so that a script reads one message per line: the box's lines joined by "；".
  std::string text = message.text;
  const std::string joint = Gbk("；");
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    text.replace(at, 1, joint);
    at += joint.size();
  }
  std::lock_guard lock(mutex);
  err << (message.caption.empty() ? std::string(kCliName) : GbkToUtf8Lossy(message.caption)) << ": "
      << GbkToUtf8Lossy(text) << std::endl;
}

void TerminalMessages::Progress(int done, int total) {
  std::lock_guard lock(mutex);
  progressShown = done != total;
  err << "\r正在导出 " << done << " / " << total << (done == total ? "\n" : "") << std::flush;
}

void TerminalMessages::EndProgress() {
  std::lock_guard lock(mutex);
  if (progressShown) err << '\n';
  progressShown = false;
}

void TerminalMessages::Write(const std::string& text) {
  std::lock_guard lock(mutex);
  err << GbkToUtf8Lossy(text) << std::flush;
}

TerminalPasswordPrompt::TerminalPasswordPrompt(TerminalMessages& terminal,
                                               std::function<std::optional<std::string>()> reader,
                                               bool person, Check checker)
    : messages(terminal),
      readLine(std::move(reader)),
      typedByPerson(person),
      check(std::move(checker)) {}

void TerminalPasswordPrompt::ShowMessage(const std::string& text, const std::string& caption) {
  messages.Show({text, caption});
}

bool TerminalPasswordPrompt::Confirm(const std::string& text, const std::string& caption) {
  messages.Show({text, caption});
  if (!typedByPerson) {
    messages.Write(Gbk("输入不是在终端上键入的，不发送这个密码。\n"));
    return false;
  }
  messages.Write(Gbk("确认请输入 yes："));
  std::optional<std::string> line = readLine();
  messages.Write("\n");
  return line && *line == "yes";
}

bool TerminalPasswordPrompt::Run(PasswordDialogState& state) {
  if (!state.notice.text.empty()) messages.Show(std::exchange(state.notice, {}));
  messages.Write(Gbk("税控盘编号：") + state.diskNumber + "\n");
  for (;;) {
    messages.Write(Gbk("税控盘密码："));
    std::optional<std::string> line = readLine();
    // What is typed is not shown, the line end included, so the prompt's line ends here.
    messages.Write("\n");
    if (!line) return false;
    // A terminal set to GBK sends the bytes the disk wants already.
    state.password = Utf8ToGbk(*line).value_or(*line);
    Outcome result = check(state, *this);
    if (!result.message.text.empty()) messages.Show(result.message);
    if (result.Succeeded()) return true;
    // A list of lines from a script would go on guessing until the disk locks.
    if (result.failure == Failure::kPasswordLocked || !typedByPerson) return false;
  }
}

void TerminalUiThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
  }
  posted.notify_one();
}

bool TerminalUiThread::WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                                  std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  HandleEventsUntil(
      [&done, deadline] { return done.IsSet() || std::chrono::steady_clock::now() >= deadline; });
  return done.IsSet();
}

void TerminalUiThread::HandleEventsUntil(const std::function<bool()>& finished) {
  while (!finished()) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex);
      if (!posted.wait_for(lock, kPollInterval, [this] { return !tasks.empty(); })) continue;
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    task();
  }
}

}  // namespace kelvane
