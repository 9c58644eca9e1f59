#pragma once

#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "platform/DiskService.h"

class QDBusConnection;
class QDBusMessage;
class QDBusServiceWatcher;

namespace kx {

// UDisks2's objects as GetManagedObjects delivers them: object path -> interface -> properties.
// A property keeps the type D-Bus gave it: MountPoints a list of NUL-ended byte strings (as a
// QDBusArgument or a QList<QByteArray>), Drive a QDBusObjectPath.
using UDisksObjects = QMap<QString, QMap<QString, QVariantMap>>;

// The mount points (cleaned) of the mounted file systems on drives that are removable,
// ejectable or on USB, system devices left out; sorted, each once.
QStringList udisksRemovableMounts(const UDisksObjects& objects);

// What ejecting the removable drive mounted at a folder takes: its mounted file
// systems to unmount, that one first, then the drive to power off, or to eject when it
// cannot be powered off.
struct UDisksEjection {
  QStringList filesystems;
  QString drive;
  bool canPowerOff = false;
};
// nullopt when the folder is none of the removable drives' mount points.
std::optional<UDisksEjection> udisksEjection(const UDisksObjects& objects, const QString& mountPoint);

// UDisks2 on the system bus: its object manager lists drives, block devices and their
// mounted file systems; its signals tell of sticks mounted and gone; it unmounts and powers
// off a drive for the user who mounted it. The bus is reached once, at the first call;
// without a bus or service every call answers as if there were no service.
class UDisksDiskService : public DiskService {
  Q_OBJECT
 public:
  explicit UDisksDiskService(QObject* parent = nullptr);
  ~UDisksDiskService() override;

  std::optional<QStringList> removableMounts() override;
  void watchRemovableDrives() override;
  void ejectMedium(const QString& mountPoint, EjectionDone done) override;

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
  // The same without waiting: `then` has the answer, from the event loop.
  void askLater(const QString& object, const QString& interface, const QString& method, int timeoutMs,
                const QVariantList& arguments, std::function<void(const QDBusMessage&)> then);
  // The steps of an ejection that are left, one after the other: object, interface, method.
  struct EjectStep {
    QString object, interface, method;
  };
  void ejectSteps(QList<EjectStep> steps, EjectionDone done);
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
