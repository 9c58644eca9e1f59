/*
 * Plain arithmetic for a run's progress: the share of files done, the pages done and in all, and a
 * PDF's page fraction. It also holds a throttle that decides whether a desktop update goes now,
 * later or not at all.
 */
#include "run/RunProgress.h"

namespace kx {

RunShare runShare(int done, const QList<double>& running, int waiting) {
  done = qMax(0, done);
  waiting = qMax(0, waiting);
  const int total = done + int(running.size()) + waiting;
  if (total == 0) return {0, 0};
  double part = 0;
  // Each running part is clamped to 0..1. For example, 2 done, running {0.5, 1.4} and 1 waiting
  // gives (2 + 0.5 + 1) / 5 = 0.7.
  for (const double fraction : running) part += qBound(0.0, fraction, 1.0);
  return {(done + part) / total, waiting};
}

RunUnits runUnits(const RunClock& clock) {
  auto sizeOf = [&clock](double size) { return size >= 0 ? size : qMax(0.0, clock.averageSize); };
  double done = 0;
  double all = 0;
  for (const EndedWork& e : clock.ended) done += qMax(0.0, e.done);
  all = done;
  for (const RunningWork& w : clock.running) {
    const double size = sizeOf(w.size);
    const double part = qBound(0.0, w.done, size);
    done += part;
    all += size;
  }
  for (const double size : clock.waiting) all += sizeOf(size);
  return {qRound(done), qRound(all)};
}

double pageFraction(int pagesDone, int pageCount) {
  if (pageCount <= 0) return 0;
  return qBound(0.0, double(pagesDone) / pageCount, 1.0);
}

ProgressThrottle::Decision ProgressThrottle::offer(qint64 nowMs, const RunShare& s) {
  // Checked before the time, so a repeat is dropped even when the interval has passed.
  if (sent_ && s.share == last_.share && s.waiting == last_.waiting) return Decision::Drop;
  if (sent_ && nowMs < dueMs()) return Decision::Hold;
  sent_ = true;
  lastMs_ = nowMs;
  last_ = s;
  return Decision::Send;
}

}  // namespace kx
