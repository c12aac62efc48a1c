#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "temp_dir.h"

namespace kelvane {
namespace {

using Result = FileLock::Result;

TEST(FileLock, OneHolderAtATimeAndTheFileStays) {
  TempDir dir;
  const std::string path = dir.File("exports.lock");
  auto first = std::make_unique<FileLock>(path);
  ASSERT_EQ(first->TryLock(), Result::kLocked);
  EXPECT_EQ(first->TryLock(), Result::kLocked);  // asking again keeps it

  FileLock second(path);
  EXPECT_EQ(second.TryLock(), Result::kBusy);
  first.reset();
  EXPECT_EQ(second.TryLock(), Result::kLocked);
  EXPECT_EQ(dir.Listing(), "exports.lock;");
}

TEST(FileLock, LockWaitsForTheHolderToLetGo) {
  TempDir dir;
  auto holder = std::make_unique<FileLock>(dir.File("exports.lock"));
  ASSERT_EQ(holder->TryLock(), Result::kLocked);
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    FileLock waiting(dir.File("exports.lock"));
    EXPECT_EQ(waiting.Lock(), Result::kLocked);
    EXPECT_TRUE(released);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  released = true;
  holder.reset();
  waiter.join();
}

TEST(FileLock, ALockFileThatCannotBeMadeFailsWithTheReason) {
  TempDir dir;
  FileLock lock(dir.File("missing/exports.lock"));
  std::string error;
  EXPECT_EQ(lock.TryLock(&error), Result::kFailed);
#ifdef _WIN32
  EXPECT_FALSE(error.empty());
#else
  EXPECT_EQ(error, "No such file or directory");
#endif
}

}  // namespace
}  // namespace kelvane
