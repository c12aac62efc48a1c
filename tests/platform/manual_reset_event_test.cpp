#include "platform/manual_reset_event.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelvane {
namespace {

using std::chrono::milliseconds;

TEST(ManualResetEvent, WaitTimesOutWhileReset) {
  ManualResetEvent event;
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(milliseconds(10)));
}

TEST(ManualResetEvent, StaysSetUntilReset) {
  ManualResetEvent event;
  event.Set();
  EXPECT_TRUE(event.Wait(milliseconds(0)));
  EXPECT_TRUE(event.Wait(milliseconds(0)));
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(milliseconds(0)));
}

TEST(ManualResetEvent, SetFromAnotherThreadWakesTheWaiter) {
  ManualResetEvent started;
  ManualResetEvent event;
  std::thread setter([&] {
    started.Set();
    event.Set();
  });
  // A generous time-out: the wait ends as soon as the other thread sets the event.
  EXPECT_TRUE(event.Wait(milliseconds(60000)));
  EXPECT_TRUE(started.IsSet());
  setter.join();
}

}  // namespace
}  // namespace kelvane
