/*
 * Default Linux answers for Platform: the program's location from /proc/self/exe, its drive root
 * from QStorageInfo, the home and config folders, and the language and removable-drive roots from
 * environment variables. Process checks are passed to helper functions. programDir, driveRoot,
 * removableDrives and isMountPoint build on the virtual answers, so a test that overrides
 * programFile or mediumScanRoots changes them as well.
 */
#include "util/platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>
#include <cstdlib>

#include "config/LanguageFile.h"
#include "config/SettingsLocation.h"
#include "util/ProcessRunner.h"
#include "util/platform/linux/MountTable.h"

namespace kx {

// absolutePath has no final slash, so one is added: "/opt/kx/korvex" gives "/opt/kx/".
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath() + QLatin1Char('/'); }

// canonicalFilePath resolves the link to the real executable; it is empty when that cannot be
// resolved.
QString Platform::programFile() const { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

QString Platform::programDir() const { return folderOf(programFile()); }

QString Platform::driveRoot() const {
  const QString root = QStorageInfo(programDir()).rootPath();
  // An empty root, the system root, or a root this user cannot write all fall back to the home
  // folder with a final slash.
  if (root.isEmpty() || root == QLatin1String("/") || ::access(QFile::encodeName(root).constData(), W_OK) != 0) {
    return QDir::homePath() + QLatin1Char('/');
  }
  // The mount point is normalised to end in one slash: "/media/usb" becomes "/media/usb/".
  return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

QString Platform::homeDir() const { return QDir::homePath(); }

QString Platform::languageName() const {
  return languageNameFromEnvironment([](const char* var) { return QString::fromLocal8Bit(qgetenv(var)); });
}

QString Platform::userConfigDir() const {
  return userConfigDirFrom(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")), QDir::homePath());
}

bool Platform::findProcess(const QString& name) const { return FindProcess(name); }

bool Platform::isWin64() const { return IsWin64(); }

MediumScanRoots Platform::mediumScanRoots() const {
  return {QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/sys"),
          mediumRootsFromVariable(QString::fromLocal8Bit(qgetenv("KORVEX_MEDIUM_ROOTS")))};
}

QStringList Platform::removableDrives() const { return removableDriveRoots(mediumScanRoots()); }

bool Platform::isMountPoint(const QString& folder) const {
  return isMountPointIn(readMountInfo(mediumScanRoots().mountInfoPath), folder);
}

// std::_Exit skips destructors and atexit handlers.
void Platform::exitNow(int code) { std::_Exit(code); }

}  // namespace kx
