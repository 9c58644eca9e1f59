#include "app/ShowRequests.h"

#include <QLocalSocket>

namespace kx {

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");

// True when a live server answers on the socket. Connecting alone asks for nothing.
bool someoneListens(const QString& name) {
  QLocalSocket probe;
  probe.connectToServer(name);
  const bool live = probe.waitForConnected(500);
  probe.abort();
  return live;
}
}  // namespace

ShowRequestServer::ShowRequestServer(QObject* parent) : QObject(parent) {
  // Only the user who runs Korvex may ask it for anything.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] { acceptConnections(); });
}

bool ShowRequestServer::listen(const QString& name) {
  if (server_.listen(name)) return true;
  if (server_.serverError() != QAbstractSocket::AddressInUseError || someoneListens(name)) return false;
  QLocalServer::removeServer(name);
  return server_.listen(name);
}

void ShowRequestServer::acceptConnections() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < kShowRequest.size()) return;
      if (socket->read(kShowRequest.size()) == kShowRequest) Q_EMIT showRequested();
      socket->disconnectFromServer();
    });
  }
}

bool requestShow(const QString& name, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kShowRequest);
  const bool sent = socket.waitForBytesWritten(timeoutMs);
  // The server closes its end once it has read the request.
  if (sent && socket.state() == QLocalSocket::ConnectedState) socket.waitForDisconnected(timeoutMs);
  return sent;
}

}  // namespace kx
