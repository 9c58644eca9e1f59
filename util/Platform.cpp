/*
 * Gives the Linux answers behind Platform: the program file and the folders derived from it, the
 * language, the settings folder, the socket for show requests, removable media and mount points,
 * and exiting at once. programDir and driveRoot build on programFile, which comes from
 * runningExecutable. The media queries read the mount table and sysfs roots from mediumScanRoots,
 * plus extra roots taken from the KORVEX_MEDIUM_ROOTS variable.
 */
#include "util/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/auxv.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "config/LanguageFile.h"
#include "config/SettingsLocation.h"
#include "util/MountTable.h"
#include "util/ProcessRunner.h"

namespace kx {

// The folder of the file, not the path itself: "/opt/k/bin/korvex" gives "/opt/k/bin/".
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath() + QLatin1Char('/'); }

QString runningExecutable() {
  // Started through an interpreter (the usual way), the kernel tells where it put it; a loader
  // started as a program has none.
  if (::getauxval(AT_BASE) != 0) return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  // This is argv[0] as given, resolved against the current folder; canonicalFilePath is empty when
  // it names no existing file.
  return QFileInfo(QFile::decodeName(program_invocation_name)).canonicalFilePath();
}

QString Platform::programFile() const { return runningExecutable(); }

QString Platform::programDir() const { return folderOf(programFile()); }

QString Platform::driveRoot() const {
  const QString root = QStorageInfo(programDir()).rootPath();
  // access() checks write permission with the real user id, so a mount this user cannot write
  // falls back to home.
  if (root.isEmpty() || root == QLatin1String("/") || ::access(QFile::encodeName(root).constData(), W_OK) != 0) {
    return QDir::homePath() + QLatin1Char('/');
  }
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

QString Platform::showRequestSocket() const {
  // Copies under one program name see each other, whatever the letter case (as findProcess).
  const QString name = QFileInfo(programFile()).fileName().toLower();
  const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return runtime + QLatin1Char('/') + name + QStringLiteral(".show");
  // The user id in the name keeps users apart in the shared temp folder, e.g.
  // /tmp/korvex-1000.show.
  return QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid()) +
         QStringLiteral(".show");
}

bool Platform::isWin64() const { return IsWin64(); }

MediumScanRoots Platform::mediumScanRoots() const {
  return {QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/sys"),
          mediumRootsFromVariable(QString::fromLocal8Bit(qgetenv("KORVEX_MEDIUM_ROOTS")))};
}

QStringList Platform::removableDrives() const { return removableDriveRoots(mediumScanRoots()); }

bool Platform::isMountPoint(const QString& folder) const {
  return isMountPointIn(readMountInfo(mediumScanRoots().mountInfoPath), folder);
}

// _Exit skips atexit handlers and static destructors.
void Platform::exitNow(int code) { std::_Exit(code); }

}  // namespace kx
