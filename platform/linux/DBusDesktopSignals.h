#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "platform/DesktopSignals.h"

class QDBusConnection;

namespace kx {

// The desktop signals on the session bus: the launcher-entry "Update" signal that docks and
// task managers read for application://korvex.desktop, and org.freedesktop.Notifications for
// the notices. The bus is reached once, at the first call; without a bus nothing is sent
// again. Signals and calls are sent without waiting for an answer, so a slow or missing
// desktop service never holds up a run.
class DBusDesktopSignals : public DesktopSignals {
  Q_OBJECT
 public:
  explicit DBusDesktopSignals(QObject* parent = nullptr);
  ~DBusDesktopSignals() override;

  void showProgress(double share, int waiting) override;
  void clearProgress() override;
  void notify(const QString& summary, const QString& body) override;
  void programEnding() override;

  // The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in the
  // runtime folder when there is one, else empty (no bus). Read at every connection, so each
  // window reaches the bus its environment names.
  static QString sessionBusAddress(const QByteArray& variable, const QString& runtimeDir);

 private Q_SLOTS:
  // The notification service's signals; they name the notice by the id it gave.
  void actionInvoked(uint id, const QString& action);
  void activationToken(uint id, const QString& token);

 private:
  // The connection, made at the first call; null when there is no session bus.
  QDBusConnection* bus();
  void sendUpdate(double share, bool progressVisible, int waiting, bool countVisible);

  const QString connectionName_;
  std::unique_ptr<QDBusConnection> connection_;
  bool tried_ = false;
  bool shown_ = false;
  QSet<uint> notices_;
};

}  // namespace kx
