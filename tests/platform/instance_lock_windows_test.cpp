#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "platform/instance_lock.h"

namespace kelvane {
namespace {

constexpr wchar_t kName[] = L"Kelvane_DIUD_09DG_POI9_HDUG_P0DG";

// The design's own mutex: while a copy holds it, creating it again says it exists already,
// as it does to a second start of the program.
TEST(InstanceLockWindows, HoldsTheNamedMutexOfTheDesign) {
  auto lock = std::make_unique<InstanceLock>();
  ASSERT_TRUE(lock->Acquire());
  HANDLE again = ::CreateMutexW(nullptr, TRUE, kName);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ::CloseHandle(again);
  EXPECT_FALSE(InstanceLock().Acquire());
  lock.reset();
  HANDLE after = ::OpenMutexW(SYNCHRONIZE, FALSE, kName);
  EXPECT_EQ(after, nullptr);
  if (after != nullptr) ::CloseHandle(after);
}

TEST(InstanceLockWindows, TheChannelIsANamedPipeOfTheSameName) {
  EXPECT_EQ(InstanceChannelName(), "\\\\.\\pipe\\Kelvane_DIUD_09DG_POI9_HDUG_P0DG");
  EXPECT_NE(InstanceChannelName("C:\\a"), InstanceChannelName());
  EXPECT_NE(InstanceChannelName("C:\\a"), InstanceChannelName("C:\\b"));
}

}  // namespace
}  // namespace kelvane
