#pragma once

#include <optional>

#include "run/TimeLeft.h"

namespace kx {

// The time left as the window shows it during one run, fed with where the run stands now and
// then. Between two looks the shown time counts down by the time passed and moves only part of
// the way to the new estimate (more the longer the gap), so the tools' swinging figures never
// make it jump; when the run's work itself changed (files joined or left, a size became known,
// a file failed part of the way) it takes the new estimate at once. Without an estimate (the
// pause after the last file, when the pauses are not known) it counts down, never stands still.
class TimeLeftEstimator {
 public:
  // How fast the shown time follows the estimate: it closes 1 - e^(-t / this) of the gap in t
  // seconds.
  static constexpr double kFollowSeconds = 3.0;
  // A change of the run's work by more than this share counts as new work.
  static constexpr double kWorkChange = 0.02;

  // A new run: nothing is shown until its first estimate.
  void reset();
  // The run as it stands at `now` (seconds on any steady clock); the time to show, none before
  // the first estimate.
  std::optional<double> update(const RunClock& clock, double now);
  std::optional<double> shown() const { return shown_; }

 private:
  std::optional<double> shown_;
  double at_ = 0;
  double work_ = -1;
  int files_ = -1;
};

}  // namespace kx
