// The part of the platform layer that both flavours share.
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include "platform/DesktopFiles.h"
#include "platform/DesktopSignals.h"
#include "platform/DiskService.h"
#include "platform/ProcessTable.h"

namespace kx {

Platform::Platform() = default;
Platform::~Platform() = default;

// "/opt/k/korvex" gives "/opt/k/"; a relative path is resolved against the current folder first.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath() + QLatin1Char('/'); }

QString Platform::programDir() const { return folderOf(programFile()); }

QString Platform::helpModuleFile() const {
  // The copy beside the program wins; the lib/ path is returned without checking that it exists.
  const QString beside = programDir() + QStringLiteral("libkorvex-help.so");
  return QFileInfo::exists(beside) ? beside : programDir() + QStringLiteral("lib/libkorvex-help.so");
}

QString Platform::homeDir() const { return QDir::homePath(); }

// The count includes this process itself, so two or more means another copy is running.
bool Platform::findProcess(const QString& name) const { return countUserProcessesNamed(name) >= 2; }

bool Platform::isWin64() const { return systemIs64Bit(); }

QStringList Platform::removableDrives() const {
  const MediumScanRoots roots = mediumScanRoots();
  // Any answer from the disk service wins, even an empty list; only nullopt falls back to the
  // system's own scan.
  if (const std::optional<QStringList> mounts = diskService().removableMounts())
    return driveRootsWith(*mounts, roots.extraRoots);
  return removableDriveRoots(roots);
}

bool Platform::isMountPoint(const QString& folder) const { return isMountPointOf(mediumScanRoots(), folder); }

// std::_Exit skips atexit handlers and static destructors.
void Platform::exitNow(int code) { std::_Exit(code); }

DesktopSignals& Platform::desktopSignals() const {
  if (!desktopSignals_) desktopSignals_ = makeSystemDesktopSignals();
  return *desktopSignals_;
}

DesktopFiles& Platform::desktopFiles() const {
  if (!desktopFiles_) desktopFiles_ = makeSystemDesktopFiles();
  return *desktopFiles_;
}

DiskService& Platform::diskService() const {
  if (!diskService_) diskService_ = makeSystemDiskService();
  return *diskService_;
}

QStringList driveRootsWith(QStringList mountPoints, const QStringList& extraRoots) {
  // cleanPath drops a trailing "/", so "/media/a/" and "/media/a" become equal, and
  // removeDuplicates keeps one; "/" stays "/" and gets no second slash below.
  for (QString& f : mountPoints) f = QDir::cleanPath(f);
  for (const QString& extra : extraRoots)
    if (QFileInfo(extra).isDir()) mountPoints << QDir::cleanPath(extra);
  std::sort(mountPoints.begin(), mountPoints.end());
  mountPoints.removeDuplicates();
  for (QString& f : mountPoints)
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return mountPoints;
}

QString userConfigDirFrom(const QString& xdgConfigHome, const QString& home) {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  const QString base =
      QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : QDir(home).filePath(QStringLiteral(".config"));
  // cleanPath folds doubled slashes, so "/home/u/.config/" gives "/home/u/.config/korvex/".
  return QDir::cleanPath(base + QStringLiteral("/korvex")) + QLatin1Char('/');
}

QStringList mediumRootsFromVariable(const QString& value) {
  QStringList out;
  // "/a::rel:/b/" gives "/a" and "/b": the empty piece is skipped and the relative one dropped.
  for (const QString& piece : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(piece)) out << QDir::cleanPath(piece);
  return out;
}

}  // namespace kx
