#pragma once

#include <QString>

namespace kx {

// Moves one file to a path that must not exist yet, never replacing anything: a rename where
// the file system allows it, else (another file system) a copy whose bytes are checked to
// have reached the disk, the target removed again on any failure, then the source removed.
// False with the path and the system's reason in error.
bool moveFileNoReplace(const QString& from, const QString& to, QString* error);

// Renames a file or folder to a path that must not exist yet, never replacing anything.
// False with the path and the system's reason in error (EEXIST when the name is taken).
bool renameNoReplace(const QString& from, const QString& to, QString* error, int* errorNumber = nullptr);

// Copies a file to a path that must not exist yet; the bytes are checked to have reached the
// disk and the target is removed again on any failure. False with the path and the reason.
bool copyFileNoReplace(const QString& from, const QString& to, QString* error);

}  // namespace kx
