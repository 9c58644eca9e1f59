#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "util/ProcessRunner.h"

namespace kx {

// One outside tool run without a shell and without waiting: standard input from the null
// device, the environment a started tool gets, its own process group. It reports its output
// as it arrives and its end as a signal, so the window never waits inside a run. A tool tied to
// Korvex dies with Korvex.
class ToolProcess : public QObject {
  Q_OBJECT
 public:
  enum class Capture {
    None,         // output and error output to the null device
    ErrorOutput,  // error output reported, output to the null device
    AllOutput,    // both reported as one stream, as a console shows them
    ErrorToFile,  // error output into the file set with setErrorFile, output to the null device:
                  // a tool that outlives Korvex never writes into a closed pipe
  };

  explicit ToolProcess(QObject* parent = nullptr);
  // A tool still running is ended with its children.
  ~ToolProcess() override;

  // Starts the tool. When it cannot be started, finished(-1) follows from the event loop and
  // startError() says why.
  void start(const QString& program, const QStringList& arguments, Capture capture = Capture::None,
             ToolLife life = ToolLife::EndsWithKorvex);
  // Ends the tool now with its children and waits for it (the program closes); finished is not
  // reported afterwards.
  void end();
  // Ends the tool with its children without waiting: SIGTERM now, SIGKILL after the grace time
  // if it is still there. gone() follows once it has ended (from the event loop when it had
  // ended already); finished is not reported afterwards.
  void terminate(int graceMs = 2000);
  // After terminate(): kills what is left and waits for it (the program closes).
  void waitGone();
  bool running() const;
  // The tool's process id, which also names its process group; 0 before it started.
  qint64 processId() const { return pid_; }
  void setErrorFile(const QString& path) { errorFile_ = path; }
  QString startError() const { return startError_; }

 Q_SIGNALS:
  void output(const QByteArray& bytes);
  // Its exit code; kSignalledExitCode when a signal ended it, -1 when it never started.
  void finished(int exitCode);
  // A tool that terminate() ended has gone.
  void gone();

 private:
  void onFinished(int code, QProcess::ExitStatus status);
  void onGone();
  QProcess process_;
  QTimer grace_;
  qint64 pid_ = 0;
  bool tied_ = false;
  bool ended_ = false;
  QString startError_;
  QString errorFile_;
};

}  // namespace kx
