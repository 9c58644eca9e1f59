#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kx {

// A file being worked on, in the run's units of work (seconds of media, pages of a PDF).
struct RunningWork {
  double size = -1;    // the file's work; -1 while unknown
  double done = 0;     // the work done so far
  double rate = 0;     // work per second, as the tool reports it; 0 while unknown
  double seconds = 0;  // how long the file has been worked on
};

// Where a run stands, for the estimate of its time left.
struct RunClock {
  std::vector<RunningWork> running;
  std::vector<double> waiting;  // the size of each file still to come; -1 unknown
  double averageSize = -1;      // of the run's files whose size is known; -1 none yet
  int filesAtOnce = 1;
  double pauseSeconds = 0;  // after every file, in its slot
};

// A rate is trusted once its file has been worked on this long: the tools' first figures swing.
inline constexpr double kSettleSeconds = 2.0;

// The seconds the run still takes: each running file's rest at its own rate, then the files
// still to come handed in list order to the slot that is free first, at the running files'
// average rate (a file of unknown size counted as the average size so far), with a pause after
// every file. None while no running file has a settled rate, or while a size is unknown and
// there is no average to count it by.
std::optional<double> timeLeft(const RunClock& clock);

// The time as the window shows it: m:ss, h:mm:ss from an hour; whole seconds, rounded up.
QString timeLeftText(double seconds);
// The time with the language file's words around it: "%1" stands for the time; without it the
// words follow the time ("1:05 left"); blank words are "left".
QString timeLeftLabel(double seconds, const QString& words);

}  // namespace kx
