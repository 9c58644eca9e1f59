#pragma once

#include <QString>

namespace kx {

// The shell's "open": a value above 32 is success, 32 or less the failure code.
// A missing target gives 2 (3 when a folder on the way is missing). A regular file with
// execute permission that starts with an ELF header or "#!" is started directly, detached,
// with the parameters split by the Windows rules; anything else (documents, folders,
// addresses) goes to xdg-open.
int shellOpen(const QString& target, const QString& parameters, bool hasParameters);

// The target as it is opened: a bare name (no "/") that names nothing in the current
// folder is looked up on the PATH; everything else stays as given.
QString resolveOpenTarget(const QString& target);

// How xdg-open's exit maps: 0 or still running is success, 2 is 2, anything else 31.
int mapXdgOpenExit(bool stillRunning, int exitCode);
// The start errors of spawnDetached mapped to the shell's codes.
int mapSpawnError(int err);

}  // namespace kx
