#include "win32/ui_thread.h"

#include <chrono>

namespace kelvane {

void Win32UiThread::Attach(HWND mainWindow) {
  std::lock_guard<std::mutex> hold(mutex);
  window = mainWindow;
  if (!queue.empty()) PostMessageW(window, MSG_TRAY_CALLBACK, MSG_PASSWORD_REQUEST, 0);
}

void Win32UiThread::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> hold(mutex);
  queue.push_back(std::move(task));
  if (window != nullptr) PostMessageW(window, MSG_TRAY_CALLBACK, MSG_PASSWORD_REQUEST, 0);
}

void Win32UiThread::RunPosted() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> hold(mutex);
      if (queue.empty()) return;
      task = std::move(queue.front());
      queue.pop_front();
    }
    task();
  }
}

bool Win32UiThread::WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                               std::chrono::milliseconds timeout) {
  // The event is set by another thread without a handle to wait on, so the wait wakes for
  // every message and at least every few milliseconds to look at it.
  constexpr DWORD kPollMilliseconds = 10;
  constexpr UINT kNotInput = PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE | PM_QS_PAINT;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done.IsSet()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | kNotInput)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMilliseconds,
                              QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT | QS_TIMER);
  }
  return true;
}

}  // namespace kelvane
