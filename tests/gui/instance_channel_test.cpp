// The channel through which a later start asks the running copy for its window: one request
// per connection, a socket left by a copy that died taken over, and no hang without a copy.

#include "gui/instance_channel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "temp_dir.h"

namespace kelvane {
namespace {

class InstanceChannelTest : public testing::Test {
 protected:
  TempDir runtime;
  const QString name = QString::fromStdString(runtime.File("Kelvane.socket"));
};

TEST_F(InstanceChannelTest, EachLaterStartAsksForTheWindowOnce) {
  InstanceChannel channel(name);
  QSignalSpy requested(&channel, &InstanceChannel::WindowRequested);
  EXPECT_TRUE(InstanceChannel::RequestWindow(name));
  EXPECT_TRUE(InstanceChannel::RequestWindow(name));
  EXPECT_TRUE(QTest::qWaitFor([&] { return requested.count() == 2; }, 5000));
  QTest::qWait(20);
  EXPECT_EQ(requested.count(), 2);
}

TEST_F(InstanceChannelTest, ASocketLeftByACopyThatDiedIsTakenOver) {
  ASSERT_TRUE(WriteFile(runtime.File("Kelvane.socket"), ""));
  InstanceChannel channel(name);
  QSignalSpy requested(&channel, &InstanceChannel::WindowRequested);
  EXPECT_TRUE(InstanceChannel::RequestWindow(name));
  EXPECT_TRUE(requested.wait(5000));
}

TEST_F(InstanceChannelTest, WithoutARunningCopyNobodyIsReached) {
  EXPECT_FALSE(InstanceChannel::RequestWindow(name));
  { InstanceChannel gone(name); }
  EXPECT_FALSE(InstanceChannel::RequestWindow(name));
}

}  // namespace
}  // namespace kelvane
