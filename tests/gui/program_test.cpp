// The program itself, started twice: the first copy registers its own path to start with the
// session, holds the instance lock and listens for later starts, the second ends at once,
// silently, with status 0.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <filesystem>

#include "gui/instance_channel.h"
#include "platform/instance_lock.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // A program directory of its own, without a device library: the first copy then waits in
    // its binding message, which is as good as running for the lock.
    std::filesystem::copy_file(KELVANE_PATH, program.File("kelvane"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (QProcess* copy : {&first, &second}) {
      copy->setProcessEnvironment(environment);
      copy->setProgram(QString::fromStdString(program.File("kelvane")));
    }
  }
  void TearDown() override {
    first.kill();
    first.waitForFinished(5000);
  }

  std::string AutostartEntry() const { return config.Read("autostart/Kelvane.desktop"); }

  TempDir program;
  TempDir runtime;
  TempDir config;
  QProcess first;
  QProcess second;
};

TEST_F(ProgramTest, ASecondCopyEndsAtOnceWhileTheFirstRuns) {
  first.start();
  ASSERT_TRUE(first.waitForStarted(5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !AutostartEntry().empty(); }, 10000));
  EXPECT_NE(AutostartEntry().find("Exec=" + program.File("kelvane") + "\n"), std::string::npos);
  std::filesystem::remove(config.File("autostart/Kelvane.desktop"));

  second.start();
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(second.readAllStandardOutput(), "");
  // It ended before it registered anything.
  EXPECT_EQ(AutostartEntry(), "");
  EXPECT_EQ(first.state(), QProcess::Running);
  // The first copy listens, beside its lock, for later starts that ask for its window.
  const QString channel = QString::fromStdString(InstanceChannelName(runtime.Path()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return InstanceChannel::RequestWindow(channel); }, 10000));
  EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
}  // namespace kelvane
