#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kx {

// What the files of one run write, shared by their jobs: the folders the run made, with the
// files that use each, and the files being written now. Files side by side thus never take
// back a folder another file still writes into, nor remove a file another job writes.
class RunOutputs {
 public:
  // One more file writes into `folder`: the folders on its path that the run made, or makes
  // now because they are missing, outermost first. Each counts the file until it leaves them.
  QStringList useFolder(const QString& folder);
  // The file no longer uses the folders useFolder gave it. When `removeEmpty` (it failed, was
  // stopped or cut off), each of them that no other file uses and that is empty goes,
  // innermost first; one that stays keeps those around it.
  void leaveFolders(const QStringList& folders, bool removeEmpty);
  // The folder where the output's path leaves what the run made: the deepest one that was
  // there before. A full disk or a refused permission is that folder's.
  static QString folderBefore(const QString& folder, const QStringList& made);

  // `writer` begins to write `path`; false when another writer of the run writes the same
  // file (under any of its names). `beforeOthersTakeBack` is called whenever another writer is
  // about to take back what it wrote (see takingBack), while this one still writes.
  bool startWriting(const QString& path, const void* writer, std::function<void()> beforeOthersTakeBack = {});
  void stopWriting(const void* writer);
  // `writer` is about to remove what it wrote: the others hear of it first. A full disk's room
  // left is read by each writer as its write fails, and a file beside it that fails first and
  // takes back its output would otherwise make that room look larger than it was.
  void takingBack(const void* writer) const;
  // True when a writer other than `writer` writes the file `path` leads to.
  bool writtenByOther(const QString& path, const void* writer) const;

 private:
  struct Made {
    QString path;
    int users = 0;
  };
  struct Writing {
    QString path;
    const void* writer = nullptr;
    std::function<void()> beforeOthersTakeBack;
  };
  QList<Made> made_;
  QList<Writing> writing_;
};

}  // namespace kx
