// The process table as far as Qt sees it: Korvex's own process and the tools it started.
#include "platform/ProcessTable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "platform/portable/ToolRegistry.h"

namespace kx {

// Qt lists no other processes: this one counts, a second copy of Korvex is never seen.
int countUserProcessesNamed(const QString& name) {
  return sameExecutableName(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), name) ? 1 : 0;
}

bool terminateProcessGroup(qint64 pgid) {
  QProcess* tool = registeredTool(pgid);
  if (!tool || tool->state() == QProcess::NotRunning) return false;
  tool->terminate();
  if (!tool->waitForFinished(500)) tool->kill();
  return true;
}

bool signalProcessGroup(qint64 pgid, bool kill) {
  QProcess* tool = registeredTool(pgid);
  if (!tool || tool->state() == QProcess::NotRunning) return false;
  if (kill)
    tool->kill();
  else
    tool->terminate();
  return true;
}

// Qt cannot see the files of other processes: only the write permission tells a file in use.
bool fileHeldByOtherProcess(const QString&) { return false; }

ProcessActivity processActivity(qint64) { return {}; }

}  // namespace kx
