#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

#include "util/RunJob.h"

namespace kx {

// The states of a work-list row; rowStateText gives the list's texts.
enum class RowState { Waiting, Running, Finished, Skip };
QString rowStateText(RowState state);

// One file of a work list. Its id is its own for the life of the list, so a run finds it again
// whatever happened to the list meanwhile.
struct RunItem {
  quint64 id = 0;
  QString path;
  RowState state = RowState::Waiting;
  QString reason;  // why it was skipped
};

// What a run of one kind needs beyond its list: a job for each file when the run comes to it
// (read then, so the settings of that moment count), and the run's own end.
class RunPlan {
 public:
  virtual ~RunPlan() = default;
  // The job for a waiting item at `position` of `count` items; none to pass the item over
  // quietly.
  virtual std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) = 0;
  // The run is over: after its last file, or after a file that ended it early.
  virtual void runEnds(bool endedEarly) { Q_UNUSED(endedEarly); }
  // The window closes during the run.
  virtual void abort() {}
};

// A work list and its run: the files are taken in list order, one at a time, each by a job of
// the run's plan, with a pause after every file that was worked on. The list's size is read
// again before every file, so files that join during a run are worked on by the same run. The
// engine never waits in place: each step follows a job's signal or the pause's timer.
class RunEngine : public QObject {
  Q_OBJECT
 public:
  explicit RunEngine(std::chrono::milliseconds pauseAfterFile, QObject* parent = nullptr);
  ~RunEngine() override;

  // The list.
  quint64 add(const QString& path);
  void removeAt(int index);
  void clear();
  int count() const { return int(items_.size()); }
  const RunItem& at(int index) const { return items_.at(index); }
  // -1 when the item has left the list.
  int indexOf(quint64 id) const;
  QStringList paths() const;
  // Items in the state "Waiting...".
  int waiting() const;

  // Starts a run over the list; false when one runs already.
  bool start(std::unique_ptr<RunPlan> plan);
  bool running() const { return plan_ != nullptr; }
  // The window closes: the running job's tools end at once and what it made goes; its file
  // ends as failed, the run ends early, and no further file is started.
  void abort();
  // The files of the current (or last) run that finished and that failed.
  int finishedCount() const { return finished_; }
  int failedCount() const { return failed_; }

 Q_SIGNALS:
  void runStarted();
  // The run comes to the row at index, also to one it passes over.
  void reached(int index);
  // A file's work begins; its row turned "Running...".
  void fileStarted(quint64 id, const QString& startLine);
  void fileProgress(quint64 id, double fraction);
  void fileOutput(quint64 id, const QString& text);
  // A file's work ended; its row turned "Finished" or "Skip" when it is still in the list.
  void fileEnded(quint64 id, const kx::JobEnd& end);
  void runEnded(bool endedEarly);

 private:
  void next();
  void onJobFinished(const JobEnd& end);
  void endRun(bool early);
  RunItem* item(quint64 id);

  QList<RunItem> items_;
  quint64 lastId_ = 0;
  std::chrono::milliseconds pause_;
  std::unique_ptr<RunPlan> plan_;
  std::unique_ptr<RunJob> job_;
  quint64 jobItem_ = 0;
  int position_ = 0;
  int finished_ = 0;
  int failed_ = 0;
  QTimer step_;
};

}  // namespace kx
