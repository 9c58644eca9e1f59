#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace kx {

// What became of one PDF's page files.
struct PageMoveResult {
  QString folder;  // the output folder, named for good once every page is in it; else empty
  int total = 0;   // page files found in the page folder
  int moved = 0;   // page files that reached the output folder
  QString error;   // the first failure: the path and the system's reason; empty when none
  // The room left on the output's disk when a write failed for want of it, before the pages
  // already moved were taken back; -1 when not read.
  qint64 freeBytes = -1;
  bool ok() const { return error.isEmpty() && moved == total && !folder.isEmpty(); }
};

// Decides between a stop and a move that is about to complete, whichever comes first: a move
// that was stopped takes its pages back; once the move is done a stop comes too late.
class MoveGate {
 public:
  // From the mover, once the folder has its final name: false when a stop came first.
  bool complete() { return exchangeFrom(kMoving, kDone); }
  // From the stop: false when the move completed first.
  bool stop() { return exchangeFrom(kMoving, kStopped); }
  bool stopped() const { return state_.load() == kStopped; }

 private:
  enum { kMoving, kStopped, kDone };
  bool exchangeFrom(int from, int to) { return state_.compare_exchange_strong(from, to); }
  std::atomic<int> state_{kMoving};
};

// Moves the page files of sSouPath into a new output folder for sTagPath (see
// freeOutputFolder) under three-digit page numbers. withPdfName is asked for every file, so
// a change of the naming choice during a run counts from the next file on; progress(k, n)
// follows each file. The pages go into the folder under its partial name first, and the folder
// takes its own name only when every page is in it: a run that is killed on the way leaves a
// folder that shows it is incomplete. On a failure the moves stop, the pages moved so far and
// the partial folder are removed again (the PDF is still there to render), and the rest stay
// where they were. A move that `gate` stopped ends the same way, with an empty error.
PageMoveResult MoveTheFile(const QString& sSouPath, const QString& sTagPath, const QString& sFileName,
                           const std::function<bool()>& withPdfName, const std::function<void(int, int)>& progress,
                           MoveGate* gate = nullptr);

}  // namespace kx
