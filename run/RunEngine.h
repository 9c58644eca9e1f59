#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "run/RunJob.h"
#include "run/RunProgress.h"
#include "run/TimeLeft.h"
#include "run/TimeLeftEstimator.h"
#include "run/WorkList.h"

namespace kx {

// What a run of one kind needs beyond its list: a job for each file when the run comes to it
// (read then, so the settings of that moment count), and the run's own end.
class RunPlan {
 public:
  virtual ~RunPlan() = default;
  // The job for a waiting item at `position` of `count` items; none to pass the item over
  // quietly.
  virtual std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) = 0;
  // The waiting item may not start beside the files being worked on now (it would write or read
  // what one of them writes); the run comes back to it when one of them has ended.
  virtual bool mustWait(const RunItem& item) {
    Q_UNUSED(item);
    return false;
  }
  // The run is over: after its last file, or after a file that ended it early.
  virtual void runEnds(bool endedEarly) { Q_UNUSED(endedEarly); }
  // The window closes during the run.
  virtual void abort() {}
  // Its files side by side share the processors, so one running alone goes faster (RunClock).
  virtual bool sharesProcessors() const { return false; }
};

// A work list and its run: the files are taken in list order, each by a job of the run's
// plan, up to `filesAtOnce` of them side by side, each in a slot of its own. One at a time, the
// run pauses after every file it worked on; side by side, a slot takes its next file at once. The list's size is read
// again before every file, so files that join during a run are worked on by the same run. The engine never waits in
// place: each step follows a job's signal or a slot's pause.
class RunEngine : public QObject {
  Q_OBJECT
 public:
  explicit RunEngine(std::chrono::milliseconds pauseAfterFile, QObject* parent = nullptr);
  ~RunEngine() override;

  // The list, which views show as it is.
  WorkList& list() { return list_; }
  const WorkList& list() const { return list_; }
  quint64 add(const QString& path);
  // A row of last time's list as it comes back; added while no run works.
  quint64 addRestored(const QString& path, int number, RowState state, const QString& reason) {
    return list_.addRestored(path, number, state, reason);
  }
  void removeAt(int index);
  void clear() { list_.clear(); }
  int count() const { return list_.count(); }
  const RunItem& at(int index) const { return list_.at(index); }
  // -1 when the item has left the list.
  int indexOf(quint64 id) const { return list_.indexOf(id); }
  QStringList paths() const { return list_.paths(); }
  // Items in the state "Waiting...".
  int waiting() const { return list_.waiting(); }
  // What is known of a file before its run (the details columns), and its amount of work
  // when that is known already (-1 leaves it as it is).
  void setDetails(quint64 id, const QStringList& details, double units = -1, double unitLoad = 0);
  // Why a waiting file will likely fail, known before its run (a file that cannot be read): the
  // row shows it and stays waiting, so the run still decides. Nothing changes once it has begun.
  void setWaitingReason(quint64 id, const QString& reason);
  // Row actions. Rows keep their numbers. During a run only what cannot disturb it is done:
  // finished rows may go, a failed row waits again only while no run works, and only rows the
  // run has not come to yet change places.
  void removeFinished();
  bool canRetry(int index) const;
  bool retry(int index);
  // Swaps a waiting row with its neighbour above (-1) or below (+1).
  bool canMove(int index, int step) const;
  bool move(int index, int step);
  // Several rows (top to bottom) each swap with their neighbour, together or not at all.
  bool canMoveRows(const QList<int>& rows, int step) const;
  bool moveRows(const QList<int>& rows, int step);
  // A waiting row takes the place `to`, as a drag puts it; the rows between shift by one, so
  // each of them must be one a single step could pass.
  bool canMoveTo(int index, int to) const;
  bool moveTo(int index, int to);

  // How many files the next run works on side by side (at least 1); a run keeps its own.
  void setFilesAtOnce(int files);
  int filesAtOnce() const { return filesAtOnce_; }
  std::chrono::milliseconds pauseAfterFile() const { return pause_; }

  // Starts a run over the list; false when one runs already.
  bool start(std::unique_ptr<RunPlan> plan);
  bool running() const { return plan_ != nullptr; }
  // The files being worked on now.
  QList<quint64> runningIds() const;
  // Where the run stands: the files it ended and the parts done of those it works on, over all
  // its files, the waiting ones included.
  RunShare share() const;
  // Where the run stands in units of work, for its time left: each running job's work as it
  // reports it, and the sizes of the files still to come.
  RunClock clock() const;
  // The time left to show now: the run's clock smoothed, counting down between looks; none
  // before the run's first rate.
  std::optional<double> timeLeft();
  // The user stops the run: the running jobs' tools are ended and what they made goes, without
  // waiting for them; their rows are waiting again (a file whose work was complete when the stop
  // came is finished), and the run ends as stopped.
  void stop();
  // The user stops the run, but the files being worked on finish first (a tool that must not
  // be cut off); no further file is started, and the run then ends as stopped.
  void stopAfterRunningFiles();
  // The current (or last) run was stopped by the user; stopping() while its files finish.
  bool stopped() const { return stopped_; }
  bool stopping() const { return stopping_; }
  // The window closes: the running jobs' tools end at once and what they made goes; their
  // files end as failed, the run ends early, and no further file is started.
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
  // A stop cut a file's work off; its row is "Waiting..." again.
  void fileStopped(quint64 id);
  // endedEarly: a file ended the run, or the run was stopped or aborted.
  void runEnded(bool endedEarly);

 private:
  struct Slot {
    std::unique_ptr<RunJob> job;
    quint64 item = 0;
    QTimer pause;
    QElapsedTimer working;  // since its file began
  };
  // The slot takes the next waiting file, or goes idle.
  void fill(Slot& slot);
  // Idle slots take the files that joined the list.
  void wakeIdleSlots();
  void onJobFinished(Slot& slot, const JobEnd& end);
  // Keeps what the slot's file got done as it ends, for the run's rate.
  void recordEnd(const Slot& slot, const JobEnd& end);
  // Ends the run once no slot works or pauses.
  void endWhenIdle();
  void endRun(bool early);
  // Every running job ends now; `each` is told of each item.
  void cutRunningJobs(const std::function<void(quint64, const JobEnd&)>& each);
  // A cut-off job whose tools still end is kept until it is gone.
  void letGo(std::unique_ptr<RunJob> job);
  // Waits for the jobs that are still ending (the program closes).
  void finishLeavingJobs();

  WorkList list_;
  std::chrono::milliseconds pause_;
  std::vector<EndedWork> ended_;  // the files of the current (or last) run that ended
  QElapsedTimer runTimer_;
  TimeLeftEstimator estimator_;
  int filesAtOnce_ = 1;
  std::unique_ptr<RunPlan> plan_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<QPointer<RunJob>> leaving_;
  int position_ = 0;
  int finished_ = 0;
  int failed_ = 0;
  bool ending_ = false;    // a file ended the run: no further file is started
  bool stopping_ = false;  // the user stopped the run; the running files finish
  bool stopped_ = false;
  bool wakeQueued_ = false;
};

}  // namespace kx
