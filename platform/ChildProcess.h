#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace kx {

// Prepares a tool that Korvex starts and waits for: it leads a process group of its own, so
// terminateProcessGroup ends it with its children. A tool tied to Korvex also dies with Korvex
// when Korvex itself is killed; one that is not (the packaging tool) finishes on its own.
void prepareToolProcess(QProcess& process, bool tiedToKorvex = true);

// Prepares a tool doing background work nobody waits for (reading a file's details): tied to
// Korvex as above, and given the processor only when nothing else wants it, so that it never
// slows a run or the rest of the desktop. It is lowered as it starts (on QProcess::started).
void prepareBackgroundTool(QProcess& process);

// Starts argv (the program first) detached, in a session of its own, not tied to Korvex's
// life, with the environment a started tool gets (toolEnvironment). 0, or the system's error number (ENOENT, ENOTDIR,
// EACCES, ENOEXEC, ...).
int spawnDetached(const QStringList& argv);

// Starts argv detached and waits up to waitMs for it to end.
struct DetachedWait {
  int startError = 0;  // as spawnDetached
  bool stillRunning = false;
  int exitCode = 0;  // when it ended: its exit code, 1 when it was ended by a signal
};
DetachedWait spawnAndWait(const QStringList& argv, int waitMs);

// The processor time, in seconds, that this process and its waited-for children used (the
// benchmarks compare them).
double ownCpuSeconds();
double childrenCpuSeconds();

}  // namespace kx
