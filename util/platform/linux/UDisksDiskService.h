#pragma once

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "util/platform/DiskService.h"

class QDBusConnection;
class QDBusMessage;
class QDBusServiceWatcher;

namespace kx {

// UDisks2 on the system bus: its object manager lists drives, block devices and their
// mounted file systems; its signals tell of sticks mounted and gone; it unmounts and powers
// off a drive for the user who mounted it. The bus is reached once, at the first call;
// without a bus or service every call answers at once as if there were no service.
class UDisksDiskService : public DiskService {
  Q_OBJECT
 public:
  explicit UDisksDiskService(QObject* parent = nullptr);
  ~UDisksDiskService() override;

  std::optional<QStringList> removableMounts() override;
  void watchRemovableDrives() override;
  MediumEjection ejectMedium(const QString& mountPoint) override;

  // The system bus's address: DBUS_SYSTEM_BUS_ADDRESS, else the well-known socket when it
  // exists, else empty (no bus). Read at the connection, so each test reaches its own bus.
  static QString systemBusAddress(const QByteArray& variable, const QString& wellKnownSocket);

 private Q_SLOTS:
  void objectsChanged();
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  QDBusConnection* bus();
  QDBusMessage ask(const QString& object, const QString& interface, const QString& method, int timeoutMs,
                   const QVariantList& arguments = {});
  // Asks for the objects again unless an answer is awaited; then once more after it.
  void refresh();

  const QString connectionName_;
  std::unique_ptr<QDBusConnection> connection_;
  bool tried_ = false;
  bool watching_ = false;
  bool asking_ = false;
  bool askAgain_ = false;
  // The list as last seen while watching; unset until the first answer.
  bool seen_ = false;
  std::optional<QStringList> lastMounts_;
  QDBusServiceWatcher* serviceWatcher_ = nullptr;
};

}  // namespace kx
