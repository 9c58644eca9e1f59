#include "platform/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QVariant>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/ToolEnvironment.h"

namespace kx {

namespace {

// Starts argv detached in a session of its own; 0 or the errno of the failure.
int spawnInOwnSession(const QStringList& argv, pid_t* pidOut) {
  std::vector<QByteArray> bytes;
  for (const QString& a : argv) bytes.push_back(QFile::encodeName(a));
  std::vector<char*> cargv;
  for (QByteArray& b : bytes) cargv.push_back(b.data());
  cargv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, cargv[0], nullptr, &attr, cargv.data(), ToolEnvironmentBlock().data());
  posix_spawnattr_destroy(&attr);
  if (pidOut) *pidOut = pid;
  return err;
}

constexpr char kBackground[] = "korvexBackgroundTool";

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double cpuSeconds(int who) {
  rusage u{};
  ::getrusage(who, &u);
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

}  // namespace

void prepareToolProcess(QProcess& process, bool tiedToKorvex) {
  if (tiedToKorvex) {
    process.setChildProcessModifier([] {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
  } else {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
  }
}

void prepareBackgroundTool(QProcess& process) {
  prepareToolProcess(process, true);
  // Lowered once it runs, never inside the child before exec: Korvex waits in start() until the
  // child has replaced itself by the tool, and a child already lowered would hold the window
  // until a processor is free (with every processor busy converting, after each file).
  if (process.property(kBackground).toBool()) return;
  process.setProperty(kBackground, true);
  QObject::connect(&process, &QProcess::started, &process, [&process] {
    const pid_t pid = pid_t(process.processId());
    if (pid <= 0) return;
    // SCHED_IDLE runs only on a processor no other task wants; the lowest nice value also
    // covers a kernel that refuses it.
    const sched_param none{};
    ::sched_setscheduler(pid, SCHED_IDLE, &none);
    ::setpriority(PRIO_PROCESS, id_t(pid), 19);
  });
}

int spawnDetached(const QStringList& argv) { return spawnInOwnSession(argv, nullptr); }

DetachedWait spawnAndWait(const QStringList& argv, int waitMs) {
  DetachedWait result;
  pid_t pid = 0;
  result.startError = spawnInOwnSession(argv, &pid);
  if (result.startError != 0) return result;
  for (int i = 0; i < waitMs / 50; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
      return result;
    }
    QThread::msleep(50);
  }
  result.stillRunning = true;
  return result;
}

double ownCpuSeconds() { return cpuSeconds(RUSAGE_SELF); }

double childrenCpuSeconds() { return cpuSeconds(RUSAGE_CHILDREN); }

}  // namespace kx
