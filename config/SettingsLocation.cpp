/*
 * Decides which KorvexSet.cfg the start reads, which one a save rewrites, and where the state
 * folder lives. Once the per-user file exists, it wins in each of these choices. Otherwise the
 * file beside the program is used, and a save that cannot write there first copies that file into
 * the per-user folder. stateFolder follows the same choice, so the state sits beside the settings
 * in use.
 */
#include "config/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace kx {

QString userSettingsFilePath(const QString& userConfigDir) { return userConfigDir + QStringLiteral("KorvexSet.cfg"); }

QString settingsFileToRead(const QString& programDir, const QString& userConfigDir) {
  const QString perUser = userSettingsFilePath(userConfigDir);
  return QFileInfo::exists(perUser) ? perUser : settingsFilePath(programDir);
}

SettingsSaveTarget settingsSaveTarget(const QString& programDir, const QString& userConfigDir) {
  const QString perUser = userSettingsFilePath(userConfigDir);
  if (QFileInfo::exists(perUser)) return {perUser, {}};
  const QString beside = settingsFilePath(programDir);
  const QFileInfo file(beside);
  // With neither file there is nothing to save into; the empty path makes saveSettings return a
  // default result with written false.
  if (!file.exists()) return {};
  // isWritable asks the system (access), so a read-only mount counts as not writable.
  if (file.isWritable() || QFileInfo(file.absolutePath()).isWritable()) return {beside, {}};
  return {perUser, beside};
}

SaveResult saveSettings(const QString& programDir, const QString& userConfigDir, const PackagingControls& c) {
  const SettingsSaveTarget target = settingsSaveTarget(programDir, userConfigDir);
  if (target.path.isEmpty()) return {};
  if (target.copyFrom.isEmpty()) return saveSettingsFile(target.path, c);

  if (!QDir().mkpath(userConfigDir)) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    return {false, false, userConfigDir + QStringLiteral("\n") + reason};
  }
  QFile source(target.copyFrom);
  if (!source.copy(target.path)) return {false, false, target.path + QStringLiteral("\n") + source.errorString()};
  // The fresh copy is rewritten like any other target, so the user's values go in on top of the
  // shipped ones.
  const SaveResult r = saveSettingsFile(target.path, c);
  // Without the user's values the copy would only hide later changes to the shipped file.
  if (!r.ok) QFile::remove(target.path);
  return r;
}

QString stateFolder(const QString& programDir, const QString& userConfigDir) {
  const QString name = QStringLiteral("KorvexState/");
  if (QFileInfo::exists(userSettingsFilePath(userConfigDir))) return userConfigDir + name;
  const QString config = QFileInfo(settingsFilePath(programDir)).absolutePath() + QLatin1Char('/');
  const QFileInfo own(config + name);
  // An existing state folder must itself be writable. When it does not exist yet, its parent
  // folder must be a writable folder so the state folder can be made.
  if (own.isDir() ? own.isWritable() : QFileInfo(config).isDir() && QFileInfo(config).isWritable())
    return config + name;
  return userConfigDir + name;
}

QString unwritableStateFolder(const QString& programDir, const QString& userConfigDir) {
  const QString own =
      QFileInfo(settingsFilePath(programDir)).absolutePath() + QLatin1Char('/') + QStringLiteral("KorvexState/");
  const QFileInfo info(own);
  // Empty when the folder is missing, is still writable, or is already the one that stateFolder
  // picks.
  if (!info.isDir() || info.isWritable() || stateFolder(programDir, userConfigDir) == own) return {};
  return own;
}

}  // namespace kx
