/*
 * Keeps the work list and drives one run over it, using signals and a single-shot timer instead of
 * waiting. start stores the plan and calls next, which moves position_ forward past rows that are
 * not waiting or get no job, then starts one job. The job's finished signal reaches onJobFinished,
 * which records the row and the counts and arms step_, so next runs after the pause. A run ends in
 * endRun, at the list's end or when a job ends it, or in abort. Both move plan_ out first, so
 * running() is already false when the plan hears of it.
 */
#include "util/RunEngine.h"

namespace kx {

QString rowStateText(RowState state) {
  switch (state) {
    case RowState::Waiting:
      return QStringLiteral("Waiting...");
    case RowState::Running:
      return QStringLiteral("Running...");
    case RowState::Finished:
      return QStringLiteral("Finished");
    case RowState::Skip:
      return QStringLiteral("Skip");
  }
  // Reached only for a value outside the four states: an empty text.
  return {};
}

RunEngine::RunEngine(std::chrono::milliseconds pauseAfterFile, QObject* parent)
    : QObject(parent), pause_(pauseAfterFile) {
  // Single shot: each pause leads to exactly one call of next.
  step_.setSingleShot(true);
  // Precise: from two seconds on a default timer may end the pause a twentieth early or late.
  step_.setTimerType(Qt::PreciseTimer);
  connect(&step_, &QTimer::timeout, this, &RunEngine::next);
}

RunEngine::~RunEngine() {
  // The views that follow the engine may be gone already.
  blockSignals(true);
  abort();
}

quint64 RunEngine::add(const QString& path) {
  // Ids start at 1 and are never reused, even after clear, so id 0 never names an item.
  items_.append({++lastId_, path, RowState::Waiting, {}});
  return lastId_;
}

void RunEngine::removeAt(int index) {
  if (index < 0 || index >= count()) return;
  items_.removeAt(index);
  // The run goes on with the file it would have come to next.
  if (running() && index < position_) --position_;
}

void RunEngine::clear() { items_.clear(); }

int RunEngine::indexOf(quint64 id) const {
  for (int i = 0; i < count(); ++i)
    if (items_[i].id == id) return i;
  return -1;
}

RunItem* RunEngine::item(quint64 id) {
  const int i = indexOf(id);
  // The pointer is valid only until the list changes.
  return i < 0 ? nullptr : &items_[i];
}

QStringList RunEngine::paths() const {
  QStringList out;
  out.reserve(items_.size());
  for (const RunItem& i : items_) out << i.path;
  return out;
}

int RunEngine::waiting() const {
  int n = 0;
  for (const RunItem& i : items_) n += i.state == RowState::Waiting;
  return n;
}

bool RunEngine::start(std::unique_ptr<RunPlan> plan) {
  if (running() || !plan) return false;
  plan_ = std::move(plan);
  position_ = 0;
  // Counts reset only here, so they can still be read after the run ends.
  finished_ = failed_ = 0;
  Q_EMIT runStarted();
  next();
  return true;
}

void RunEngine::next() {
  while (plan_) {
    if (position_ >= count()) {
      endRun(false);
      return;
    }
    const int position = position_;
    // reached handlers may change the list, so its size is checked again before the row is used.
    Q_EMIT reached(position);
    if (position >= count()) continue;
    RunItem& it = items_[position];
    if (it.state != RowState::Waiting) {
      ++position_;
      continue;
    }
    std::unique_ptr<RunJob> job = plan_->jobFor(it, position, count());
    if (!job) {
      it.state = RowState::Skip;
      ++position_;
      continue;
    }
    it.state = RowState::Running;
    it.reason.clear();
    const quint64 id = it.id;
    jobItem_ = id;
    job_ = std::move(job);
    // The id is captured instead of the index because rows may move during the job.
    connect(job_.get(), &RunJob::progress, this, [this, id](double f) { Q_EMIT fileProgress(id, f); });
    connect(job_.get(), &RunJob::output, this, [this, id](const QString& text) { Q_EMIT fileOutput(id, text); });
    connect(job_.get(), &RunJob::finished, this, &RunEngine::onJobFinished);
    Q_EMIT fileStarted(id, job_->startLine);
    // A fileStarted handler may have aborted the run, which clears job_.
    if (job_) job_->start();
    return;
  }
}

void RunEngine::onJobFinished(const JobEnd& end) {
  if (!job_) return;
  // The job may be in the middle of its own signal: it goes once control is back here.
  RunJob* done = job_.release();
  done->disconnect(this);
  done->deleteLater();
  // The row may have left the list; the counts and fileEnded still happen.
  if (RunItem* it = item(jobItem_)) {
    it->state = end.ok ? RowState::Finished : RowState::Skip;
    it->reason = end.reason;
  }
  ++(end.ok ? finished_ : failed_);
  Q_EMIT fileEnded(jobItem_, end);
  ++position_;
  // A fileEnded handler may have aborted the run.
  if (!plan_) return;
  if (end.endsRun) {
    endRun(true);
    return;
  }
  // The pause follows only files that were worked on; skipped rows go straight on.
  step_.start(pause_);
}

void RunEngine::endRun(bool early) {
  step_.stop();
  // Moving the plan out first makes running() false, so runEnds and runEnded handlers may start a
  // new run.
  std::unique_ptr<RunPlan> plan = std::move(plan_);
  plan->runEnds(early);
  Q_EMIT runEnded(early);
}

void RunEngine::abort() {
  step_.stop();
  std::unique_ptr<RunPlan> plan = std::move(plan_);
  if (job_) {
    // Disconnecting first keeps the job's finished signal from reaching onJobFinished during its
    // abort.
    job_->disconnect(this);
    const JobEnd end = job_->abort();
    job_.reset();
    if (RunItem* it = item(jobItem_)) {
      it->state = RowState::Skip;
      it->reason = end.reason;
    }
    ++failed_;
    Q_EMIT fileEnded(jobItem_, end);
  }
  // With no run going, abort only stops the timer and emits nothing.
  if (plan) {
    plan->abort();
    Q_EMIT runEnded(true);
  }
}

}  // namespace kx
