// Child processes through QProcess alone.
#include "platform/ChildProcess.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include <cerrno>
#include <ctime>

#include "platform/ToolEnvironment.h"
#include "platform/portable/ToolRegistry.h"

namespace kx {

namespace {

QList<QPointer<QProcess>>& tools() {
  static QList<QPointer<QProcess>> list;
  return list;
}

// QProcess reports no error number: the likely one is read from the file itself.
int startErrorOf(const QString& program) {
  const QFileInfo info(program);
  if (!info.exists()) return QFileInfo(info.absolutePath()).isDir() ? ENOENT : ENOTDIR;
  if (!info.isFile() || !info.isExecutable()) return EACCES;
  return ENOEXEC;
}

}  // namespace

void registerTool(QProcess& process) {
  tools().removeAll(nullptr);
  tools() << &process;
}

QProcess* registeredTool(qint64 processId) {
  for (const QPointer<QProcess>& p : tools())
    if (p && p->processId() == processId) return p;
  return nullptr;
}

// Qt offers neither a process group nor a death signal: terminateProcessGroup ends the tool
// itself but not the children it started, and a tool outlives a Korvex that is killed.
// Qt has no death signal: a tool outlives a Korvex that is killed. Only the tools tied to
// Korvex are registered, so that closing ends them and not the packaging tool.
void prepareToolProcess(QProcess& process, bool tiedToKorvex) {
  if (tiedToKorvex) registerTool(process);
}

// Qt sets no priority: background tools share the processor as any other.
void prepareBackgroundTool(QProcess& process) { registerTool(process); }

int spawnDetached(const QStringList& argv) {
  if (argv.isEmpty()) return ENOENT;
  QProcess p;
  p.setProgram(argv.first());
  p.setArguments(argv.mid(1));
  p.setProcessEnvironment(toolProcessEnvironment());
  return p.startDetached() ? 0 : startErrorOf(argv.first());
}

// A detached process cannot be waited for through Qt, and one that is waited for would be
// ended with its QProcess object: the program is started detached and counts as still running.
DetachedWait spawnAndWait(const QStringList& argv, int) {
  DetachedWait result;
  result.startError = spawnDetached(argv);
  result.stillRunning = result.startError == 0;
  return result;
}

double ownCpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Neither Qt nor standard C++ reports the time of child processes.
double childrenCpuSeconds() { return 0; }

}  // namespace kx
