#pragma once

#include <QString>

namespace kx {

// Executable names compare without letter case (A to Z) and without a final ".exe", as the
// names of the system the tools come from do.
bool sameExecutableName(const QString& a, const QString& b);

// Processes of this user (zombies left out, this process included) whose executable's file
// name equals name by sameExecutableName. On Linux the executable comes from /proc/PID/exe,
// else the first 15 bytes of /proc/PID/comm.
int countUserProcessesNamed(const QString& name);

// Ends a tool that prepareToolProcess prepared, by its process id: SIGTERM to its process
// group, then SIGKILL after a short grace time. True when the tool was signalled.
bool terminateProcessGroup(qint64 pgid);
// The same without waiting: SIGTERM (or SIGKILL when kill is set) to the tool's process group,
// and back at once. True when the group was signalled.
bool signalProcessGroup(qint64 pgid, bool kill);

// True when another process (not this one) holds the file open or mapped. Only the
// processes whose /proc entries this user may read are seen.
bool fileHeldByOtherProcess(const QString& path);

// What a process of ours is doing: the processor time it has used, and whether it is waiting
// for a processor (runnable) rather than for a file, a pipe or the disk. `known` is false when
// the system does not tell.
struct ProcessActivity {
  bool known = false;
  double cpuSeconds = 0;
  bool runnable = false;
};
ProcessActivity processActivity(qint64 pid);

}  // namespace kx
