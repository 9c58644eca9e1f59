#include "util/ProcessRunner.h"

#include <QProcess>

#include "platform/Platform.h"
#include "platform/ProcessTable.h"
#include "platform/ToolEnvironment.h"

namespace kx {

bool runHiddenDetached(const QString& program, const QStringList& arguments, uint32_t* procId) {
  // A detached tool outlives Korvex: no process group of ours and no death signal.
  QProcess p;
  p.setProgram(program);
  p.setArguments(arguments);
  p.setProcessEnvironment(toolProcessEnvironment());
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!p.startDetached(&pid)) return false;
  if (procId) *procId = uint32_t(pid);
  return true;
}

bool FindProcess(const QString& aFileName) { return countUserProcessesNamed(aFileName) >= 2; }

bool IsWin64() { return systemIs64Bit(); }

}  // namespace kx
