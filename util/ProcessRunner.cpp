#include "util/ProcessRunner.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <map>
#include <memory>

#include "util/CommandLine.h"
#include "util/platform/ChildProcess.h"
#include "util/platform/Platform.h"
#include "util/platform/ProcessTable.h"
#include "util/platform/ToolEnvironment.h"

namespace kx {

namespace {

// The tools Korvex has running: process id (also its process group) and executable name.
std::map<qint64, QString>& runningTools() {
  static std::map<qint64, QString> tools;
  return tools;
}

void prepareProcess(QProcess& p, ToolLife life = ToolLife::EndsWithKorvex) {
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessEnvironment(toolProcessEnvironment());
  // Each tool leads its own process group so KillTask can end it with its children, and
  // signals meant for Korvex's group (a terminal's Ctrl+C) do not reach it. A tool tied to
  // Korvex also dies with Korvex if Korvex itself is killed.
  prepareToolProcess(p, life == ToolLife::EndsWithKorvex);
}

// Starts p and registers it among the tools ended on close when it is tied to Korvex; its
// process id, or 0 when it could not be started.
qint64 startTracked(QProcess& p, const QString& program, const QStringList& arguments,
                    ToolLife life = ToolLife::EndsWithKorvex) {
  p.start(program, arguments);
  if (!p.waitForStarted(-1)) return 0;
  if (life == ToolLife::EndsWithKorvex) runningTools()[p.processId()] = QFileInfo(program).fileName();
  return p.processId();
}

// Waits with the window live until the tool ends; its exit code.
int waitTracked(QProcess& p, qint64 pid) {
  if (p.state() != QProcess::NotRunning) {
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  runningTools().erase(pid);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : kSignalledExitCode;
}

}  // namespace

int runHidden(const QString& program, const QStringList& arguments, bool wait, uint32_t* procId, ToolLife life) {
  if (!wait) {
    // A detached tool outlives Korvex: no process group of ours and no death signal.
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setProcessEnvironment(toolProcessEnvironment());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (p.startDetached(&pid) && procId) *procId = uint32_t(pid);
    return -1;
  }
  QProcess p;
  prepareProcess(p, life);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  const qint64 pid = startTracked(p, program, arguments, life);
  if (pid == 0) return -1;
  return waitTracked(p, pid);
}

void runHiddenTogether(std::vector<ToolRun>& runs, const ErrorOutputHandler& onErrorOutput) {
  std::vector<std::unique_ptr<QProcess>> processes;
  std::vector<qint64> pids(runs.size(), 0);
  QEventLoop loop;
  int running = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    auto p = std::make_unique<QProcess>();
    QProcess* raw = p.get();
    processes.push_back(std::move(p));
    prepareProcess(*raw);
    raw->setStandardOutputFile(QProcess::nullDevice());
    const int index = int(i);
    QObject::connect(raw, &QProcess::readyReadStandardError, raw, [raw, index, &onErrorOutput] {
      const QByteArray bytes = raw->readAllStandardError();
      if (onErrorOutput && !bytes.isEmpty()) onErrorOutput(index, bytes);
    });
    // Connected before the start, so no end goes unseen; the loop runs only while one is left.
    QObject::connect(raw, &QProcess::finished, &loop, [&running, &loop] {
      if (--running == 0) loop.quit();
    });
    ++running;
    pids[i] = startTracked(*raw, runs[i].program, runs[i].arguments);
    if (pids[i] == 0) {
      --running;
      runs[i].exitCode = -1;
      runs[i].startError = raw->errorString();
    }
  }
  if (running > 0) loop.exec();
  for (size_t i = 0; i < runs.size(); ++i) {
    if (pids[i] == 0) continue;
    QProcess& p = *processes[i];
    runningTools().erase(pids[i]);
    const QByteArray rest = p.readAllStandardError();
    if (onErrorOutput && !rest.isEmpty()) onErrorOutput(int(i), rest);
    runs[i].exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : kSignalledExitCode;
  }
}

static int runCommandLine(const QString& fileName, bool wait, uint32_t* procId, ToolLife life) {
  QStringList args = splitCommandLine(fileName, true);
  if (args.isEmpty()) return -1;
  const QString program = args.takeFirst();
  return runHidden(program, args, wait, procId, life);
}

int RunProcessFF(const QString& fileName, uint32_t, bool wait, uint32_t* procId) {
  return runCommandLine(fileName, wait, procId, ToolLife::EndsWithKorvex);
}

int RunProcessScrambleNoDisplay(const QString& fileName, uint32_t, bool wait, uint32_t* procId) {
  return runCommandLine(fileName, wait, procId, ToolLife::FinishesOnItsOwn);
}

int RunDosCommand1(const QString& program, const QStringList& arguments, DurationAndTime& state,
                   const ConsoleChunkHandler& onChunk) {
  QProcess p;
  prepareProcess(p);
  p.setProcessChannelMode(QProcess::MergedChannels);
  // Chunks of at most 1024 bytes that end at a line end where one is at hand, so a value
  // is seldom cut in two; the last partial line waits for its end until the tool has ended.
  auto drain = [&](bool final) {
    while (p.bytesAvailable() > 0) {
      const QByteArray head = p.peek(1024);
      qsizetype cut = head.size();
      if (!final) {
        const qsizetype lineEnd = qMax(head.lastIndexOf('\r'), head.lastIndexOf('\n'));
        if (lineEnd >= 0)
          cut = lineEnd + 1;
        else if (head.size() < 1024)
          break;
      }
      const QByteArray bytes = p.read(cut);
      if (bytes.isEmpty()) break;
      const QString chunk = QString::fromLocal8Bit(bytes);
      GetDurationAndTime(normaliseLineEnds(chunk), state);
      if (onChunk) onChunk(chunk, state);
    }
  };
  QObject::connect(&p, &QProcess::readyRead, [&] { drain(false); });
  const qint64 pid = startTracked(p, program, arguments);
  if (pid == 0) return -1;
  const int code = waitTracked(p, pid);
  drain(true);
  return code;
}

int RunDosCommand1(const QString& command, DurationAndTime& state, const ConsoleChunkHandler& onChunk) {
  QStringList args = splitCommandLine(command, true);
  if (args.isEmpty()) return -1;
  const QString program = args.takeFirst();
  return RunDosCommand1(program, args, state, onChunk);
}

bool KillTask(const QString& exeFileName) {
  bool matched = false;
  bool result = false;
  for (const auto& [pid, name] : runningTools()) {
    if (!sameExecutableName(name, exeFileName)) continue;
    matched = true;
    result = terminateProcessGroup(pid);
  }
  return matched && result;
}

bool FindProcess(const QString& aFileName) { return countUserProcessesNamed(aFileName) >= 2; }

void NoBlockDelay(uint32_t milliseconds) {
  QEventLoop loop;
  // Precise: from two seconds on a default timer may end the pause a twentieth early or late.
  QTimer::singleShot(std::chrono::milliseconds(milliseconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void runWhileLive(const std::function<void()>& work) {
  const std::unique_ptr<QThread> thread(QThread::create(work));
  QEventLoop loop;
  // Queued to this thread: an end that comes before the loop runs still ends it.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  loop.exec();
  thread->wait();
}

bool IsWin64() { return systemIs64Bit(); }

}  // namespace kx
