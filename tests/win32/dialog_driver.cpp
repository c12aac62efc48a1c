/*
 * Drives real Win32 windows from a test. PumpUntil runs the calling thread's message loop while
 * polling a condition. OnNextDialog starts a thread that enumerates top-level windows until a
 * visible dialog of this process with the wanted caption appears, then calls its action there. Its
 * destructor pumps messages until done is set and only then joins, because the dialog's own thread
 * must handle what the action sends. AnswerMessage reads a box's longest static text and then
 * posts OK.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitForDialog = std::chrono::seconds(10);

struct Search {
  const std::wstring* caption;
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Sixteen characters hold the dialog class name "#32770"; a longer class name is cut short and
  // so never equals it.
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      std::wstring(className) == L"#32770" && TextOf(window) == *search->caption) {
    search->found = window;
    // Returning FALSE stops EnumWindows at the first match.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void Pump(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // The active dialog gets each message first, so keys such as Tab and Enter work in it.
      if (!IsDialogMessageW(GetActiveWindow(), &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (done()) return true;
    if (Clock::now() >= end) return false;
    // Waits up to 10 ms or until input arrives, so done is polled often without spinning.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::wstring TextOf(HWND window) {
  // The extra element is room for the terminator; GetWindowTextW's returned count then trims the
  // string to the characters copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ShownText(HWND box) {
  std::wstring longest;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    const std::wstring text = TextOf(child);
    if (_wcsicmp(className, L"Static") == 0 && text.size() > longest.size()) longest = text;
  }
  return longest;
}

OnNextDialog::OnNextDialog(std::wstring caption, std::function<void(HWND)> act)
    : waiter([this, caption = std::move(caption), act = std::move(act)] {
        const auto end = Clock::now() + kWaitForDialog;
        Search search{&caption};
        while (search.found == nullptr && Clock::now() < end) {
          EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
          if (search.found == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (search.found != nullptr) act(search.found);
        // Set only after act returns, so the destructor's pump keeps running while act waits on
        // the window's thread.
        done = search.found != nullptr;
      }) {}

OnNextDialog::~OnNextDialog() {
  // The window's thread may be the one that has to handle what `act` sends it.
  PumpUntil([this] { return done.load(); }, kWaitForDialog + std::chrono::seconds(1));
  waiter.join();
  EXPECT_TRUE(done) << "no dialog opened";
}

OnNextDialog AnswerMessage(const std::wstring& caption, std::wstring& text) {
  return OnNextDialog(caption, [&text](HWND box) {
    text = ShownText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

}  // namespace kelvane
