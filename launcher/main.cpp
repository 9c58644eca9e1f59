/*
 * Launcher entry point: it builds the widget host and passes runLauncher the own name, the lock
 * result and the arguments. WidgetHost carries out each LauncherHost step with Qt widgets, the
 * shell opener and a blocking sleep.
 */
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "launcher/LauncherLogic.h"
#include "launcher/SettingsDialog.h"
#include "launcher/ShellOpen.h"
#include "platform/Platform.h"
#include "platform/SingleCopyLock.h"

namespace {

class WidgetHost : public kx::LauncherHost {
 public:
  bool shiftHeld() override { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
  bool runDialog(const QString& ownName, QString* file, QString* parameter) override {
    SettingsDialog dialog(ownName, *file, *parameter);
    // If the dialog is cancelled, the caller's values are left as they were.
    if (dialog.exec() != QDialog::Accepted) return false;
    *file = dialog.file();
    *parameter = dialog.parameter();
    return true;
  }
  void showError(const QString& caption, const QString& text) override {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    // Kept on top, as the settings dialog is.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
  }
  int shellOpen(const QString& target, const QString& parameters, bool hasParameters) override {
    return kx::shellOpen(target, parameters, hasParameters);
  }
  void sleepMs(int ms) override { QThread::msleep(ulong(ms)); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString ownName = kx::launcherOwnName(kx::runningExecutable());
  kx::SingleCopyLock lock;
  // The own name is passed to acquire; a false result counts as another copy running.
  const bool anotherCopy = !lock.acquire(ownName);
  WidgetHost host;
  // The lock stays held for the whole run, including the one-second wait, because it lives until
  // main returns.
  kx::runLauncher(ownName, anotherCopy, kx::launcherConfigPath(), host, app.arguments().mid(1));
  return 0;
}
