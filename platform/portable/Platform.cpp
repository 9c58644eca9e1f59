// The surroundings as Qt alone can tell them.
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryFile>

#include "platform/LanguageName.h"

namespace kx {

// The application object knows the running executable: empty before it exists. A program
// started through the portable folder's own loader is not told apart from the loader here.
QString runningExecutable() { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); }

QString Platform::programFile() const { return runningExecutable(); }

// Per user through the runtime folder Qt names (a per-user temporary folder where there is none).
QString Platform::showRequestSocket() const {
  const QString name = QFileInfo(programFile()).fileName().toLower();
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + name +
         QStringLiteral(".show");
}

QString Platform::driveRoot() const {
  const QString root = QStorageInfo(programDir()).rootPath();
  if (root.isEmpty() || root == QStorageInfo::root().rootPath() || !QFileInfo(root).isWritable())
    return QDir::homePath() + QLatin1Char('/');
  return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

// The locale as the system reports it to Qt. On Linux this also follows LANGUAGE, which the
// Linux flavour leaves out.
QString Platform::languageName() const { return abbreviatedLanguageName(QLocale::system().name()); }

QString Platform::userConfigDir() const {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir::cleanPath(base + QStringLiteral("/korvex")) + QLatin1Char('/');
}

// No mount table and no sysfs: only the folders of KORVEX_MEDIUM_ROOTS are named here.
MediumScanRoots Platform::mediumScanRoots() const {
  return {QString(), QString(), mediumRootsFromVariable(QString::fromLocal8Bit(qgetenv("KORVEX_MEDIUM_ROOTS")))};
}

// Qt cannot tell a removable disk from a fixed one: every mounted volume that is ready, other
// than the one the system runs from, is a candidate, beside the extra roots. The playback
// medium is the first of them (by path) that holds the information file, so a fixed disk
// that holds one would be taken before a stick that sorts after it.
QStringList removableDriveRoots(const MediumScanRoots& roots) {
  QStringList folders;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady() || volume.isRoot()) continue;
    folders << volume.rootPath();
  }
  return driveRootsWith(folders, roots.extraRoots);
}

bool isMountPointOf(const MediumScanRoots&, const QString& folder) {
  const QStorageInfo volume(folder);
  return volume.isValid() && QDir::cleanPath(volume.rootPath()) == QDir::cleanPath(folder);
}

bool systemIs64Bit() {
  const QString cpu = QSysInfo::currentCpuArchitecture();
  return cpu.contains(QLatin1String("64")) || cpu == QLatin1String("s390x");
}

// Qt does not tell whether the user is the administrator: the portable flavour takes an
// ordinary user (as root on Linux, the browser engine then needs QTWEBENGINE_DISABLE_SANDBOX=1).
// Qt tells no user id, but a file this process makes is owned by the user it runs as: owner 0
// is the administrator of a Unix-like system (elsewhere Qt gives no owner id at all).
bool runningAsRoot() {
  QTemporaryFile probe;
  return probe.open() && QFileInfo(probe.fileName()).ownerId() == 0;
}

}  // namespace kx
