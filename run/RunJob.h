#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <utility>
#include "run/TimeLeft.h"

namespace kx {

// How one file of a run ended.
struct JobEnd {
  bool ok = false;
  // Why it failed, in words for the user; empty when it did not.
  QString reason;
  // The line the run's log keeps for the file, for the kinds that keep a log.
  QString logLine;
  // Nothing more can be done in this run (the PDF working copy is held by another program):
  // the run ends after this file.
  bool endsRun = false;
};

// The work on one file: a step machine driven by its tools' signals and by timers. It never
// waits in place, so any number of jobs of different runs go on side by side.
class RunJob : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Begins the work; finished() follows exactly once, also when the work ends at once.
  virtual void start() = 0;
  // Ends the job's tools and removes what the job made so far, without waiting for them: the
  // job is let go once gone() has come (leaving() is true until then). Nothing else is reported
  // afterwards. The end the file is given instead: ok when the file's work was complete.
  virtual JobEnd abort() = 0;
  // The work done so far, for the run's time left. A job that knows no more than its size and
  // progress leaves it unknown (size -1): the engine then counts its progress over its time.
  virtual RunningWork work() const { return {}; }
  // What a finished file made, for the user to open: the output file or folder; set before
  // finished(), empty when unknown.
  QString madeOutput;
  // After abort(): waits for what is still ending (the program closes); gone() follows.
  virtual void finishAbort() {}
  bool leaving() const { return leaving_; }
  // The log line while the file is worked on; empty for kinds without one.
  QString startLine;

 Q_SIGNALS:
  void progress(double fraction);  // 0 to 1
  void output(const QString& text);
  // The file's amount of work is known: seconds of media, pages of a PDF. A file that goes
  // back to waiting keeps it, so the time left can count it.
  void sized(double units);
  // The job waits for what its work needs before that work begins (a PDF for a free renderer),
  // or no longer: until then its file is still waiting, as far as the user is told.
  void holding(bool waits);
  void finished(const kx::JobEnd& end);
  // What abort() set going has ended and is cleaned up.
  void gone();

 protected:
  static QString closedReason() { return QStringLiteral("Korvex was closed during the conversion"); }
  // The job's tools or its work beside the window still end after abort().
  void setLeaving(bool leaving) { leaving_ = leaving; }
  // What abort() set going is over: the job may be let go.
  void goneNow() {
    if (std::exchange(leaving_, false)) Q_EMIT gone();
  }
  // Reports the end from the event loop: for a job that ends before its work really began.
  void finishSoon(const JobEnd& end) {
    QTimer::singleShot(0, this, [this, end] { Q_EMIT finished(end); });
  }

 private:
  bool leaving_ = false;
};

}  // namespace kx
