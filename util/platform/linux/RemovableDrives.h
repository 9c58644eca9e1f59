#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// Where the scan for removable drives looks. The real answers are /proc/self/mountinfo and
// /sys; tests point both at a temporary folder to make a fake removable drive.
struct MediumScanRoots {
  QString mountInfoPath;
  QString sysfsRoot;
  // Folders taken as removable drives whatever the disk says (KORVEX_MEDIUM_ROOTS).
  QStringList extraRoots;
};

// The folders of KORVEX_MEDIUM_ROOTS: absolute paths separated by ":", empty pieces skipped.
QStringList mediumRootsFromVariable(const QString& value);

// True when the block device "major:minor" is on a removable disk (its whole disk's
// "removable" is 1, or the disk hangs on a USB bus) and is no optical drive.
bool isRemovableBlockDevice(const QString& sysfsRoot, const QString& device);

// The mount points of removable drives plus the extra roots, each once, sorted by path,
// each with a final "/". Bind mounts of sub-folders and second mounts of a device are skipped.
QStringList removableDriveRoots(const MediumScanRoots& roots);

}  // namespace kx
