/*
 * Tests FileLock on one lock file in a temporary directory. TryLock answers kLocked or kBusy at
 * once. Lock waits for the holder, asking an optional callback on each retry whether to give up.
 * kFailed comes with an error text. A holder lets go by being destroyed, which is why the holders
 * are unique_ptrs that the tests reset.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/code_page.h"
#include "platform/system_error.h"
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
  // Letting go does not delete the lock file.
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
  // The sleep lets the waiter block inside Lock first. Because released is set before the reset,
  // the waiter can only see true if it got the lock after the release.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  released = true;
  holder.reset();
  waiter.join();
}

TEST(FileLock, AWaitEndsWhenTheWaiterGivesUpOrTheHolderLetsGo) {
  TempDir dir;
  auto holder = std::make_unique<FileLock>(dir.File("exports.lock"));
  ASSERT_EQ(holder->TryLock(), Result::kLocked);
  FileLock waiting(dir.File("exports.lock"));
  int asks = 0;
  // The callback returns true on its third call, which ends the wait with kBusy. The first
  // argument takes the error text, as in TryLock(&error).
  EXPECT_EQ(waiting.Lock(nullptr, [&asks] { return ++asks == 3; }), Result::kBusy);
  EXPECT_EQ(asks, 3);
  // The holder lets go while the waiter waits: the next try takes the lock.
  asks = 0;
  EXPECT_EQ(waiting.Lock(nullptr,
                         [&] {
                           // On the second ask the holder is released and the callback returns
                           // false, so the retry that follows takes the lock. asks stays at 2,
                           // showing there was no third ask.
                           if (++asks == 2) holder.reset();
                           return false;
                         }),
            Result::kLocked);
  EXPECT_EQ(asks, 2);
}

TEST(FileLock, ALockFileThatCannotBeMadeFailsWithTheReason) {
  TempDir dir;
  FileLock lock(dir.File("missing/exports.lock"));
  std::string error;
  EXPECT_EQ(lock.TryLock(&error), Result::kFailed);
  // Which file, what is wrong and what to do, with the system's words.
  EXPECT_EQ(GbkToUtf8Lossy(error.substr(0, error.find(Gbk("（系统提示：")))),
            "找不到 " + dir.File("missing/exports.lock") + "：请确认它和它所在的各级文件夹都存在");
  // SystemWords picks out only the system's part, which is non-empty and shorter than the whole
  // message.
  EXPECT_FALSE(SystemWords(error).empty());
  EXPECT_NE(SystemWords(error), error);
}

}  // namespace
}  // namespace kelvane
