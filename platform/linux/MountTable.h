#pragma once

#include <QList>
#include <QString>

namespace kx {

// One line of the kernel's mount table (/proc/self/mountinfo).
struct MountEntry {
  QString device;      // "major:minor"
  QString root;        // the folder of the file system mounted here; "/" unless a bind mount
  QString mountPoint;  // octal escapes undone
  QString fsType;
  QString source;
};

// The entries of a mountinfo text in its order; malformed lines are skipped.
QList<MountEntry> parseMountInfo(const QByteArray& text);
// Reads and parses a mountinfo file; empty when it cannot be read.
QList<MountEntry> readMountInfo(const QString& path);
// True when the folder (cleaned, without a final "/") is a mount point of the table.
bool isMountPointIn(const QList<MountEntry>& table, const QString& folder);

}  // namespace kx
