#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kx {

// The names of a folder's entries as bytes, in the file system's order, without "." and
// "..". Empty when the folder cannot be read.
QList<QByteArray> folderEntryNames(const QByteArray& folder);
// True when the path (bytes) is a folder / a regular file, following symbolic links.
bool isFolderBytes(const QByteArray& path);
bool isFileBytes(const QByteArray& path);

// True when the file exists and this user may not write it; a file without any write
// permission bit counts as read-only even for root.
bool isReadOnlyFile(const QString& path);

}  // namespace kx
