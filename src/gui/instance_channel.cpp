#include "gui/instance_channel.h"

#include <QLocalSocket>

namespace kelvane {
namespace {

// A running copy accepts at once, even while a dialog of its own is open; one that does not
// must not keep the later start, which ends silently either way, from ending.
constexpr int kConnectMilliseconds = 1000;

}  // namespace

InstanceChannel::InstanceChannel(const QString& name, QObject* parent) : QObject(parent) {
  server.setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(name);
  server.listen(name);
  connect(&server, &QLocalServer::newConnection, this, [this] {
    // The connection itself is the request: nothing is read from it.
    while (QLocalSocket* caller = server.nextPendingConnection()) {
      caller->deleteLater();
      emit WindowRequested();
    }
  });
}

bool InstanceChannel::RequestWindow(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kConnectMilliseconds)) return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace kelvane
