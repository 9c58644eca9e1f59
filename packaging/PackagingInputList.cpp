/*
 * Maps input-list lines back to their real paths and picks which lines stay after a run.
 */
#include "packaging/PackagingInputList.h"

#include "run/RunEngine.h"
#include "util/FileNames.h"

namespace kx {

QString PackagingInputList::lineFor(const QString& path) {
  const QString shown = visibleName(path);
  // Only paths whose shown form differs are remembered; paths() returns every other line
  // unchanged.
  if (shown != path) shownPaths_.insert(shown, path);
  return shown;
}

QStringList PackagingInputList::paths(const QStringList& lines) const {
  QStringList paths = lines;
  if (!paths.isEmpty() && paths.last().isEmpty()) paths.removeLast();
  for (QString& line : paths) line = shownPaths_.value(line, line);
  return paths;
}

QStringList PackagingInputList::linesLeftAfterRun(const QStringList& lines, const RunEngine& engine) {
  QStringList left;
  if (!engine.stopped()) return left;
  // Rows are matched to lines by index, so lines beyond the engine's count are dropped, and only
  // Waiting rows stay.
  for (int i = 0; i < lines.size() && i < engine.count(); ++i)
    if (engine.at(i).state == RowState::Waiting && !lines.at(i).isEmpty()) left << lines.at(i);
  return left;
}

}  // namespace kx
