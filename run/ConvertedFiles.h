#pragma once

#include <QHash>
#include <QString>

#include "platform/SafeFile.h"
#include "run/FolderWatch.h"

namespace kx {

// What watched folders converted, kept across restarts in the state folder: each source by its
// path and stamp, so that it is never taken again unless it changes, and each file Korvex made,
// so that an output written into a watched folder is never taken as a source. Several watches
// may share the file: every save reads it again and adds to what it holds.
class ConvertedFiles {
 public:
  // The file in the state folder (stateFolder(), with or without a final "/").
  static QString pathIn(const QString& stateFolder);

  explicit ConvertedFiles(QString filePath);
  // Reads the file; a missing one is an empty memory. The reason when it cannot be read.
  QString load();
  // The source was converted with this stamp, or Korvex made this file as it is now.
  bool taken(const QString& path, const FileStamp& stamp) const;
  // A finished file: its source with the stamp it was taken with, and its output (a file; a
  // PDF's page folder is never a source) as it is now.
  WriteResult remember(const QString& source, const FileStamp& stamp, const QString& output);
  QString filePath() const { return path_; }

 private:
  QString path_;
  QHash<QString, FileStamp> sources_;
  QHash<QString, FileStamp> made_;
};

}  // namespace kx
