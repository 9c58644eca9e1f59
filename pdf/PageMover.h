#pragma once

#include <QString>
#include <functional>

namespace kx {

// What became of one PDF's page files.
struct PageMoveResult {
  QString folder;  // the output folder actually used (wanted, or wanted_1, _2, ...)
  int total = 0;   // page files found in the page folder
  int moved = 0;   // page files that reached the output folder
  QString error;   // the first failure: the path and the system's reason; empty when none
  bool ok() const { return error.isEmpty() && moved == total; }
};

// Moves the page files of sSouPath into a new output folder for sTagPath (see
// freeOutputFolder) under three-digit page numbers. withPdfName is asked for every file, so
// a change of the naming choice during a run counts from the next file on; progress(k, n)
// follows each file. A failed file stays where it was and the others still move.
PageMoveResult MoveTheFile(const QString& sSouPath, const QString& sTagPath, const QString& sFileName,
                           const std::function<bool()>& withPdfName, const std::function<void(int, int)>& progress);

}  // namespace kx
