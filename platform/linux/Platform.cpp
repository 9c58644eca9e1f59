/*
 * Provides the Linux answers for Platform: the running executable, the writable root of the drive
 * the program sits on, language, configuration folder, a per-user socket path for show requests,
 * and where to scan for media, plus mount-point, 64-bit and root checks.
 */
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/auxv.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "platform/LanguageName.h"
#include "platform/linux/MountTable.h"

namespace kx {

QString runningExecutable() {
  // Started through an interpreter (the usual way), the kernel tells where it put it; a loader
  // started as a program has none.
  if (::getauxval(AT_BASE) != 0) return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  // Resolved against the current folder; the result is empty when that name no longer leads to a
  // file.
  return QFileInfo(QFile::decodeName(program_invocation_name)).canonicalFilePath();
}

QString Platform::programFile() const { return runningExecutable(); }

QString Platform::driveRoot() const {
  const QString root = QStorageInfo(programDir()).rootPath();
  // For example, a program on the root file system, or on a read-only stick, gives the home folder
  // followed by "/".
  if (root.isEmpty() || root == QLatin1String("/") || ::access(QFile::encodeName(root).constData(), W_OK) != 0) {
    return QDir::homePath() + QLatin1Char('/');
  }
  // The result always ends in "/".
  return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

QString Platform::languageName() const {
  return languageNameFromEnvironment([](const char* var) { return QString::fromLocal8Bit(qgetenv(var)); });
}

QString Platform::userConfigDir() const {
  return userConfigDirFrom(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")), QDir::homePath());
}

QString Platform::showRequestSocket() const {
  // Copies under one program name see each other, whatever the letter case (as findProcess).
  const QString name = QFileInfo(programFile()).fileName().toLower();
  const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return runtime + QLatin1Char('/') + name + QStringLiteral(".show");
  // The user id keeps users of one shared temporary folder apart, for example "app-1000.show".
  return QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid()) +
         QStringLiteral(".show");
}

MediumScanRoots Platform::mediumScanRoots() const {
  return {QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/sys"),
          mediumRootsFromVariable(QString::fromLocal8Bit(qgetenv("KORVEX_MEDIUM_ROOTS")))};
}

bool isMountPointOf(const MediumScanRoots& roots, const QString& folder) {
  // The mount table is read afresh on each call.
  return isMountPointIn(readMountInfo(roots.mountInfoPath), folder);
}

bool systemIs64Bit() {
  struct utsname u {};
  // If uname fails, the pointer size of this build decides.
  if (::uname(&u) != 0) return sizeof(void*) == 8;
  const QString machine = QString::fromLatin1(u.machine);
  // For example, "x86_64" and "aarch64" contain "64"; s390x does not, so it is named on its own.
  return machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x");
}

bool runningAsRoot() { return ::geteuid() == 0; }

}  // namespace kx
