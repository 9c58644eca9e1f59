/*
 * Lists the mount points of removable drives and ejects them by talking to the UDisks2 service
 * over a private system-bus connection. Free functions turn a GetManagedObjects answer into plain
 * data: diskObjectsOf keeps only drives and file systems, udisksRemovableMounts builds the sorted
 * list, and udisksEjection plans which file systems to unmount and which drive to power off or
 * eject. UDisksDiskService opens its connection lazily and only once in bus(). removableMounts
 * asks in place unless watching, in which case refresh(), driven by the service's signals, keeps
 * lastMounts_ current and emits removableDrivesChanged when the list differs from the previous
 * answer. ejectMedium fetches the objects without waiting, builds the steps, and ejectSteps sends
 * them one by one, stopping at the first error.
 */
#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTimer>

#include <algorithm>

#include "platform/linux/UDisksDiskService.h"

namespace kx {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
// Used only when DBUS_SYSTEM_BUS_ADDRESS is empty, and only if this file exists; otherwise there
// is no bus at all.
const QString kWellKnownSocket = QStringLiteral("/var/run/dbus/system_bus_socket");
// The drive list asked for in place: a service that does not answer in this time is taken as none.
constexpr int kAskMs = 2000;
// The drive list asked for without waiting (while watching, before an eject): a slow service
// holds nothing up, so it is given longer.
constexpr int kLaterMs = 25000;
// Unmounting writes what the stick still holds in memory, which may take a while.
constexpr int kEjectMs = 60000;

// Each service gets its own connection name, so the disconnectFromBus in one destructor cannot
// close a connection another instance still uses. The atomic counter keeps names distinct across
// threads.
QString nextConnectionName() {
  static QAtomicInteger<int> counter;
  return QStringLiteral("korvex-disks-") + QString::number(counter.fetchAndAddRelaxed(1));
}

// What the service's objects say about drives and their file systems.
struct DiskObjects {
  // The Removable, Ejectable, CanPowerOff and ConnectionBus properties of a Drive object.
  struct Drive {
    bool removable = false;
    bool ejectable = false;
    bool canPowerOff = false;
    QString connectionBus;
  };
  // A Block object that also has a Filesystem interface: its own path, the path of its Drive, its
  // HintSystem flag and its cleaned mount points.
  struct Filesystem {
    QString object;
    QString drive;
    bool system = false;
    QStringList mountPoints;
  };
  // Keyed by drive object path, the same string Filesystem::drive holds.
  QHash<QString, Drive> drives;
  QList<Filesystem> filesystems;

  // A stick, a card or a disk on USB, and not one the system itself runs from.
  bool onRemovableDrive(const Filesystem& fs) const {
    // A system file system, or one whose drive is not among the listed drives, is never counted as
    // removable.
    if (fs.system || !drives.contains(fs.drive)) return false;
    const Drive& d = drives.value(fs.drive);
    // Any one mark is enough. For example, a USB disk reporting Removable and Ejectable as false
    // still counts through ConnectionBus "usb".
    return d.removable || d.ejectable || d.connectionBus == QLatin1String("usb");
  }
  // Returns the first match in the service's order. The folder must already be cleaned, as the
  // stored mount points are.
  std::optional<Filesystem> removableMountedAt(const QString& folder) const {
    for (const Filesystem& fs : filesystems)
      if (onRemovableDrive(fs) && fs.mountPoints.contains(folder)) return fs;
    return std::nullopt;
  }
};

// MountPoints: byte strings ending in a NUL.
QStringList mountPointsOf(const QVariant& value) {
  QList<QByteArray> raw;
  // The property arrives either still marshalled, when it is read out of an a{sv} map, or already
  // as a list of byte arrays. Both shapes are read.
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    const QDBusArgument a = value.value<QDBusArgument>();
    a.beginArray();
    while (!a.atEnd()) {
      QByteArray bytes;
      a >> bytes;
      raw << bytes;
    }
    a.endArray();
  } else {
    raw = value.value<QList<QByteArray>>();
  }
  QStringList out;
  for (QByteArray bytes : raw) {
    // Each entry is cut at its first NUL, so "/media/x\0" becomes "/media/x". Empty entries are
    // dropped, and the rest are decoded as file names and cleaned so they compare equal to cleaned
    // folders.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    if (!bytes.isEmpty()) out << QDir::cleanPath(QFile::decodeName(bytes));
  }
  return out;
}

// A value that is not an object path yields an empty path.
QString objectPathOf(const QVariant& value) { return value.value<QDBusObjectPath>().path(); }

// What the objects say of drives and file systems; any other object or property is passed over.
DiskObjects diskObjectsOf(const UDisksObjects& objects) {
  DiskObjects out;
  // The two checks are independent: one object may be both a drive and a file system. A Block
  // object without a Filesystem interface is skipped.
  for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
    const QMap<QString, QVariantMap>& interfaces = object.value();
    if (interfaces.contains(kDrive)) {
      const QVariantMap& p = interfaces[kDrive];
      out.drives.insert(
          object.key(),
          {p.value(QStringLiteral("Removable")).toBool(), p.value(QStringLiteral("Ejectable")).toBool(),
           p.value(QStringLiteral("CanPowerOff")).toBool(), p.value(QStringLiteral("ConnectionBus")).toString()});
    }
    if (interfaces.contains(kBlock) && interfaces.contains(kFilesystem)) {
      const QVariantMap& block = interfaces[kBlock];
      out.filesystems << DiskObjects::Filesystem{
          object.key(), objectPathOf(block.value(QStringLiteral("Drive"))),
          block.value(QStringLiteral("HintSystem")).toBool(),
          mountPointsOf(interfaces[kFilesystem].value(QStringLiteral("MountPoints")))};
    }
  }
  return out;
}

// The answer of GetManagedObjects, a{oa{sa{sv}}}; nullopt for an error or another shape.
std::optional<UDisksObjects> readObjects(const QDBusMessage& reply) {
  // The signature check guarantees that argument 0 holds the expected map before it is
  // demarshalled. The error reply made by ask or askLater also ends here as nullopt.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
    return std::nullopt;
  const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
  UDisksObjects out;
  arg.beginMap();
  while (!arg.atEnd()) {
    QDBusObjectPath path;
    QMap<QString, QVariantMap> interfaces;
    arg.beginMapEntry();
    arg >> path >> interfaces;
    arg.endMapEntry();
    // A repeated object path replaces the earlier entry.
    out.insert(path.path(), interfaces);
  }
  arg.endMap();
  return out;
}

MediumEjection failed(const QDBusMessage& reply) {
  // The readable message is preferred; the D-Bus error name is used only when the message is
  // empty.
  return {MediumEjection::Outcome::Failed, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
}

}  // namespace

// Sorted and deduplicated so that refresh can compare two answers by plain equality. A folder
// reported twice appears once.
QStringList udisksRemovableMounts(const UDisksObjects& objects) {
  const DiskObjects disks = diskObjectsOf(objects);
  QStringList out;
  for (const DiskObjects::Filesystem& fs : disks.filesystems)
    if (disks.onRemovableDrive(fs)) out << fs.mountPoints;
  std::sort(out.begin(), out.end());
  out.removeDuplicates();
  return out;
}

std::optional<UDisksEjection> udisksEjection(const UDisksObjects& objects, const QString& mountPoint) {
  const DiskObjects disks = diskObjectsOf(objects);
  // Cleaned the same way as the stored mount points, so "/media/a/" finds "/media/a".
  const std::optional<DiskObjects::Filesystem> medium = disks.removableMountedAt(QDir::cleanPath(mountPoint));
  if (!medium) return std::nullopt;
  // The drive powers off only when none of its file systems is mounted: the medium's first,
  // then any other the stick has.
  UDisksEjection out{{medium->object}, medium->drive, disks.drives.value(medium->drive).canPowerOff};
  // Only mounted, non-system file systems of the same drive become extra steps. Each step's error
  // stops the whole ejection in ejectSteps.
  for (const DiskObjects::Filesystem& fs : disks.filesystems)
    if (fs.drive == medium->drive && fs.object != medium->object && !fs.mountPoints.isEmpty() && !fs.system)
      out.filesystems << fs.object;
  return out;
}

// Creates the Linux disk service as a UDisksDiskService.
std::unique_ptr<DiskService> makeSystemDiskService() { return std::make_unique<UDisksDiskService>(); }

// For example, an empty variable with the socket present gives "unix:path=" followed by the socket
// path; with the socket absent it gives an empty string, which bus() takes as no bus.
QString UDisksDiskService::systemBusAddress(const QByteArray& variable, const QString& wellKnownSocket) {
  if (!variable.isEmpty()) return QString::fromLocal8Bit(variable);
  if (!QFileInfo::exists(wellKnownSocket)) return {};
  return QStringLiteral("unix:path=") + wellKnownSocket;
}

UDisksDiskService::UDisksDiskService(QObject* parent) : DiskService(parent), connectionName_(nextConnectionName()) {}

// Without a connection, nothing was ever registered under the name. The watcher is deleted before
// the connection it watches is released; then the named connection is removed from Qt's registry.
UDisksDiskService::~UDisksDiskService() {
  if (!connection_) return;
  delete serviceWatcher_;
  connection_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection* UDisksDiskService::bus() {
  // Only the first call tries. A failure is remembered, so later calls return null without
  // retrying for this object's lifetime.
  if (tried_) return connection_.get();
  tried_ = true;
  // Looked up here and not by the D-Bus library, which keeps the first address it saw.
  const QString address = systemBusAddress(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"), kWellKnownSocket);
  if (address.isEmpty()) return nullptr;
  QDBusConnection c = QDBusConnection::connectToBus(address, connectionName_);
  if (!c.isConnected()) {
    // A failed connection stays registered under its name until it is disconnected.
    QDBusConnection::disconnectFromBus(connectionName_);
    return nullptr;
  }
  connection_ = std::make_unique<QDBusConnection>(c);
  return connection_.get();
}

// Blocks the caller for up to timeoutMs. Without a bus it returns an error reply made locally, so
// callers handle both cases in one way.
QDBusMessage UDisksDiskService::ask(const QString& object, const QString& interface, const QString& method,
                                    int timeoutMs, const QVariantList& arguments) {
  QDBusMessage m = QDBusMessage::createMethodCall(kService, object, interface, method);
  m.setArguments(arguments);
  QDBusConnection* c = bus();
  if (!c) return m.createErrorReply(QDBusError::Disconnected, QStringLiteral("no system bus"));
  return c->call(m, QDBus::Block, timeoutMs);
}

// nullopt means there was no usable answer; an empty list means the service answered but has no
// removable mounts. While watching, lastMounts_ stays nullopt until the first refresh answers.
std::optional<QStringList> UDisksDiskService::removableMounts() {
  // Watched, the list is the service's last answer, kept current by its signals.
  if (watching_) return lastMounts_;
  if (!bus()) return std::nullopt;
  const std::optional<UDisksObjects> objects =
      readObjects(ask(kRoot, kObjectManager, QStringLiteral("GetManagedObjects"), kAskMs));
  if (!objects) return std::nullopt;
  return udisksRemovableMounts(*objects);
}

void UDisksDiskService::watchRemovableDrives() {
  // Repeated calls do nothing. With no bus, watching_ stays false and removableMounts keeps asking
  // in place.
  if (watching_) return;
  QDBusConnection* c = bus();
  if (!c) return;
  watching_ = true;
  // Objects added or removed cover drives and file systems appearing or going away.
  c->connect(kService, kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this, SLOT(objectsChanged()));
  c->connect(kService, kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this, SLOT(objectsChanged()));
  // Any object of the service, but only its file systems' properties.
  c->connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), {kFilesystem},
             QStringLiteral("sa{sv}as"), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  // A service that starts or ends changes what the list comes from.
  serviceWatcher_ = new QDBusServiceWatcher(kService, *c, QDBusServiceWatcher::WatchForOwnerChange, this);
  // A new owner may hold different objects, and a departed owner answers nothing, which refresh
  // turns into nullopt.
  connect(serviceWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { refresh(); });
  // The list as it is now, sent after the rules above: what changes later is signalled.
  refresh();
}

void UDisksDiskService::objectsChanged() { refresh(); }

// Only MountPoints matters here; any other file system property change would cost a needless
// GetManagedObjects call.
void UDisksDiskService::propertiesChanged(const QString&, const QVariantMap& changed, const QStringList& invalidated) {
  const QString mountPoints = QStringLiteral("MountPoints");
  if (changed.contains(mountPoints) || invalidated.contains(mountPoints)) refresh();
}

void UDisksDiskService::refresh() {
  // Only one call is in flight at a time. A request arriving meanwhile only sets askAgain_, so a
  // burst of signals costs at most two calls.
  if (asking_) {
    askAgain_ = true;
    return;
  }
  QDBusConnection* c = bus();
  if (!c) return;
  asking_ = true;
  const QDBusMessage m =
      QDBusMessage::createMethodCall(kService, kRoot, kObjectManager, QStringLiteral("GetManagedObjects"));
  auto* watcher = new QDBusPendingCallWatcher(c->asyncCall(m, kLaterMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    // Deleted later, because finished is emitted from inside the watcher.
    w->deleteLater();
    asking_ = false;
    const std::optional<UDisksObjects> objects = readObjects(w->reply());
    const std::optional<QStringList> mounts =
        objects ? std::optional<QStringList>(udisksRemovableMounts(*objects)) : std::nullopt;
    // The first answer only sets the baseline. For example, a first answer of ["/media/a"] emits
    // nothing, while a later ["/media/a","/media/b"] emits. Going from nullopt to a list, or back,
    // also counts as a change.
    const bool changed = seen_ && mounts != lastMounts_;
    seen_ = true;
    lastMounts_ = mounts;
    // The next call is started before the signal is emitted, so listeners read this answer while a
    // newer one may already be pending.
    if (askAgain_) {
      askAgain_ = false;
      refresh();
    }
    if (changed) Q_EMIT removableDrivesChanged();
  });
}

// The non-blocking form of ask: `then` runs exactly once from the event loop, with the reply or
// with an error made locally.
void UDisksDiskService::askLater(const QString& object, const QString& interface, const QString& method, int timeoutMs,
                                 const QVariantList& arguments, std::function<void(const QDBusMessage&)> then) {
  QDBusMessage m = QDBusMessage::createMethodCall(kService, object, interface, method);
  m.setArguments(arguments);
  QDBusConnection* c = bus();
  if (!c) {
    const QDBusMessage error = m.createErrorReply(QDBusError::Disconnected, QStringLiteral("no system bus"));
    // The zero timer defers the error, so `then` never runs inside the askLater call itself, just
    // as with a real reply.
    QTimer::singleShot(0, this, [then = std::move(then), error] { then(error); });
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(c->asyncCall(m, timeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [then = std::move(then)](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    then(w->reply());
  });
}

// If there is no answer, or the folder is not a removable mount, done receives an empty
// MediumEjection and nothing is sent.
void UDisksDiskService::ejectMedium(const QString& mountPoint, EjectionDone done) {
  askLater(kRoot, kObjectManager, QStringLiteral("GetManagedObjects"), kLaterMs, {},
           [this, mountPoint, done = std::move(done)](const QDBusMessage& reply) {
             const std::optional<UDisksObjects> objects = readObjects(reply);
             const std::optional<UDisksEjection> ejection =
                 objects ? udisksEjection(*objects, mountPoint) : std::nullopt;
             if (!ejection) return done({});
             QList<EjectStep> steps;
             for (const QString& object : ejection->filesystems)
               steps << EjectStep{object, kFilesystem, QStringLiteral("Unmount")};
             // A card reader's slot, or a drive without power control, ejects its medium instead.
             steps << EjectStep{ejection->drive, kDrive,
                                ejection->canPowerOff ? QStringLiteral("PowerOff") : QStringLiteral("Eject")};
             ejectSteps(steps, done);
           });
}

// Steps run strictly in order, each only after the previous one succeeded, and the list shrinks by
// one per call. For example, with [Unmount A, Unmount B, PowerOff D], an error on A reports Failed
// with A's message and B and D are never sent. An empty list reports Ejected.
void UDisksDiskService::ejectSteps(QList<EjectStep> steps, EjectionDone done) {
  if (steps.isEmpty()) return done({MediumEjection::Outcome::Ejected, {}});
  const EjectStep step = steps.takeFirst();
  // Each of these UDisks methods takes an options dictionary; an empty map passes none.
  askLater(step.object, step.interface, step.method, kEjectMs, {QVariantMap()},
           [this, steps, done](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage) return done(failed(reply));
             ejectSteps(steps, done);
           });
}

}  // namespace kx
