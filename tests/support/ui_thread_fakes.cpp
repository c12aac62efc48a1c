// The fakes that play the user-interface thread's part: kept apart from the recording ports, so
// that only the tests that drive a Workstation link the core through them.

#include <cstdlib>
#include <memory>
#include <utility>

#include "app/workstation.h"
#include "fake_ports.h"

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
  // The desktop programs ask on their user-interface thread alone; the core must too.
  if (std::this_thread::get_id() != uiThreadId) std::abort();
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

}  // namespace kelvane
