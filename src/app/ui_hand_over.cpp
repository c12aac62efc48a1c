#include "app/ui_hand_over.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "app/ports.h"

namespace kelvane {

UiHandOver::UiHandOver(UiThreadPort& ui)
    : uiThread(ui), self(std::make_shared<UiHandOver*>(this)) {}

bool UiHandOver::RunAndWait(std::function<void()> task) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  answered.Reset();
  // A release that set `answered` before the reset above has set `released` first.
  if (released.IsSet()) return false;
  uiThread.Post([owner = std::weak_ptr<UiHandOver*>(self), task = std::move(task), ran] {
    std::shared_ptr<UiHandOver*> alive = owner.lock();
    // A request that outlived its thread's wait is dropped: nobody reads its answer.
    if (alive == nullptr || (*alive)->released.IsSet()) return;
    task();
    *ran = true;
    (*alive)->answered.Set();
  });
  while (!answered.Wait(std::chrono::hours(1))) {
  }
  return *ran && !released.IsSet();
}

void UiHandOver::Release() {
  // `released` before `answered`: a request that wakes on the latter then sees the release.
  released.Set();
  answered.Set();
}

void UiHandOver::Renew() {
  released.Reset();
  answered.Reset();
}

}  // namespace kelvane
