#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "platform/ToolEnvironment.h"
#include "platform/linux/DBusDesktopFiles.h"
#include "platform/linux/DBusDesktopSignals.h"

namespace kx {

namespace {
const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kFileManagerInterface = QStringLiteral("org.freedesktop.FileManager1");

QString nextConnectionName() {
  static QAtomicInteger<int> counter;
  return QStringLiteral("korvex-files-") + QString::number(counter.fetchAndAddRelaxed(1));
}
}  // namespace

std::unique_ptr<DesktopFiles> makeSystemDesktopFiles() { return std::make_unique<DBusDesktopFiles>(); }

DBusDesktopFiles::DBusDesktopFiles(QObject* parent) : DesktopFiles(parent), connectionName_(nextConnectionName()) {}

DBusDesktopFiles::~DBusDesktopFiles() {
  if (!connection_) return;
  connection_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection* DBusDesktopFiles::bus() {
  if (tried_) return connection_.get();
  tried_ = true;
  const QString address = DBusDesktopSignals::sessionBusAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                                                                QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")));
  if (address.isEmpty()) return nullptr;
  QDBusConnection c = QDBusConnection::connectToBus(address, connectionName_);
  if (!c.isConnected()) {
    QDBusConnection::disconnectFromBus(connectionName_);
    return nullptr;
  }
  connection_ = std::make_unique<QDBusConnection>(c);
  return connection_.get();
}

bool DBusDesktopFiles::open(const QString& path) {
  // xdg-open hands the file to the program of the user's desktop; it is not waited for, and it
  // gets the environment of any tool Korvex starts (nothing of the portable folder's own).
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) return false;
  QProcess p;
  p.setProgram(xdgOpen);
  p.setArguments({QFileInfo(path).absoluteFilePath()});
  p.setProcessEnvironment(toolProcessEnvironment());
  p.setStandardInputFile(QProcess::nullDevice());
  return p.startDetached();
}

void DBusDesktopFiles::showInFolder(const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  const QString folder = QFileInfo(file).absolutePath();
  QDBusConnection* c = bus();
  if (!c) {
    open(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerInterface,
                                                     QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(c->asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, folder] {
    watcher->deleteLater();
    // No file manager on the bus, or one that refused: the folder at least.
    if (watcher->isError()) open(folder);
  });
}

}  // namespace kx
