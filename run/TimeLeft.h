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

// A file of the run that ended, finished or failed.
struct EndedWork {
  double done = 0;     // the work it got done (all of it when it finished)
  double seconds = 0;  // how long it was worked on, the pause after it not counted
};

// Where a run stands, for the estimate of its time left.
struct RunClock {
  std::vector<RunningWork> running;
  std::vector<double> waiting;  // the size of each file still to come; -1 unknown
  double averageSize = -1;      // of the run's files whose size is known; -1 none yet
  int filesAtOnce = 1;
  double pauseSeconds = 0;       // after every file, in its slot
  std::vector<EndedWork> ended;  // the files of this run that ended
  std::vector<double> pausing;   // the seconds left of each slot's pause going on now
  double elapsed = 0;            // seconds since the run started
};

// The rate of the whole run is known once it has worked this long: the work done over the time
// worked, of the files that ended and of those running.
inline constexpr double kFirstRateSeconds = 1.0;

// The seconds the run still takes, at the rate of the whole run so far (the work its ended and
// running files got done over the time they were worked on, the tools' starts included): each
// running file's rest, then the files still to come handed in list order to the slot that is
// free first (a slot free once its file and its pause are over), with a pause after every file.
// A file of unknown size counts as the average size. None before the run has worked
// kFirstRateSeconds (run time or work time) and got some work done, or while a size is unknown
// and there is no average; in the pause after the last file, the longest pause left.
std::optional<double> runTimeLeft(const RunClock& clock);

// The time as the window shows it: m:ss, h:mm:ss from an hour; whole seconds, rounded up.
QString timeLeftText(double seconds);
// The time with the language file's words around it: "%1" stands for the time; without it the
// words follow the time ("1:05 left"); blank words are "left".
QString timeLeftLabel(double seconds, const QString& words);

}  // namespace kx
