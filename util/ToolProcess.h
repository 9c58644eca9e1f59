#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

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
  // Ends the tool now with its children; finished is not reported afterwards.
  void end();
  bool running() const;
  void setErrorFile(const QString& path) { errorFile_ = path; }
  QString startError() const { return startError_; }

 Q_SIGNALS:
  void output(const QByteArray& bytes);
  // Its exit code; kSignalledExitCode when a signal ended it, -1 when it never started.
  void finished(int exitCode);

 private:
  void onFinished(int code, QProcess::ExitStatus status);
  QProcess process_;
  qint64 pid_ = 0;
  bool tied_ = false;
  bool ended_ = false;
  QString startError_;
  QString errorFile_;
};

}  // namespace kx
