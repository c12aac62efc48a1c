#pragma once

// Driving the desktop program's real windows from a test, as a clerk would: messages pumped on
// the test's thread (the windows' own), and a helper thread that waits for the next dialog or
// message box of this process and acts on it while the code under test runs it modally.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kelvane {

// Handles the thread's messages for `duration`.
void Pump(std::chrono::milliseconds duration);
// Handles the thread's messages until `done` says so or `timeout` passes; true when done.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Clicks a button as BM_CLICK does: the command reaches the dialog before this returns.
void Click(HWND dialog, int id);

// The text of a message box (UTF-16): its longest static text.
std::wstring ShownText(HWND box);
std::wstring TextOf(HWND window);

// Waits on a thread of its own for the next visible dialog of this process titled `caption`
// and calls `act` with it there. The destructor waits for that to be over; the test fails
// when no such window opened within a few seconds.
class OnNextDialog {
 public:
  OnNextDialog(std::wstring caption, std::function<void(HWND)> act);
  ~OnNextDialog();
  OnNextDialog(const OnNextDialog&) = delete;
  OnNextDialog& operator=(const OnNextDialog&) = delete;

  bool Done() const { return done; }

 private:
  std::atomic<bool> done{false};
  std::thread waiter;
};

// Presses OK on the next message box titled `caption` and keeps its text in `text`.
OnNextDialog AnswerMessage(const std::wstring& caption, std::wstring& text);

}  // namespace kelvane
