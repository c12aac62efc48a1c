#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <memory>

#include "temp_dir.h"

namespace kelvane {
namespace {

TEST(InstanceLock, OnlyOneHolderAtATime) {
  TempDir dir;
  auto first = std::make_unique<InstanceLock>(dir.Path());
  ASSERT_TRUE(first->Acquire());
  EXPECT_TRUE(first->Acquire());  // asking again keeps it

  InstanceLock second(dir.Path());
  EXPECT_FALSE(second.Acquire());
  first.reset();
  EXPECT_TRUE(second.Acquire());
  EXPECT_EQ(dir.Listing(), "Kelvane_DIUD_09DG_POI9_HDUG_P0DG.lock;");
}

}  // namespace
}  // namespace kelvane
