#include "util/ToolProcess.h"

#include <QTimer>

#include "platform/ChildProcess.h"
#include "platform/ProcessTable.h"
#include "platform/ToolEnvironment.h"

namespace kx {

ToolProcess::ToolProcess(QObject* parent) : QObject(parent) {
  connect(&process_, &QProcess::finished, this, &ToolProcess::onFinished);
}

ToolProcess::~ToolProcess() { end(); }

void ToolProcess::start(const QString& program, const QStringList& arguments, Capture capture, ToolLife life) {
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setProcessEnvironment(toolProcessEnvironment());
  // Each tool leads its own process group so end() can end it with its children, and
  // signals meant for Korvex's group (a terminal's Ctrl+C) do not reach it.
  prepareToolProcess(process_, life == ToolLife::EndsWithKorvex);
  switch (capture) {
    case Capture::None:
      process_.setStandardOutputFile(QProcess::nullDevice());
      process_.setStandardErrorFile(QProcess::nullDevice());
      break;
    case Capture::ErrorOutput:
      process_.setStandardOutputFile(QProcess::nullDevice());
      connect(&process_, &QProcess::readyReadStandardError, this,
              [this] { Q_EMIT output(process_.readAllStandardError()); });
      break;
    case Capture::ErrorToFile:
      process_.setStandardOutputFile(QProcess::nullDevice());
      process_.setStandardErrorFile(errorFile_.isEmpty() ? QProcess::nullDevice() : errorFile_);
      break;
    case Capture::AllOutput:
      process_.setProcessChannelMode(QProcess::MergedChannels);
      connect(&process_, &QProcess::readyReadStandardOutput, this,
              [this] { Q_EMIT output(process_.readAllStandardOutput()); });
      break;
  }
  process_.start(program, arguments);
  // Only the exec itself is waited for, which the system answers at once; no events are handled.
  if (!process_.waitForStarted(-1)) {
    startError_ = process_.errorString();
    QTimer::singleShot(0, this, [this] {
      if (!ended_) Q_EMIT finished(-1);
    });
    return;
  }
  pid_ = process_.processId();
  tied_ = life == ToolLife::EndsWithKorvex;
}

void ToolProcess::onFinished(int code, QProcess::ExitStatus status) {
  if (ended_) return;
  // The rest of the output comes before the end.
  const QByteArray rest = process_.readAll();
  if (!rest.isEmpty()) Q_EMIT output(rest);
  Q_EMIT finished(status == QProcess::NormalExit ? code : kSignalledExitCode);
}

void ToolProcess::end() {
  ended_ = true;
  if (process_.state() == QProcess::NotRunning) return;
  process_.disconnect(this);
  // A tool tied to Korvex leads a process group: it goes with the programs it started.
  if (tied_) terminateProcessGroup(pid_);
  // Reaps the tool; after the process group was ended this returns at once.
  process_.kill();
  process_.waitForFinished(1000);
}

void ToolProcess::terminate(int graceMs) {
  if (ended_) return;
  ended_ = true;
  if (process_.state() == QProcess::NotRunning) {
    QTimer::singleShot(0, this, &ToolProcess::gone);
    return;
  }
  // Its output is no longer wanted; only its end is.
  process_.disconnect(this);
  connect(&process_, &QProcess::finished, this, &ToolProcess::onGone);
  if (!tied_ || !signalProcessGroup(pid_, false)) process_.terminate();
  grace_.setSingleShot(true);
  grace_.callOnTimeout(this, [this] {
    if (!tied_ || !signalProcessGroup(pid_, true)) process_.kill();
  });
  grace_.start(graceMs);
}

void ToolProcess::onGone() {
  grace_.stop();
  // A child the tool started goes with it.
  if (tied_) signalProcessGroup(pid_, true);
  Q_EMIT gone();
}

void ToolProcess::waitGone() {
  if (process_.state() == QProcess::NotRunning) return;
  if (!tied_ || !signalProcessGroup(pid_, true)) process_.kill();
  process_.waitForFinished(1000);
}

bool ToolProcess::running() const { return process_.state() != QProcess::NotRunning; }

}  // namespace kx
