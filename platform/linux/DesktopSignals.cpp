#include "platform/linux/DBusDesktopSignals.h"

#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace kx {

namespace {
const QString kAppUri = QStringLiteral("application://korvex.desktop");
const QString kEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/korvex");
const QString kEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotifyInterface = QStringLiteral("org.freedesktop.Notifications");
// How long the last words before the process ends may take to reach the bus.
constexpr int kEndingWaitMs = 500;

// Each object has a connection of its own, so a test can give every window its own bus.
QString nextConnectionName() {
  static QAtomicInteger<int> counter;
  return QStringLiteral("korvex-desktop-") + QString::number(counter.fetchAndAddRelaxed(1));
}
// A path as a D-Bus address value: bytes outside the plain set are written %xx.
QString escapedAddressValue(const QString& path) {
  QString out;
  for (const char c : QFile::encodeName(path)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
    out += plain ? QString(QLatin1Char(c))
                 : QLatin1Char('%') + QString::number(uchar(c), 16).rightJustified(2, QLatin1Char('0'));
  }
  return out;
}
}  // namespace

std::unique_ptr<DesktopSignals> makeSystemDesktopSignals() { return std::make_unique<DBusDesktopSignals>(); }

QString DBusDesktopSignals::sessionBusAddress(const QByteArray& variable, const QString& runtimeDir) {
  if (!variable.isEmpty()) return QString::fromLocal8Bit(variable);
  if (runtimeDir.isEmpty()) return {};
  const QString socket = runtimeDir + QStringLiteral("/bus");
  if (!QFileInfo::exists(socket)) return {};
  return QStringLiteral("unix:path=") + escapedAddressValue(socket);
}

DBusDesktopSignals::DBusDesktopSignals(QObject* parent)
    : DesktopSignals(parent), connectionName_(nextConnectionName()) {}

DBusDesktopSignals::~DBusDesktopSignals() {
  if (!connection_) return;
  connection_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection* DBusDesktopSignals::bus() {
  if (tried_) return connection_.get();
  tried_ = true;
  // The address is looked up here and not by the D-Bus library, which keeps the first
  // session address it saw for the life of the process.
  const QString address =
      sessionBusAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")));
  if (address.isEmpty()) return nullptr;
  QDBusConnection c = QDBusConnection::connectToBus(address, connectionName_);
  if (!c.isConnected()) {
    QDBusConnection::disconnectFromBus(connectionName_);
    return nullptr;
  }
  // Any sender: naming the service would make Qt ask the bus for its owner and wait.
  c.connect(QString(), kNotifyPath, kNotifyInterface, QStringLiteral("ActionInvoked"), this,
            SLOT(actionInvoked(uint, QString)));
  c.connect(QString(), kNotifyPath, kNotifyInterface, QStringLiteral("ActivationToken"), this,
            SLOT(activationToken(uint, QString)));
  connection_ = std::make_unique<QDBusConnection>(c);
  return connection_.get();
}

void DBusDesktopSignals::sendUpdate(double share, bool progressVisible, int waiting, bool countVisible) {
  QDBusConnection* c = bus();
  if (!c) return;
  QDBusMessage m = QDBusMessage::createSignal(kEntryPath, kEntryInterface, QStringLiteral("Update"));
  const QVariantMap properties = {
      {QStringLiteral("progress"), share},
      {QStringLiteral("progress-visible"), progressVisible},
      {QStringLiteral("count"), qint64(waiting)},
      {QStringLiteral("count-visible"), countVisible},
  };
  m << kAppUri << properties;
  c->send(m);
}

void DBusDesktopSignals::showProgress(double share, int waiting) {
  sendUpdate(qBound(0.0, share, 1.0), true, waiting, waiting > 0);
  shown_ = true;
}

void DBusDesktopSignals::clearProgress() {
  if (!shown_) return;
  shown_ = false;
  sendUpdate(0.0, false, 0, false);
}

void DBusDesktopSignals::notify(const QString& summary, const QString& body) {
  QDBusConnection* c = bus();
  if (!c) return;
  QDBusMessage m =
      QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface, QStringLiteral("Notify"));
  const QVariantMap hints = {{QStringLiteral("desktop-entry"), QStringLiteral("korvex")}};
  // The "default" action is the click on the notice itself.
  m << QStringLiteral("Korvex") << uint(0) << QStringLiteral("korvex") << summary << body
    << QStringList{QStringLiteral("default"), QStringLiteral("Korvex")} << hints << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(c->asyncCall(m), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<uint> reply = *w;
    if (reply.isValid()) notices_.insert(reply.value());
    w->deleteLater();
  });
}

void DBusDesktopSignals::programEnding() {
  if (!shown_) return;
  clearProgress();
  // Signals leave through the connection's own thread; an answer from the bus to a call sent
  // after them shows they are out before the process ends.
  const QDBusMessage ping =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
  if (connection_) connection_->call(ping, QDBus::Block, kEndingWaitMs);
}

void DBusDesktopSignals::activationToken(uint id, const QString& token) {
  // Wayland lets a window come forward only with the token of the click; Qt takes it from
  // this variable when the window asks to be activated.
  if (notices_.contains(id) && !token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

void DBusDesktopSignals::actionInvoked(uint id, const QString& action) {
  if (!notices_.contains(id) || action != QLatin1String("default")) return;
  Q_EMIT noticeActivated();
}

}  // namespace kx
