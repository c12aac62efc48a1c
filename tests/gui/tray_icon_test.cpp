// The notification-area icon: its tip, what its clicks and its menu ask for, and where the menu
// opens.

#include "gui/tray_icon.h"

#include <gtest/gtest.h>

#include <QAction>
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

TEST(TrayIconTest, TheMenuReachesTheWindowAndTheLogAboveExit) {
  TrayIcon tray(ApplicationIcon());
  QSignalSpy show(&tray, &TrayIcon::ShowWindowRequested);
  QSignalSpy front(&tray, &TrayIcon::WindowToFrontRequested);
  QSignalSpy log(&tray, &TrayIcon::LogRequested);
  QSignalSpy events(&tray, &TrayIcon::EventsRequested);
  QSignalSpy check(&tray, &TrayIcon::CheckRequested);
  QSignalSpy exit(&tray, &TrayIcon::ExitRequested);
  const QList<QAction*> actions = tray.Menu().actions();
  ASSERT_EQ(actions.size(), 6);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("显示主窗口"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("查看上传日志"));
  EXPECT_EQ(actions[2]->text(), QStringLiteral("查看事件日志"));
  EXPECT_EQ(actions[3]->text(), QStringLiteral("检查运行环境"));
  EXPECT_TRUE(actions[4]->isSeparator());
  EXPECT_EQ(actions[5]->text(), QStringLiteral("退出"));
  auto counts = [&] {
    return std::vector<qsizetype>{show.count(),   front.count(), log.count(),
                                  events.count(), check.count(), exit.count()};
  };
  const std::vector<std::pair<QAction*, std::vector<qsizetype>>> triggered = {
      {actions[0], {0, 1, 0, 0, 0, 0}},
      {actions[1], {0, 1, 1, 0, 0, 0}},
      {actions[2], {0, 1, 1, 1, 0, 0}},
      {actions[3], {0, 1, 1, 1, 1, 0}},
      {actions[5], {0, 1, 1, 1, 1, 1}}};
  for (const auto& [action, expected] : triggered) {
    SCOPED_TRACE(action->text().toStdString());
    const std::vector<qsizetype> before = counts();
    action->trigger();
    // Not while the click that chose the command is handled: "退出" removes the icon, whose
    // window would be gone under its own click handler.
    EXPECT_EQ(counts(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(counts(), expected);
  }
}

TEST(TrayIconTest, TheMenuOpensLeftOfAndAboveTheCursor) {
  EXPECT_EQ(TrayIcon::MenuPosition(QPoint(1000, 700), QSize(60, 24)), QPoint(936, 678));
  // Near the screen's corner the position may leave the screen; the menu keeps itself on it.
  EXPECT_EQ(TrayIcon::MenuPosition(QPoint(10, 5), QSize(60, 24)), QPoint(-54, -17));
}

}  // namespace
}  // namespace kelvane
