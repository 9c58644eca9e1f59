#pragma once

#include <QList>

#include "run/TimeLeft.h"

namespace kx {

// Where a run stands, as the dock or task bar entry shows it.
struct RunShare {
  double share = 0;  // the part of the run done, 0 to 1
  int waiting = 0;   // files still to come, the running one not counted
};

// done: the files of the run that ended, finished or failed; running: the part (0 to 1) done of
// each file being worked on; waiting: the files still to come. The share is the files done plus
// the running files' parts, over all the files of the run.
RunShare runShare(int done, const QList<double>& running, int waiting);

// The units of work (pages of PDFs) a run got done and all it has, as its clock tells them: the
// work its ended files got done, then each running and waiting file's size (one of unknown size
// counts as the average, none while there is no average).
struct RunUnits {
  int done = 0;
  int all = 0;
};
RunUnits runUnits(const RunClock& clock);

// The part of a PDF's pages rendered so far.
double pageFraction(int pagesDone, int pageCount);

// Keeps the desktop's progress to a few updates a second. An update goes at once when the last
// one sent is at least the interval old; a sooner one is held until then (the caller sends the
// newest held one at dueMs()), so the desktop always ends up showing the latest state. An update
// that shows exactly what was sent last is dropped, and with it whatever was held.
class ProgressThrottle {
 public:
  enum class Decision { Send, Hold, Drop };
  explicit ProgressThrottle(qint64 intervalMs = 250) : interval_(intervalMs) {}
  // The decision for an update at `nowMs`; an update to send counts as the last one sent.
  Decision offer(qint64 nowMs, const RunShare& s);
  // When a held update may go.
  qint64 dueMs() const { return lastMs_ + interval_; }
  // A new run: its first update goes at once.
  void reset() { sent_ = false; }

 private:
  qint64 interval_;
  bool sent_ = false;
  qint64 lastMs_ = 0;
  RunShare last_;
};

}  // namespace kx
