#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kxt {

// One variable of this process's environment, given back as it was at the end.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedVariable() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// A bus of the test's own: a dbus-daemon that finds no services to start (its data folders are
// empty temporary ones), named in this process's variable (DBUS_SESSION_BUS_ADDRESS, or
// DBUS_SYSTEM_BUS_ADDRESS to stand for the system bus) while it runs, and ended with the test.
class PrivateBus {
 public:
  explicit PrivateBus(const char* variable = "DBUS_SESSION_BUS_ADDRESS") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_RUNTIME_DIR"})
      env.insert(QString::fromLatin1(var), dir_.path());
    daemon_.setProcessEnvironment(env);
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!daemon_.waitForStarted()) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(20000)) {
    }
    address = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
    if (!address.isEmpty()) variable_ = std::make_unique<ScopedVariable>(variable, address.toLocal8Bit());
  }
  ~PrivateBus() {
    variable_.reset();
    daemon_.terminate();
    if (!daemon_.waitForFinished(10000)) {
      daemon_.kill();
      daemon_.waitForFinished();
    }
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  bool ok() const { return !address.isEmpty(); }

  QString address;

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  std::unique_ptr<ScopedVariable> variable_;
};

}  // namespace kxt
