#include "workstation_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace kelvane {

void UiThreadMessages::ShowMessage(const std::string& text, const std::string& caption) {
  if (std::this_thread::get_id() == uiThreadId) return shown.ShowMessage(text, caption);
  // Shared with the task: Set may still be notifying when this wait has returned.
  auto closed = std::make_shared<ManualResetEvent>();
  uiThread.Post([this, &text, &caption, closed] {
    shown.ShowMessage(text, caption);
    closed->Set();
  });
  while (!closed->Wait(std::chrono::hours(1))) {
  }
}

bool UiThreadMessages::Confirm(const std::string& text, const std::string& caption) {
  EXPECT_EQ(std::this_thread::get_id(), uiThreadId);
  return shown.Confirm(text, caption);
}

bool ScriptedPrompt::Run(PasswordDialogState& state) {
  shownDiskNumbers.push_back(state.diskNumber);
  if (!state.notice.text.empty()) notices.push_back(std::exchange(state.notice, {}).text);
  threads.push_back(std::this_thread::get_id());
  while (!typed.empty()) {
    state.password = typed.front();
    typed.pop_front();
    Outcome result = workstation->CheckPassword(state);
    if (!result.message.text.empty()) messages.push_back(result.message.text);
    if (result.Succeeded()) return true;
  }
  return false;
}

void QueuedUiThread::Post(std::function<void()> task) {
  std::lock_guard lock(mutex);
  tasks.push_back(std::move(task));
  posted.notify_all();
}

bool QueuedUiThread::WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done.IsSet()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    RunNext(std::chrono::milliseconds(10));
  }
  return true;
}

bool QueuedUiThread::RunNext(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  if (!posted.wait_for(lock, timeout, [this] { return !tasks.empty(); })) return false;
  std::function<void()> task = std::move(tasks.front());
  tasks.pop_front();
  lock.unlock();
  task();
  return true;
}

bool QueuedUiThread::WaitUntilPosted(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  return posted.wait_for(lock, timeout, [this] { return !tasks.empty(); });
}

void ThreadedWorkstation::Open(std::chrono::milliseconds interval, WorkstationOptions options) {
  workstation.reset();
  options.fileSystem = &files;
  options.outputDir = "/out";
  options.autoExportInterval = interval;
  workstation = std::make_unique<Workstation>(stand.ProgramDir(), view, messages, prompt, uiThread,
                                              TestNow, std::move(options));
  prompt.workstation = workstation.get();
  EXPECT_TRUE(workstation->BindLibrary().Succeeded());
}

LocalTime TestNow() { return LocalTime{2024, 3, 15, 10, 15, 0}; }

std::map<std::string, std::string> Invoice(const std::string& fphm, const std::string& fpstate,
                                           const std::string& kprq, const std::string& zfrq) {
  return {{"jshj", "117000.00"},
          {"bhsj", "100000.00"},
          {"zzsse", "17000.00"},
          {"fpstate", fpstate},
          {"fpdm", kCode},
          {"fphm", fphm},
          {"kprq", kprq},
          {"kpsj", "093000"},
          {"xhdwmc", "杭州汽车销售有限公司"},
          {"nsrsbh", "330100123456789"},
          {"zgswjg_dm", "13301000000"},
          {"zfrq", zfrq},
          {"zfsj", zfrq == "00000000" ? "000000" : "160000"}};
}

std::vector<std::string> Numbers(const InvoiceList& invoices) {
  std::vector<std::string> numbers;
  for (const InvoiceRecord& invoice : invoices) numbers.push_back(invoice.fphm);
  return numbers;
}

}  // namespace kelvane
