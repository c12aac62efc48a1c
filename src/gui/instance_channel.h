#pragma once

// How a later start of the desktop program reaches the copy that runs: the running copy
// listens on a local socket that only the same user can reach, and every connection to it
// asks for the main window. The later start, which ends at once, connects before it goes.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kelvane {

class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  // Listens on `name` (see InstanceChannelName). Make it only while holding the instance
  // lock: a socket of that name is then what a copy that died left behind, and is taken
  // over. Without the socket the program runs on, out of reach of later starts.
  explicit InstanceChannel(const QString& name, QObject* parent = nullptr);

  // From a later start: asks the copy listening on `name` for its window, waiting a moment
  // at most; false when no copy was reached.
  static bool RequestWindow(const QString& name);

 signals:
  void WindowRequested();

 private:
  QLocalServer server;
};

}  // namespace kelvane
