#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kx {

// The running copy of Korvex listens on a local socket of its user; a copy started without a
// file asks it through that socket to bring its window forward before it ends.
class ShowRequestServer : public QObject {
  Q_OBJECT
 public:
  explicit ShowRequestServer(QObject* parent = nullptr);
  // Listens on the socket `name`. A socket left behind by a copy that ended is taken over; one
  // that another live copy listens on is left to it (false).
  bool listen(const QString& name);
  bool isListening() const { return server_.isListening(); }

 Q_SIGNALS:
  void showRequested();

 private:
  void acceptConnections();
  QLocalServer server_;
};

// Asks the copy listening on `name` to show its window; false when none took the request.
bool requestShow(const QString& name, int timeoutMs = 2000);

}  // namespace kx
