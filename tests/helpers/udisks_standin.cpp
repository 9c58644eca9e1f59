// A stand-in for the disk service UDisks2 on the bus that DBUS_SYSTEM_BUS_ADDRESS names: the
// object manager at /org/freedesktop/UDisks2 with drives and block devices that the test adds,
// mounts and removes, sending the service's signals, and Unmount, PowerOff and Eject that are
// recorded and fail when the test says so. Prints "ready" once the name is owned.
//
// The test drives it through the interface org.korvex.StandIn on /org/freedesktop/UDisks2:
//   AddDrive(name, removable, ejectable, connectionBus, canPowerOff)
//   AddFilesystem(name, drive, hintSystem, mountPoint)   ("" for none)
//   Mount(name, mountPoint)                              ("" unmounts)
//   Remove(name)                                         (a block device or a drive)
//   Fail(method, errorName, message)                     (the next calls of method fail)
//   Calls() -> as       "Unmount <object>", "PowerOff <object>", "Eject <object>" in order
//   Listings() -> i     how often GetManagedObjects was asked
//   Delay(ms)                                            (the service's own answers come that late)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <cstdio>

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kControl = QStringLiteral("org.korvex.StandIn");

QString drivePath(const QString& name) { return kRoot + QStringLiteral("/drives/") + name; }
QString blockPath(const QString& name) { return kRoot + QStringLiteral("/block_devices/") + name; }

// The service's way of writing a path: its bytes and a final NUL.
QList<QByteArray> mountPointsValue(const QString& mountPoint) {
  if (mountPoint.isEmpty()) return {};
  return {QFile::encodeName(mountPoint) + QByteArray(1, '\0')};
}

class StandIn : public QDBusVirtualObject {
 public:
  explicit StandIn(QDBusConnection bus) : bus_(std::move(bus)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
    const QString interface = m.interface();
    const QString member = m.member();
    const QVariantList a = m.arguments();
    if (interface == kControl) return control(m, member, a);
    if (interface == kObjectManager && member == QLatin1String("GetManagedObjects") && m.path() == kRoot) {
      ++listings_;
      return reply(m, {QVariant::fromValue(managedObjects())});
    }
    if (interface == kFilesystem && member == QLatin1String("Unmount")) {
      const QString name = m.path().section(QLatin1Char('/'), -1);
      if (!failure(m) && blocks_.contains(name)) setMountPoint(name, QString());
      return true;
    }
    if (interface == kDrive && (member == QLatin1String("PowerOff") || member == QLatin1String("Eject"))) {
      if (!failure(m) && member == QLatin1String("PowerOff")) {
        // A drive powered off leaves the bus with its block devices.
        const QString drive = m.path().section(QLatin1Char('/'), -1);
        for (const QString& name : blocks_.keys())
          if (blocks_.value(name).drive == drive) remove(name);
        remove(drive);
      }
      return true;
    }
    return replyError(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
  }

 private:
  struct Drive {
    bool removable = false;
    bool ejectable = false;
    QString connectionBus;
    bool canPowerOff = false;
  };
  struct Block {
    QString drive;
    bool system = false;
    QString mountPoint;
  };

  bool reply(const QDBusMessage& m, const QVariantList& values) { return send(m, m.createReply(values)); }
  bool replyError(const QDBusMessage& m, const QString& name, const QString& text) {
    return send(m, m.createErrorReply(name, text));
  }
  // The service's own answers wait as long as the test said; the test's calls never do.
  bool send(const QDBusMessage& call, const QDBusMessage& answer) {
    if (delayMs_ > 0 && call.interface() != kControl)
      QTimer::singleShot(delayMs_, [bus = bus_, answer]() mutable { bus.send(answer); });
    else
      bus_.send(answer);
    return true;
  }
  // Records a call of the service's own and answers it: with the error the test asked for, or
  // empty. True when it failed.
  bool failure(const QDBusMessage& m) {
    calls_ << m.member() + QLatin1Char(' ') + m.path();
    if (failures_.contains(m.member())) {
      const QPair<QString, QString> error = failures_.value(m.member());
      replyError(m, error.first, error.second);
      return true;
    }
    reply(m, {});
    return false;
  }

  InterfaceMap interfacesOfDrive(const Drive& d) const {
    return {{kDrive,
             {{QStringLiteral("Removable"), d.removable},
              {QStringLiteral("Ejectable"), d.ejectable},
              {QStringLiteral("ConnectionBus"), d.connectionBus},
              {QStringLiteral("CanPowerOff"), d.canPowerOff}}}};
  }
  InterfaceMap interfacesOfBlock(const Block& b) const {
    return {{kBlock,
             {{QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drivePath(b.drive)))},
              {QStringLiteral("HintSystem"), b.system}}},
            {kFilesystem, {{QStringLiteral("MountPoints"), QVariant::fromValue(mountPointsValue(b.mountPoint))}}}};
  }
  ManagedObjects managedObjects() const {
    ManagedObjects out;
    for (auto d = drives_.begin(); d != drives_.end(); ++d)
      out.insert(QDBusObjectPath(drivePath(d.key())), interfacesOfDrive(d.value()));
    for (auto b = blocks_.begin(); b != blocks_.end(); ++b)
      out.insert(QDBusObjectPath(blockPath(b.key())), interfacesOfBlock(b.value()));
    return out;
  }

  void interfacesAdded(const QString& path, const InterfaceMap& interfaces) {
    QDBusMessage s = QDBusMessage::createSignal(kRoot, kObjectManager, QStringLiteral("InterfacesAdded"));
    s << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(interfaces);
    bus_.send(s);
  }
  void setMountPoint(const QString& name, const QString& mountPoint) {
    blocks_[name].mountPoint = mountPoint;
    QDBusMessage s = QDBusMessage::createSignal(blockPath(name), kProperties, QStringLiteral("PropertiesChanged"));
    s << kFilesystem << QVariantMap{{QStringLiteral("MountPoints"), QVariant::fromValue(mountPointsValue(mountPoint))}}
      << QStringList();
    bus_.send(s);
  }
  void remove(const QString& name) {
    QString path;
    QStringList interfaces;
    if (blocks_.remove(name)) {
      path = blockPath(name);
      interfaces = QStringList{kBlock, kFilesystem};
    } else if (drives_.remove(name)) {
      path = drivePath(name);
      interfaces = QStringList{kDrive};
    } else {
      return;
    }
    QDBusMessage s = QDBusMessage::createSignal(kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"));
    s << QVariant::fromValue(QDBusObjectPath(path)) << interfaces;
    bus_.send(s);
  }

  bool control(const QDBusMessage& m, const QString& member, const QVariantList& a) {
    const auto text = [&a](int i) { return a.value(i).toString(); };
    const auto flag = [&a](int i) { return a.value(i).toBool(); };
    if (member == QLatin1String("AddDrive") && a.size() == 5) {
      const Drive d{flag(1), flag(2), text(3), flag(4)};
      drives_.insert(text(0), d);
      interfacesAdded(drivePath(text(0)), interfacesOfDrive(d));
    } else if (member == QLatin1String("AddFilesystem") && a.size() == 4) {
      const Block b{text(1), flag(2), text(3)};
      blocks_.insert(text(0), b);
      interfacesAdded(blockPath(text(0)), interfacesOfBlock(b));
    } else if (member == QLatin1String("Mount") && a.size() == 2) {
      setMountPoint(text(0), text(1));
    } else if (member == QLatin1String("Remove") && a.size() == 1) {
      remove(text(0));
    } else if (member == QLatin1String("Fail") && a.size() == 3) {
      failures_.insert(text(0), {text(1), text(2)});
    } else if (member == QLatin1String("Calls")) {
      return reply(m, {calls_});
    } else if (member == QLatin1String("Listings")) {
      return reply(m, {listings_});
    } else if (member == QLatin1String("Delay") && a.size() == 1) {
      delayMs_ = a.value(0).toInt();
    } else {
      return replyError(m, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), member);
    }
    // The signals leave before the answer, so the test's next step comes after them.
    return reply(m, {});
  }

  QDBusConnection bus_;
  QMap<QString, Drive> drives_;
  QMap<QString, Block> blocks_;
  QMap<QString, QPair<QString, QString>> failures_;
  QStringList calls_;
  int listings_ = 0;
  int delayMs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qDBusRegisterMetaType<QList<QByteArray>>();
  qDBusRegisterMetaType<InterfaceMap>();
  qDBusRegisterMetaType<ManagedObjects>();
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")), QStringLiteral("bus"));
  if (!bus.isConnected()) return 2;
  StandIn standIn(bus);
  if (!bus.registerVirtualObject(kRoot, &standIn, QDBusConnection::SubPath)) return 3;
  if (!bus.registerService(kService)) return 4;
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
