#include "run/RunEngine.h"

#include <algorithm>

namespace kx {

RunEngine::RunEngine(std::chrono::milliseconds pauseAfterFile, QObject* parent)
    : QObject(parent), pause_(pauseAfterFile) {}

RunEngine::~RunEngine() {
  // The views that follow the engine may be gone already.
  blockSignals(true);
  abort();
}

quint64 RunEngine::add(const QString& path) {
  const quint64 id = list_.add(path);
  // A slot that found nothing more to do takes the new file; the others come to it anyway.
  if (running() && !wakeQueued_) {
    wakeQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      wakeQueued_ = false;
      wakeIdleSlots();
    });
  }
  return id;
}

void RunEngine::removeAt(int index) {
  if (index < 0 || index >= count()) return;
  list_.removeAt(index);
  // The run goes on with the file it would have come to next.
  if (running() && index < position_) --position_;
}

void RunEngine::setDetails(quint64 id, const QStringList& details, double units, double unitLoad) {
  list_.update(id, [&](RunItem& i) {
    i.details = details;
    if (units >= 0) i.units = units;
    i.unitLoad = unitLoad;
  });
}

void RunEngine::setWaitingReason(quint64 id, const QString& reason) {
  const int i = list_.indexOf(id);
  if (i < 0 || list_.at(i).state != RowState::Waiting) return;
  list_.update(id, [&](RunItem& item) { item.reason = reason; });
}

void RunEngine::removeFinished() {
  for (int i = count() - 1; i >= 0; --i)
    if (at(i).state == RowState::Finished) removeAt(i);
}

bool RunEngine::canRetry(int index) const {
  return !running() && index >= 0 && index < count() && at(index).state == RowState::Skip;
}

bool RunEngine::retry(int index) {
  if (!canRetry(index)) return false;
  return list_.update(at(index).id, [](RunItem& i) {
    i.state = RowState::Waiting;
    i.reason.clear();
    i.fractionDone = 0;
  });
}

bool RunEngine::canMove(int index, int step) const {
  const int to = index + step;
  if ((step != -1 && step != 1) || index < 0 || index >= count() || to < 0 || to >= count()) return false;
  if (at(index).state != RowState::Waiting) return false;
  // A run moves on from its place in the list: rows it has not come to may change places
  // among themselves, the rows it has passed or works on stay.
  return !running() || (qMin(index, to) >= position_ && at(to).state == RowState::Waiting);
}

bool RunEngine::move(int index, int step) {
  if (!canMove(index, step)) return false;
  list_.move(index, index + step);
  return true;
}

bool RunEngine::canMoveRows(const QList<int>& rows, int step) const {
  // A neighbour that moves too is passed by the same rule, so the places as they are now decide.
  return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [&](int row) { return canMove(row, step); });
}

bool RunEngine::moveRows(const QList<int>& rows, int step) {
  if (!canMoveRows(rows, step)) return false;
  // The leading row first, so each moves into the place its neighbour left.
  if (step < 0)
    for (const int row : rows) list_.move(row, row + step);
  else
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) list_.move(*row, *row + step);
  return true;
}

bool RunEngine::canMoveTo(int index, int to) const {
  if (index == to || to < 0 || to >= count() || !canMove(index, to > index ? 1 : -1)) return false;
  if (!running()) return true;
  // As single steps would: only among waiting rows the run has not come to.
  if (qMin(index, to) < position_) return false;
  for (int row = qMin(index, to); row <= qMax(index, to); ++row)
    if (at(row).state != RowState::Waiting) return false;
  return true;
}

bool RunEngine::moveTo(int index, int to) {
  if (!canMoveTo(index, to)) return false;
  list_.move(index, to);
  return true;
}

void RunEngine::setFilesAtOnce(int files) {
  // A run keeps the slots it started with.
  if (!running()) filesAtOnce_ = qMax(1, files);
}

QList<quint64> RunEngine::runningIds() const {
  QList<quint64> ids;
  for (const auto& slot : slots_)
    if (slot->job) ids << slot->item;
  return ids;
}

RunShare RunEngine::share() const {
  QList<double> parts;
  for (const quint64 id : runningIds()) {
    const int i = indexOf(id);
    parts << (i < 0 ? 0.0 : list_.at(i).fractionDone);
  }
  return runShare(finished_ + failed_, parts, waiting());
}

RunClock RunEngine::clock() const {
  RunClock clock;
  clock.filesAtOnce = filesAtOnce_;
  // Side by side a slot takes its next file at once (onJobFinished).
  clock.pauseSeconds = filesAtOnce_ > 1 ? 0 : pause_.count() / 1000.0;
  clock.sharedSlots = plan_ && plan_->sharesProcessors();
  for (const auto& slot : slots_) {
    if (!slot->job) continue;
    const int i = indexOf(slot->item);
    // A file that waits for what its work needs has done nothing yet, and costs all its work.
    if (i >= 0 && list_.at(i).holding) {
      clock.running.push_back({list_.at(i).units, 0, 0, 0, list_.at(i).unitLoad});
      continue;
    }
    RunningWork work = slot->job->work();
    // The run's rate counts the tools' starts too, as it does for the files that ended.
    work.seconds = std::max(work.seconds, slot->working.elapsed() / 1000.0);
    if (i >= 0) work.unitLoad = list_.at(i).unitLoad;
    if (work.size < 0 && i >= 0 && list_.at(i).units >= 0) {
      const RunItem& item = list_.at(i);
      work.seconds = slot->working.elapsed() / 1000.0;
      work.size = item.units;
      work.done = item.fractionDone * item.units;
    }
    clock.running.push_back(work);
  }
  double known = 0;
  int sized = 0;
  for (int i = 0; i < count(); ++i) {
    const RunItem& item = list_.at(i);
    if (item.state == RowState::Waiting) {
      clock.waiting.push_back(item.units);
      clock.waitingLoad.push_back(item.unitLoad);
    }
    if (item.units >= 0) {
      known += item.units;
      ++sized;
    }
  }
  if (sized > 0) clock.averageSize = known / sized;
  clock.ended = ended_;
  for (const auto& slot : slots_)
    if (slot->pause.isActive()) clock.pausing.push_back(std::max(0, slot->pause.remainingTime()) / 1000.0);
  if (running() && runTimer_.isValid()) clock.elapsed = runTimer_.elapsed() / 1000.0;
  return clock;
}

std::optional<double> RunEngine::timeLeft() {
  if (!running()) return std::nullopt;
  return estimator_.update(clock(), runTimer_.elapsed() / 1000.0);
}

bool RunEngine::start(std::unique_ptr<RunPlan> plan) {
  if (running() || !plan) return false;
  plan_ = std::move(plan);
  position_ = 0;
  finished_ = failed_ = 0;
  ending_ = stopping_ = stopped_ = false;
  ended_.clear();
  estimator_.reset();
  runTimer_.start();
  // Slots are only ever added: one may be in the middle of its own timer's signal.
  while (int(slots_.size()) < filesAtOnce_) {
    auto slot = std::make_unique<Slot>();
    slot->pause.setSingleShot(true);
    // Precise: from two seconds on a default timer may end the pause a twentieth early or late.
    slot->pause.setTimerType(Qt::PreciseTimer);
    Slot* s = slot.get();
    connect(&slot->pause, &QTimer::timeout, this, [this, s] { fill(*s); });
    slots_.push_back(std::move(slot));
  }
  Q_EMIT runStarted();
  for (int i = 0; i < filesAtOnce_ && plan_; ++i) fill(*slots_[size_t(i)]);
  return true;
}

void RunEngine::fill(Slot& slot) {
  while (plan_ && !ending_ && !stopping_ && position_ < count()) {
    const int position = position_;
    Q_EMIT reached(position);
    if (position >= count()) continue;
    const RunItem& it = list_.at(position);
    if (it.state == RowState::Waiting && !runningIds().isEmpty() && plan_->mustWait(it)) return;
    ++position_;
    if (it.state != RowState::Waiting) continue;
    const quint64 id = it.id;
    std::unique_ptr<RunJob> job = plan_->jobFor(it, position, count());
    if (!job) {
      list_.update(id, [](RunItem& i) { i.state = RowState::Skip; });
      continue;
    }
    list_.update(id, [](RunItem& i) {
      i.state = RowState::Running;
      i.reason.clear();
      i.fractionDone = 0;
      i.holding = false;
    });
    slot.item = id;
    slot.job = std::move(job);
    RunJob* j = slot.job.get();
    connect(j, &RunJob::progress, this, [this, id](double f) {
      list_.setFractionDone(id, f);
      Q_EMIT fileProgress(id, f);
    });
    connect(j, &RunJob::output, this, [this, id](const QString& text) { Q_EMIT fileOutput(id, text); });
    connect(j, &RunJob::sized, this,
            [this, id](double units) { list_.update(id, [units](RunItem& i) { i.units = units; }); });
    connect(j, &RunJob::holding, this, [this, id, &slot](bool waits) {
      list_.update(id, [waits](RunItem& i) { i.holding = waits; });
      // The time it waited was not its work: the run's rate counts from when it works.
      if (!waits) slot.working.restart();
    });
    connect(j, &RunJob::finished, this, [this, &slot](const JobEnd& end) { onJobFinished(slot, end); });
    slot.working.start();
    Q_EMIT fileStarted(id, j->startLine);
    if (slot.job.get() == j) j->start();
    return;
  }
  endWhenIdle();
}

void RunEngine::wakeIdleSlots() {
  for (int i = 0; i < filesAtOnce_ && plan_ && !ending_ && !stopping_; ++i) {
    Slot& slot = *slots_[size_t(i)];
    if (!slot.job && !slot.pause.isActive()) fill(slot);
  }
}

void RunEngine::onJobFinished(Slot& slot, const JobEnd& end) {
  if (!slot.job) return;
  recordEnd(slot, end);
  // The job may be in the middle of its own signal: it goes once control is back here.
  RunJob* done = slot.job.release();
  const QString output = done->madeOutput;
  done->disconnect(this);
  done->deleteLater();
  const quint64 id = std::exchange(slot.item, 0);
  list_.update(id, [&end, &output](RunItem& i) {
    i.state = end.ok ? RowState::Finished : RowState::Skip;
    i.reason = end.reason;
    i.output = output;
    i.holding = false;
  });
  ++(end.ok ? finished_ : failed_);
  Q_EMIT fileEnded(id, end);
  if (!plan_) return;
  if (end.endsRun) ending_ = true;
  if (ending_ || stopping_) {
    endWhenIdle();
    return;
  }
  // One file at a time keeps its pause after every file; side by side a slot takes the next
  // file as soon as control is back in the event loop, so no idle time adds up.
  slot.pause.start(filesAtOnce_ > 1 ? std::chrono::milliseconds(0) : pause_);
  // A slot that waited for this file's output may go on now.
  wakeIdleSlots();
}

void RunEngine::recordEnd(const Slot& slot, const JobEnd& end) {
  // What the file got done and how long it took, for the run's rate; the pause after it is not
  // work.
  RunningWork work = slot.job->work();
  const int i = indexOf(slot.item);
  if (work.size < 0 && i >= 0) {
    const RunItem& item = list_.at(i);
    work.size = item.units;
    work.done = item.units >= 0 ? item.fractionDone * item.units : 0;
  }
  if (end.ok && work.size >= 0) work.done = work.size;
  ended_.push_back(
      {std::max(0.0, work.done), slot.working.elapsed() / 1000.0, work.rate, i >= 0 ? list_.at(i).unitLoad : 0});
}

void RunEngine::endWhenIdle() {
  if (!plan_) return;
  for (const auto& slot : slots_)
    if (slot->job || slot->pause.isActive()) return;
  endRun(ending_ || stopping_);
}

void RunEngine::endRun(bool early) {
  for (const auto& slot : slots_) slot->pause.stop();
  ending_ = stopping_ = false;
  std::unique_ptr<RunPlan> plan = std::move(plan_);
  plan->runEnds(early);
  Q_EMIT runEnded(early);
}

void RunEngine::cutRunningJobs(const std::function<void(quint64, const JobEnd&)>& each) {
  for (const auto& slot : slots_) {
    slot->pause.stop();
    if (!slot->job) continue;
    std::unique_ptr<RunJob> job = std::move(slot->job);
    job->disconnect(this);
    const JobEnd end = job->abort();
    const QString output = job->madeOutput;
    letGo(std::move(job));
    const quint64 id = std::exchange(slot->item, 0);
    if (end.ok) list_.update(id, [&output](RunItem& i) { i.output = output; });
    each(id, end);
  }
}

void RunEngine::letGo(std::unique_ptr<RunJob> job) {
  if (!job->leaving()) return;
  // Its tools end and its files are cleaned up without the window waiting for them.
  RunJob* j = job.release();
  connect(j, &RunJob::gone, j, &QObject::deleteLater);
  leaving_.erase(std::remove_if(leaving_.begin(), leaving_.end(), [](const QPointer<RunJob>& p) { return !p; }),
                 leaving_.end());
  leaving_.emplace_back(j);
}

void RunEngine::finishLeavingJobs() {
  for (const QPointer<RunJob>& j : std::exchange(leaving_, {}))
    if (j) {
      j->finishAbort();
      delete j.data();
    }
}

void RunEngine::stop() {
  if (!plan_) return;
  std::unique_ptr<RunPlan> plan = std::move(plan_);
  stopped_ = true;
  stopping_ = ending_ = false;
  cutRunningJobs([this](quint64 id, const JobEnd& end) {
    // A file whose work was complete when the stop came keeps it.
    if (end.ok) {
      list_.update(id, [](RunItem& i) {
        i.state = RowState::Finished;
        i.reason.clear();
      });
      ++finished_;
      Q_EMIT fileEnded(id, end);
      return;
    }
    list_.update(id, [](RunItem& i) {
      i.state = RowState::Waiting;
      i.reason.clear();
    });
    Q_EMIT fileStopped(id);
  });
  plan->abort();
  Q_EMIT runEnded(true);
}

void RunEngine::stopAfterRunningFiles() {
  if (!plan_ || stopping_) return;
  stopping_ = stopped_ = true;
  for (const auto& slot : slots_) slot->pause.stop();
  endWhenIdle();
}

void RunEngine::abort() {
  std::unique_ptr<RunPlan> plan = std::move(plan_);
  stopping_ = ending_ = false;
  cutRunningJobs([this](quint64 id, const JobEnd& end) {
    list_.update(id, [&end](RunItem& i) {
      i.state = end.ok ? RowState::Finished : RowState::Skip;
      i.reason = end.reason;
    });
    ++(end.ok ? finished_ : failed_);
    Q_EMIT fileEnded(id, end);
  });
  // The program closes: nothing that was ending may outlive it.
  finishLeavingJobs();
  if (plan) {
    plan->abort();
    Q_EMIT runEnded(true);
  }
}

}  // namespace kx
