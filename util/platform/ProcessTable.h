#pragma once

#include <sys/types.h>
#include <QString>

namespace kx {

// Processes of this user (zombies left out, this process included) whose executable's file
// name equals name without letter case A to Z and without ".exe"; the executable comes
// from /proc/PID/exe, else the first 15 bytes of /proc/PID/comm.
int countUserProcessesNamed(const QString& name);

// SIGTERM to the process group, then SIGKILL after a short grace time. True when the group
// was signalled.
bool terminateProcessGroup(pid_t pgid);

// True when another process (not this one) holds the file open or mapped. Only the
// processes whose /proc entries this user may read are seen.
bool fileHeldByOtherProcess(const QString& path);

}  // namespace kx
