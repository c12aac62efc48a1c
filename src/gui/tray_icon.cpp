#include "gui/tray_icon.h"

#include <QCursor>

namespace kelvane {
namespace {

const QString kToolName = QStringLiteral("机动车发票上传工具");

}  // namespace

TrayIcon::TrayIcon(const QIcon& trayIcon, QObject* parent)
    : QObject(parent), icon(trayIcon), menu(QStringLiteral("任务栏")) {
  icon.setToolTip(kToolName);
  connect(&icon, &QSystemTrayIcon::activated, this, &TrayIcon::OnActivated);
  // A command runs once the click that opened the menu is over: "退出" removes the icon, and
  // with it the object that is still handling that click.
  connect(menu.addAction(QStringLiteral("显示主窗口")), &QAction::triggered, this,
          &TrayIcon::WindowToFrontRequested, Qt::QueuedConnection);
  connect(menu.addAction(QStringLiteral("查看上传日志")), &QAction::triggered, this,
          &TrayIcon::LogRequested, Qt::QueuedConnection);
  connect(menu.addAction(QStringLiteral("查看事件日志")), &QAction::triggered, this,
          &TrayIcon::EventsRequested, Qt::QueuedConnection);
  connect(menu.addAction(QStringLiteral("检查运行环境")), &QAction::triggered, this,
          &TrayIcon::CheckRequested, Qt::QueuedConnection);
  menu.addSeparator();
  connect(menu.addAction(QStringLiteral("退出")), &QAction::triggered, this,
          &TrayIcon::ExitRequested, Qt::QueuedConnection);
  // A failure to add the icon is not looked at: the program runs on without it.
  icon.show();
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Remove() { icon.hide(); }

bool TrayIcon::Present() const { return icon.isVisible(); }

void TrayIcon::SetStatus(const QString& status) {
  icon.setToolTip(kToolName + QLatin1Char('\n') + status);
}

void TrayIcon::Notify(const QString& title, const QString& text) {
  icon.showMessage(title, text, QSystemTrayIcon::Warning);
}

QPoint TrayIcon::MenuPosition(QPoint cursor, QSize menuSize) {
  return QPoint(cursor.x() - 4 - menuSize.width(), cursor.y() - 22);
}

void TrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
      emit ShowWindowRequested();
      break;
    case QSystemTrayIcon::Context:
      menu.exec(MenuPosition(QCursor::pos(), menu.sizeHint()));
      break;
    default:
      break;
  }
}

}  // namespace kelvane
