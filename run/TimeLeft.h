#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kx {

// A file being worked on, in the run's units of work (seconds of media, pages of a PDF).
struct RunningWork {
  double size = -1;    // the file's work; -1 while unknown
  double done = 0;     // the work done so far
  double rate = 0;     // work per second of the tool's own work (its start not counted), as the
                       // tool reports it; 0 where it reports none
  double seconds = 0;  // how long the file has been worked on
  // How heavy one unit of the file is, known before its run: the megapixels of each picture a
  // video is converted to; 0 where the units weigh alike (sound, pages).
  double unitLoad = 0;
};

// A file of the run that ended, finished or failed.
struct EndedWork {
  double done = 0;     // the work it got done (all of it when it finished)
  double seconds = 0;  // how long it was worked on, the pause after it not counted
  double rate = 0;     // the tool's last rate, as in RunningWork
  double unitLoad = 0;
};

// Where a run stands, for the estimate of its time left.
struct RunClock {
  std::vector<RunningWork> running;
  std::vector<double> waiting;  // the size of each file still to come; -1 unknown
  double averageSize = -1;      // of the run's files whose size is known; -1 none yet
  int filesAtOnce = 1;
  double pauseSeconds = 0;          // after every file, in its slot
  std::vector<EndedWork> ended;     // the files of this run that ended
  std::vector<double> pausing;      // the seconds left of each slot's pause going on now
  double elapsed = 0;               // seconds since the run started
  std::vector<double> waitingLoad;  // the unit load of each file still to come; none: 0
  // The files side by side share the processors: a file running alone gets them all (the PDF
  // run's renderers); else each slot goes at its own pace.
  bool sharedSlots = false;
};

// The rate of the whole run is known once it has worked this long: the work done over the time
// worked, of the files that ended and of those running.
inline constexpr double kFirstRateSeconds = 1.0;

// What a file of the run costs, learnt from the files worked on so far: a fixed part for every
// file (the tool's start and end), and a part for each unit of work, heavier the heavier the
// file's units: seconds per unit = perUnit + perLoad * unitLoad.
struct FileCost {
  double perFile = 0;
  double perUnit = 0;
  double perLoad = 0;
  double unitSeconds(double unitLoad) const { return perUnit + perLoad * unitLoad; }
  double seconds(double size, double unitLoad) const { return perFile + size * unitSeconds(unitLoad); }
};
// Without units that weigh differently the unit part is the plain rate; with them, until files of
// different loads have been seen, a unit is taken to cost in proportion to its load plus this.
inline constexpr double kLoadOfAnyUnit = 0.1;
// The cost as the files so far show it; none before any work was done.
std::optional<FileCost> learnFileCost(const RunClock& clock);

// The seconds the run still takes: each running file's rest, then the files still to come, each
// at its own cost (learnFileCost), handed in list order to the slot that is free first (a slot
// free once its file and its pause are over), with a pause after every file; where the slots
// share the processors, the work of them all over the slots. A file of unknown size counts as the
// average size. None before the run has worked kFirstRateSeconds (run time or work time) and got
// some work done, or while a size is unknown and there is no average; in the pause after the last
// file, the longest pause left.
std::optional<double> runTimeLeft(const RunClock& clock);

// The time as the window shows it: m:ss, h:mm:ss from an hour; whole seconds, rounded up.
QString timeLeftText(double seconds);
// The time with the language file's words around it: "%1" stands for the time; without it the
// words follow the time ("1:05 left"); blank words are "left".
QString timeLeftLabel(double seconds, const QString& words);

}  // namespace kx
