/*
 * Smooths runTimeLeft's estimate for display. Each update sums the run's whole work and counts its
 * files to spot new work. It then counts the shown time down by the time passed and moves it
 * toward the estimate, or takes the estimate outright.
 */
#include "run/TimeLeftEstimator.h"

#include <algorithm>
#include <cmath>

namespace kx {

void TimeLeftEstimator::reset() { *this = TimeLeftEstimator(); }

std::optional<double> TimeLeftEstimator::update(const RunClock& clock, double now) {
  const std::optional<double> estimate = runTimeLeft(clock);
  // The run's whole work: what its ended files got done and the sizes of the others.
  auto sizeOf = [&clock](double size) { return size >= 0 ? size : std::max(0.0, clock.averageSize); };
  double work = 0;
  for (const EndedWork& e : clock.ended) work += std::max(0.0, e.done);
  for (const RunningWork& w : clock.running) work += sizeOf(w.size);
  for (const double size : clock.waiting) work += sizeOf(size);
  const int files = int(clock.ended.size() + clock.running.size() + clock.waiting.size());
  // The first update (files_ still -1) is never new work. Later, work going from 100 to 103
  // changes by 3, which is more than 0.02 * 103 = 2.06, so the estimate is taken at once.
  const bool newWork = files_ >= 0 && (files != files_ || std::abs(work - work_) > kWorkChange * std::max(work, work_));
  work_ = work;
  files_ = files;

  if (!shown_) {
    if (estimate) {
      shown_ = std::max(0.0, *estimate);
      at_ = now;
    }
    return shown_;
  }
  const double passed = std::max(0.0, now - at_);
  at_ = now;
  const double countdown = std::max(0.0, *shown_ - passed);
  if (!estimate) {
    shown_ = countdown;
  } else if (newWork) {
    shown_ = std::max(0.0, *estimate);
  } else {
    const double follow = 1 - std::exp(-passed / kFollowSeconds);
    shown_ = std::max(0.0, countdown + follow * (*estimate - countdown));
  }
  return shown_;
}

}  // namespace kx
