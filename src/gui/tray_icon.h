#pragma once

// The program's icon in the notification area, tip "机动车发票上传工具". A left click or a
// double-click asks for the main window; a right click opens a menu whose one command,
// "退出", asks to end the program. The icon stays until Remove.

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

  // The top-left corner of the menu for a right click at `cursor`: its right edge 4 pixels
  // left of the cursor and its top 22 pixels above it, so that it opens away from the
  // panel the icon usually sits in.
  static QPoint MenuPosition(QPoint cursor, QSize menuSize);

  QSystemTrayIcon& Icon() { return icon; }

 signals:
  void ShowWindowRequested();
  void ExitRequested();

 private:
  void OnActivated(QSystemTrayIcon::ActivationReason reason);
  void OpenMenu();

  QSystemTrayIcon icon;
};

}  // namespace kelvane
