#pragma once

// The user-interface thread of the desktop program as the core sees it. A task posted from
// any thread is queued, and the main window is told with its private message MSG_TRAY_CALLBACK
// (0x4A2) carrying MSG_PASSWORD_REQUEST (0x4A3), as the worker's password request is; the
// window then runs the queued tasks in order.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "app/ports.h"

namespace kelvane {

constexpr UINT MSG_TRAY_CALLBACK = WM_USER + 0x3A2;
constexpr WPARAM MSG_PASSWORD_REQUEST = 0x4A3;

class Win32UiThread : public UiThreadPort {
 public:
  // The window that receives the notices; until it is set tasks wait in the queue.
  void Attach(HWND mainWindow);

  void Post(std::function<void()> task) override;
  // Handles posted and sent messages, painting and timers until `done` is set or the time is
  // up; the user's keys and clicks wait in the queue until then.
  bool WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                  std::chrono::milliseconds timeout) override;

  // Runs the tasks queued so far; the main window calls it for each notice.
  void RunPosted();

 private:
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  HWND window = nullptr;
};

}  // namespace kelvane
