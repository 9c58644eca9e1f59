#pragma once

#include <QString>

namespace kx {

// Moves one file to a path that must not exist yet, never replacing anything: a rename where
// the file system allows it, else (another file system) a copy whose bytes are checked to
// have reached the disk, the target removed again on any failure, then the source removed.
// False with the path and the system's reason in error.
bool moveFileNoReplace(const QString& from, const QString& to, QString* error);

}  // namespace kx
