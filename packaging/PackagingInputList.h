#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kx {

class RunEngine;

// The packaging input list as lines of text, one path a line. A path whose line breaks or other
// control characters a line cannot hold is shown with symbols, and the real path is kept here
// for the run.
class PackagingInputList {
 public:
  // The line that shows the path.
  QString lineFor(const QString& path);
  // The lines as paths; a final line break adds no empty line.
  QStringList paths(const QStringList& lines) const;
  // The list was emptied: no shown line stands for a real path any more.
  void forgetShownPaths() { shownPaths_.clear(); }

  // The lines a run leaves in the list: none when it went to its end; after a stop, for another
  // run, those of its items it did not come to, blank lines left out (lines past its items were
  // not part of it and go).
  static QStringList linesLeftAfterRun(const QStringList& lines, const RunEngine& engine);

 private:
  // The line as shown, and the real path.
  QHash<QString, QString> shownPaths_;
};

}  // namespace kx
