// The notification-area icon: its tip, what its clicks ask for, and where its menu opens.

#include "gui/tray_icon.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "gui/app_icon.h"

namespace kelvane {
namespace {

TEST(TrayIconTest, CarriesTheToolsNameAndTheProgramsIcon) {
  TrayIcon tray(ApplicationIcon());
  EXPECT_EQ(tray.Icon().toolTip(), QStringLiteral("机动车发票上传工具"));
  EXPECT_FALSE(tray.Icon().icon().isNull());
  EXPECT_TRUE(tray.Present());
  tray.Remove();
  EXPECT_FALSE(tray.Present());
}

TEST(TrayIconTest, LeftClickAndDoubleClickAskForTheWindow) {
  TrayIcon tray(ApplicationIcon());
  QSignalSpy show(&tray, &TrayIcon::ShowWindowRequested);
  QSignalSpy exit(&tray, &TrayIcon::ExitRequested);
  emit tray.Icon().activated(QSystemTrayIcon::Trigger);
  emit tray.Icon().activated(QSystemTrayIcon::DoubleClick);
  emit tray.Icon().activated(QSystemTrayIcon::MiddleClick);
  EXPECT_EQ(show.count(), 2);
  EXPECT_EQ(exit.count(), 0);
}

TEST(TrayIconTest, TheMenuOpensLeftOfAndAboveTheCursor) {
  EXPECT_EQ(TrayIcon::MenuPosition(QPoint(1000, 700), QSize(60, 24)), QPoint(936, 678));
  // Near the screen's corner the position may leave the screen; the menu keeps itself on it.
  EXPECT_EQ(TrayIcon::MenuPosition(QPoint(10, 5), QSize(60, 24)), QPoint(-54, -17));
}

}  // namespace
}  // namespace kelvane
