#include "platform/linux/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include "platform/linux/MountTable.h"

namespace kx {

namespace {

QString readSysValue(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.read(64)).trimmed();
}

}  // namespace

bool isRemovableBlockDevice(const QString& sysfsRoot, const QString& device) {
  // /sys/dev/block/M:m links to the device's folder; a partition's whole disk is its parent.
  const QString devPath = QFileInfo(sysfsRoot + QStringLiteral("/dev/block/") + device).canonicalFilePath();
  if (devPath.isEmpty()) return false;
  QString disk = devPath;
  if (QFileInfo::exists(devPath + QStringLiteral("/partition"))) disk = QFileInfo(devPath).path();
  // Optical drives: SCSI peripheral type 5, or the kernel's "sr" names.
  if (QFileInfo(disk).fileName().startsWith(QLatin1String("sr")) ||
      readSysValue(disk + QStringLiteral("/device/type")) == QLatin1String("5"))
    return false;
  if (readSysValue(disk + QStringLiteral("/removable")) == QLatin1String("1")) return true;
  const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
  const QStringList steps = disk.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return std::any_of(steps.begin(), steps.end(), [](const QString& s) { return s.startsWith(QLatin1String("usb")); });
}

// The removable drives of the mount table, as sysfs describes their disks. Bind mounts of
// sub-folders and second mounts of a device are skipped.
QStringList removableDriveRoots(const MediumScanRoots& roots) {
  QStringList folders;
  QSet<QString> devices;
  QList<MountEntry> table = readMountInfo(roots.mountInfoPath);
  std::stable_sort(table.begin(), table.end(),
                   [](const MountEntry& a, const MountEntry& b) { return a.mountPoint < b.mountPoint; });
  for (const MountEntry& e : table) {
    if (e.root != QLatin1String("/")) continue;  // a bind mount of a sub-folder
    if (devices.contains(e.device)) continue;    // the same file system mounted again
    if (!isRemovableBlockDevice(roots.sysfsRoot, e.device)) continue;
    devices.insert(e.device);
    folders << e.mountPoint;
  }
  return driveRootsWith(folders, roots.extraRoots);
}

}  // namespace kx
