/*
 * Opens files and reveals them in the file manager on a Linux desktop. open hands a path to
 * xdg-open through runOpener; when no handler takes a file, openFolderOf opens its folder instead,
 * while a folder that fails emits cannotOpen. showInFolder calls the file manager's ShowItems over
 * a private session-bus connection that bus() makes on first use, and falls back to openFolderOf
 * when there is no bus or the call fails. Nothing is waited for: failures come back through
 * callbacks on this object's thread.
 */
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

// Each object gets its own connection name (korvex-files-0, korvex-files-1, ...), so disconnecting
// one object's named connection never closes another's.
QString nextConnectionName() {
  static QAtomicInteger<int> counter;
  return QStringLiteral("korvex-files-") + QString::number(counter.fetchAndAddRelaxed(1));
}
}  // namespace

std::unique_ptr<DesktopFiles> makeSystemDesktopFiles() { return std::make_unique<DBusDesktopFiles>(); }

DBusDesktopFiles::DBusDesktopFiles(QObject* parent) : DesktopFiles(parent), connectionName_(nextConnectionName()) {}

// A connection that failed was already removed in bus(), so only a kept one needs disconnecting by
// name.
DBusDesktopFiles::~DBusDesktopFiles() {
  if (!connection_) return;
  connection_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection* DBusDesktopFiles::bus() {
  // Only the first call tries to connect; later calls return the kept connection, or null without
  // trying again.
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

void DBusDesktopFiles::runOpener(const QString& target, std::function<void()> failed) {
  // xdg-open hands the file to the program of the user's desktop and ends; its exit status says
  // whether a handler took it. It gets the environment of any tool Korvex starts (nothing of
  // the portable folder's own).
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) {
    // Queued, so the fallback runs after the caller has returned, as it does when the process
    // fails later.
    QMetaObject::invokeMethod(this, failed, Qt::QueuedConnection);
    return;
  }
  auto* p = new QProcess(this);
  p->setProgram(xdgOpen);
  p->setArguments({target});
  p->setProcessEnvironment(toolProcessEnvironment());
  p->setStandardInputFile(QProcess::nullDevice());
  p->setStandardOutputFile(QProcess::nullDevice());
  p->setStandardErrorFile(QProcess::nullDevice());
  connect(p, &QProcess::finished, this, [p, failed](int exitCode, QProcess::ExitStatus status) {
    p->deleteLater();
    // A crash or a nonzero exit status means no handler took the target.
    if (status != QProcess::NormalExit || exitCode != 0) failed();
  });
  connect(p, &QProcess::errorOccurred, this, [p, failed](QProcess::ProcessError error) {
    // A failed start is reported without finished, so only that error is handled here; for other
    // errors the finished handler deletes the process.
    if (error != QProcess::FailedToStart) return;
    p->deleteLater();
    failed();
  });
  p->start();
}

void DBusDesktopFiles::openFolderOf(const QString& path) {
  // For example /home/u/a.txt opens /home/u.
  runOpener(QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath(), [this, path] { Q_EMIT cannotOpen(path); });
}

void DBusDesktopFiles::open(const QString& path) {
  const QFileInfo info(path);
  runOpener(info.absoluteFilePath(), [this, path, folder = info.isDir()] {
    if (folder)
      Q_EMIT cannotOpen(path);
    else
      openFolderOf(path);
  });
}

void DBusDesktopFiles::showInFolder(const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  QDBusConnection* c = bus();
  if (!c) {
    openFolderOf(path);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerInterface,
                                                     QStringLiteral("ShowItems"));
  // ShowItems takes a list of file URIs and a startup id; the empty string sends none.
  call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(c->asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
    watcher->deleteLater();
    // No file manager on the bus, or one that refused: the folder at least.
    if (watcher->isError()) openFolderOf(path);
  });
}

}  // namespace kx
