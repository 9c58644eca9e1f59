#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace kx {

// The names of a folder's entries as bytes, in the file system's order, without "." and
// "..". Empty when the folder cannot be read.
QList<QByteArray> folderEntryNames(const QByteArray& folder);
// True when the path (bytes) is a folder / a regular file, following symbolic links.
bool isFolderBytes(const QByteArray& path);
bool isFileBytes(const QByteArray& path);

// Makes one folder (its parent must exist): 0, or the system's error number (EEXIST when the
// name is taken).
int makeFolder(const QString& path);

// Whether two existing paths lead to one file (a linked folder, a hard link): 1 when they do,
// 0 when they do not, -1 when either does not exist or cannot be read.
int sameExistingFile(const QString& a, const QString& b);

// True when the folder's file system tells names apart without letter case: FAT, exFAT and
// NTFS, a folder that folds case (ext4 and f2fs), and a FUSE file system that a look at the
// folder's own entries shows to be case-blind. The folder must exist; false when unknown.
bool namesIgnoreCase(const QString& folder);
// Tests stand in for the file system's answer (no case-blind disk can be mounted there);
// an empty function gives the system's answer back.
void setNamesIgnoreCaseStandIn(std::function<bool(const QString&)> answer);

// True when the file exists and this user may not write it; a file without any write
// permission bit counts as read-only even for root.
bool isReadOnlyFile(const QString& path);
// Why the file counts as read-only (the system's reason, or "The file is read-only"); empty
// when it is not.
QString readOnlyReason(const QString& path);

}  // namespace kx
