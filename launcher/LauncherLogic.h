#pragma once

#include <QString>
#include <QStringList>

namespace kx {

struct LauncherConfig {
  QString file;            // "File" of the own section
  QString parameter;       // "Parameter" of the own section
  QString editPermission;  // "edit_permission" of section "Set", at most 3 characters
};

// What the launcher does with the window parts and the shell; replaced in tests.
class LauncherHost {
 public:
  virtual ~LauncherHost() = default;
  virtual bool shiftHeld() = 0;
  // The settings dialog; returns the values to save, or false when cancelled.
  virtual bool runDialog(const QString& ownName, QString* file, QString* parameter) = 0;
  virtual void showError(const QString& caption, const QString& text) = 0;
  virtual int shellOpen(const QString& target, const QString& parameters, bool hasParameters) = 0;
  virtual void sleepMs(int ms) = 0;
};

// The own name: the last part of the executable's path after cutting the path to 129 characters.
QString launcherOwnName(const QString& executablePath);
QString launcherConfigPath();  // ".cfg/setting.cfg" under the current directory
LauncherConfig readLauncherConfig(const QString& path, const QString& ownName);
// Creates ".cfg" and writes both keys of the own section in one replacement; false with
// the path and the system's reason when it could not.
bool saveLauncherConfig(const QString& path, const QString& ownName, const QString& file, const QString& parameter,
                        QString* error = nullptr);

QString notSetMessage(const QString& ownName);
QString runFailureMessage(int code, const QString& file, const QString& parameter);

// True when the command line asks for the settings dialog ("--settings"), as a held Shift key
// does: under Wayland a program cannot read the keyboard before it has the focus. Other
// arguments are ignored.
bool settingsRequested(const QStringList& arguments);

enum class LauncherOutcome { AlreadyRunning, Dialog, NotSet, Opened, OpenFailed };

// One run after the own name and the lock are known; the exit code is always 0. arguments:
// the command line after the program name.
LauncherOutcome runLauncher(const QString& ownName, bool anotherCopyRunning, const QString& configPath,
                            LauncherHost& host, const QStringList& arguments = {});

}  // namespace kx
