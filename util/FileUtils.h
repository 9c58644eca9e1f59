#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kx {

// Removes a folder tree, depth first.
// What cannot be deleted stays, silently. Always true.
bool DelDirAll(const QString& aDir);

// Full paths of the entries named sFileName (without letter case) under sRootDir, depth
// first. Descends into every real sub-folder it can read; never follows a symbolic link.
QStringList SearchFile(const QString& sFileName, const QString& sRootDir, bool bFileOnly, bool bRecurse);

// True when the file exists and this user may not write it (a file without any write
// permission bit counts as read-only even for root), or another process holds it open.
bool IsFileInUse(const QString& fName);
// Why IsFileInUse holds, in the system's words where it has them; empty when it does not.
QString fileInUseReason(const QString& fName);

// The file's size; false with the path and the system's reason when it cannot be opened.
bool GetFileLength(const QString& path, qint64* size, QString* error);

// The path with every symbolic link and "." or ".." resolved, also where its end does not
// exist yet: the deepest part that exists taken canonically, the rest added as it stands.
QString resolvedPath(const QString& path);
// True when both paths lead to one file: the same device and inode where both exist, else the
// same names below one existing folder (by its device and inode), compared without letter case
// where that folder's file system does. Two names for one file (a linked folder, a bind mount,
// a hard link, another case on a FAT disk) count as one.
bool samePlace(const QString& a, const QString& b);

// The file name without its extension: clip.mp4 -> clip, a.b.c -> a.b, .hidden -> "".
QString ExtractFileNameNoExt(const QString& fileString);

}  // namespace kx
