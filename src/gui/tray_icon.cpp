#include "gui/tray_icon.h"

#include <QCursor>
#include <QMenu>

namespace kelvane {

TrayIcon::TrayIcon(const QIcon& trayIcon, QObject* parent) : QObject(parent), icon(trayIcon) {
  icon.setToolTip(QStringLiteral("机动车发票上传工具"));
  connect(&icon, &QSystemTrayIcon::activated, this, &TrayIcon::OnActivated);
  // A failure to add the icon is not looked at: the program runs on without it.
  icon.show();
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Remove() { icon.hide(); }

bool TrayIcon::Present() const { return icon.isVisible(); }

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
      OpenMenu();
      break;
    default:
      break;
  }
}

void TrayIcon::OpenMenu() {
  QMenu menu(QStringLiteral("任务栏"));
  QAction* exit = menu.addAction(QStringLiteral("退出"));
  const QPoint cursor = QCursor::pos();
  if (menu.exec(MenuPosition(cursor, menu.sizeHint())) == exit) emit ExitRequested();
}

}  // namespace kelvane
