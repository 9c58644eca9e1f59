#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

#include "support/PrivateBus.h"

namespace kxt {

// The disk service as the tests have it: a bus of their own named in DBUS_SYSTEM_BUS_ADDRESS,
// and on it the stand-in UDisks2 (tests/helpers/udisks_standin.cpp), told what to show.
class UDisksStandIn {
 public:
  UDisksStandIn() : bus_("DBUS_SYSTEM_BUS_ADDRESS") {
    if (!bus_.ok()) return;
    service_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service_.start(QStringLiteral(KORVEX_UDISKS_STANDIN), {});
    if (!service_.waitForStarted()) return;
    while (!service_.canReadLine() && service_.waitForReadyRead(20000)) {
    }
    if (service_.readLine().trimmed() != "ready") return;
    control_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus_.address, kConnection));
    ready_ = control_->isConnected();
  }
  ~UDisksStandIn() {
    control_.reset();
    QDBusConnection::disconnectFromBus(kConnection);
    service_.terminate();
    if (!service_.waitForFinished(10000)) {
      service_.kill();
      service_.waitForFinished();
    }
  }
  bool ok() const { return ready_; }
  QString address() const { return bus_.address; }

  // A drive, and a file system on a block device of it (mountPoint "" for one not mounted).
  void addDrive(const QString& name, bool removable, bool ejectable, const QString& connectionBus,
                bool canPowerOff = true) {
    call(QStringLiteral("AddDrive"), {name, removable, ejectable, connectionBus, canPowerOff});
  }
  void addFilesystem(const QString& name, const QString& drive, const QString& mountPoint, bool system = false) {
    call(QStringLiteral("AddFilesystem"), {name, drive, system, mountPoint});
  }
  // The file system mounted at the folder, or unmounted for "".
  void mount(const QString& name, const QString& mountPoint) { call(QStringLiteral("Mount"), {name, mountPoint}); }
  void remove(const QString& name) { call(QStringLiteral("Remove"), {name}); }
  // The next calls of Unmount, PowerOff or Eject answer with this error.
  void fail(const QString& method, const QString& errorName, const QString& message) {
    call(QStringLiteral("Fail"), {method, errorName, message});
  }
  // "Unmount <object>", "PowerOff <object>", "Eject <object>", in the order they came.
  QStringList calls() { return call(QStringLiteral("Calls")).value(0).toStringList(); }
  // How often the object list was asked for.
  int listings() { return call(QStringLiteral("Listings")).value(0).toInt(); }
  // The service's own answers come this late from now on.
  void delay(int ms) { call(QStringLiteral("Delay"), {ms}); }

  static QString drive(const QString& name) { return QStringLiteral("/org/freedesktop/UDisks2/drives/") + name; }
  static QString block(const QString& name) { return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name; }

 private:
  QVariantList call(const QString& method, const QVariantList& arguments = {}) {
    if (!control_) return {};
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UDisks2"),
                                                    QStringLiteral("/org/freedesktop/UDisks2"),
                                                    QStringLiteral("org.korvex.StandIn"), method);
    m.setArguments(arguments);
    const QDBusMessage r = control_->call(m);
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << method.toStdString() << ": " << r.errorMessage().toStdString();
    return r.arguments();
  }

  const QString kConnection = QStringLiteral("udisks-stand-in-control");
  PrivateBus bus_;
  QProcess service_;
  std::unique_ptr<QDBusConnection> control_;
  bool ready_ = false;
};

}  // namespace kxt
