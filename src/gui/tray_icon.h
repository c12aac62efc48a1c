#pragma once

// The program's icon in the notification area, tip "机动车发票上传工具" with the status that
// the program gives below it, and its warnings in the area's bubbles. A left click or a
// double-click asks for the main window as it is; a right click opens a menu: "显示主窗口" asks
// for the window in front, "查看上传日志" for the log viewer, "查看事件日志" for the event log,
// "检查运行环境" for the report of the program's surroundings, "退出" to end the program. The icon
// stays until Remove.

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

namespace kelvane {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(const QIcon& icon, QObject* parent = nullptr);

  // The notification area may be missing, or come and go with the desktop's panel.
  static bool Available();

  void Remove();
  bool Present() const;

  // The tip: the tool's name, with `status` on the lines below.
  void SetStatus(const QString& status);
  // A warning in the notification area's bubble, where the desktop shows them.
  void Notify(const QString& title, const QString& text);

  // The top-left corner of the menu for a right click at `cursor`: its right edge 4 pixels
  // left of the cursor and its top 22 pixels above it, so that it opens away from the
  // panel the icon usually sits in.
  static QPoint MenuPosition(QPoint cursor, QSize menuSize);

  QSystemTrayIcon& Icon() { return icon; }
  QMenu& Menu() { return menu; }

 signals:
  void ShowWindowRequested();
  void WindowToFrontRequested();
  void LogRequested();
  void EventsRequested();
  void CheckRequested();
  void ExitRequested();

 private:
  void OnActivated(QSystemTrayIcon::ActivationReason reason);

  QSystemTrayIcon icon;
  QMenu menu;
};

}  // namespace kelvane
