#include "platform/termination_signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace kelvane {
namespace {

TEST(TerminationSignal, CaughtSignalsSetTheFlagAndEndNothing) {
  for (int signal : {SIGINT, SIGTERM}) {
    TerminationSignalCatcher catcher;
    EXPECT_FALSE(TerminationRequested());
    {
      // Nested, it changes nothing: the outer one's handling stays.
      TerminationSignalCatcher inner;
    }
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(TerminationRequested());
  }
  // A new outermost catcher starts with the flag cleared.
  TerminationSignalCatcher catcher;
  EXPECT_FALSE(TerminationRequested());
}

TEST(TerminationSignal, ThreadStartedWhileBlockedNeverReceivesThem) {
  TerminationSignalCatcher catcher;
  std::atomic<bool> pending{false};
  std::thread worker;
  {
    TerminationSignalsBlocked blocked;
    worker = std::thread([&] {
      // Aimed at this thread alone, the signal stays pending instead of being handled.
      ::raise(SIGTERM);
      sigset_t set;
      sigpending(&set);
      pending = sigismember(&set, SIGTERM) == 1;
      int received;
      sigset_t wanted;
      sigemptyset(&wanted);
      sigaddset(&wanted, SIGTERM);
      sigwait(&wanted, &received);
    });
  }
  worker.join();
  EXPECT_TRUE(pending);
  EXPECT_FALSE(TerminationRequested());
}

}  // namespace
}  // namespace kelvane
