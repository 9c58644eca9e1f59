/*
 * Decides what one launcher run does, using the "File", "Parameter" and "edit_permission" values
 * read from the profile file. runLauncher checks the lock first, then opens the settings dialog if
 * it is asked for, then reports a missing setting, and otherwise opens the target through the
 * host. Every window, shell and timing action goes through LauncherHost, so the order of these
 * checks can be tested without a display. Values are cut to 1023 characters both when read and
 * when saved.
 */
#include "launcher/LauncherLogic.h"

#include <QDir>
#include <QFileInfo>

#include "launcher/ProfileFile.h"

namespace kx {

QString launcherOwnName(const QString& executablePath) {
  // If the path has no "/", lastIndexOf gives -1, so mid(0) returns the whole cut string.
  const QString cut = executablePath.left(129);
  return cut.mid(cut.lastIndexOf(QLatin1Char('/')) + 1);
}

QString launcherConfigPath() { return QStringLiteral(".cfg/setting.cfg"); }

LauncherConfig readLauncherConfig(const QString& path, const QString& ownName) {
  // A buffer size of 1024 keeps 1023 characters of each value; 4 keeps 3 characters of
  // edit_permission.
  return {ProfileFile::read(path, ownName, QStringLiteral("File"), 1024),
          ProfileFile::read(path, ownName, QStringLiteral("Parameter"), 1024),
          ProfileFile::read(path, QStringLiteral("Set"), QStringLiteral("edit_permission"), 4)};
}

bool saveLauncherConfig(const QString& path, const QString& ownName, const QString& file, const QString& parameter,
                        QString* error) {
  // The full path, so that a failure message names the file whatever the current folder.
  const QString fullPath = QFileInfo(path).absoluteFilePath();
  QDir().mkpath(QFileInfo(fullPath).path());
  // Both keys in one replacement, so a kill never leaves the new file with the old parameters.
  return ProfileFile::writeKeys(
      fullPath, ownName,
      {{QStringLiteral("File"), file.left(1023)}, {QStringLiteral("Parameter"), parameter.left(1023)}}, error);
}

QString notSetMessage(const QString& ownName) {
  return QStringLiteral("Launch application is not set.\r\nSetting: Shift key + ") + ownName;
}

QString runFailureMessage(int code, const QString& file, const QString& parameter) {
  return QStringLiteral("Failed to run(Error code:") + QString::number(code) + QStringLiteral(").\n\nAutoRunFile:") +
         file + QStringLiteral("\nParameter:") + parameter + QStringLiteral("\n");
}

bool settingsRequested(const QStringList& arguments) { return arguments.contains(QStringLiteral("--settings")); }

LauncherOutcome runLauncher(const QString& ownName, bool anotherCopyRunning, const QString& configPath,
                            LauncherHost& host, const QStringList& arguments) {
  if (anotherCopyRunning) return LauncherOutcome::AlreadyRunning;
  const LauncherConfig cfg = readLauncherConfig(configPath, ownName);
  // Only "OFF", in any letter case, blocks editing; a missing or empty value allows it.
  const bool editAllowed = cfg.editPermission.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
  if (editAllowed && (settingsRequested(arguments) || host.shiftHeld())) {
    QString file = cfg.file;
    QString parameter = cfg.parameter;
    // A file that cannot be written leaves the old values in force; the user learns why.
    QString error;
    // A cancelled dialog saves nothing. The result is Dialog whether the values were saved,
    // cancelled or failed to save.
    if (host.runDialog(ownName, &file, &parameter) && !saveLauncherConfig(configPath, ownName, file, parameter, &error))
      host.showError(ownName, error);
    return LauncherOutcome::Dialog;
  }
  // With editing blocked, empty values are not reported here and go on to the open step unchanged.
  if (editAllowed && cfg.file.isEmpty() && cfg.parameter.isEmpty()) {
    host.showError(ownName, notSetMessage(ownName));
    return LauncherOutcome::NotSet;
  }
  // With no file set, the parameter itself is opened as the target with no parameters.
  const int code = cfg.file.isEmpty() ? host.shellOpen(cfg.parameter, QString(), false)
                                      : host.shellOpen(cfg.file, cfg.parameter, !cfg.parameter.isEmpty());
  LauncherOutcome outcome = LauncherOutcome::Opened;
  if (code <= 32) {
    host.showError(ownName, runFailureMessage(code, cfg.file, cfg.parameter));
    outcome = LauncherOutcome::OpenFailed;
  }
  // Waits one second after both success and failure.
  host.sleepMs(1000);
  return outcome;
}

}  // namespace kx
