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
  // Another directory is another instance.
  TempDir other;
  InstanceLock elsewhere(other.Path());
  EXPECT_TRUE(elsewhere.Acquire());
  first.reset();
  EXPECT_TRUE(second.Acquire());
}

}  // namespace
}  // namespace kelvane
