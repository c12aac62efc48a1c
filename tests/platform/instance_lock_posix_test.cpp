/*
 * Checks where the POSIX instance lock and its channel live: the lock is a file named after the
 * instance in the given directory, and the channel is a socket of the same name beside it or, when
 * no directory is given, in the directory XDG_RUNTIME_DIR names.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "temp_dir.h"

namespace kelvane {
namespace {

TEST(InstanceLockPosix, TheLockIsAFileOfTheInstancesName) {
  TempDir dir;
  InstanceLock lock(dir.Path());
  ASSERT_TRUE(lock.Acquire());
  EXPECT_EQ(dir.Listing(), "Kelvane_DIUD_09DG_POI9_HDUG_P0DG.lock;");
}

TEST(InstanceLockPosix, TheChannelLiesBesideTheLock) {
  TempDir dir;
  EXPECT_EQ(InstanceChannelName(dir.Path()), dir.File("Kelvane_DIUD_09DG_POI9_HDUG_P0DG.socket"));
  // Without a directory of its own, the user's runtime directory.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because the setenv below may overwrite the string getenv returned, which
  // would leave `saved` unusable for the restore.
  const std::string runtime = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  EXPECT_EQ(InstanceChannelName(), dir.File("Kelvane_DIUD_09DG_POI9_HDUG_P0DG.socket"));
  // Restores the variable, or removes it when it was unset, so later tests in the process see the
  // environment they started with.
  if (saved) {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
}  // namespace kelvane
