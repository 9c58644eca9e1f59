#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "config/ListState.h"
#include "platform/FolderLock.h"
#include "platform/SafeFile.h"

namespace kx {

// What the start found in the state folder.
struct StateOpening {
  bool ok = false;  // a slot is held; false with error when none could be taken
  QString error;
  // The slot's lists from last time, with the leftovers that could not go yet.
  ListState state;
  // The slot's file could not be read: the reason, and the name it was set aside under.
  QString unreadableReason;
  QString setAsidePath;
  // What dead copies of Korvex left and was removed now.
  QStringList removed;
  // Lines for the log: a file set aside, a state that could not be saved.
  QStringList logLines;
  // The lists offered come from a state folder that can no longer be written (this one).
  QString movedFrom;
};

// One copy of Korvex's place in the state folder. Each running copy holds a slot of its own
// (a folder "copy-N" locked as long as the process lives, see FolderLock), so copies started
// with a file argument never write over each other's lists, and a slot nobody holds is known
// to belong to a copy that ended: its recorded leftovers can go. The state file in the slot is
// replaced by writeFileSafely only, so a full disk or a kill leaves the previous state whole.
class StateSlot {
 public:
  // The state folder (stateFolder()), with or without a final "/".
  explicit StateSlot(QString stateFolder);
  ~StateSlot();
  StateSlot(const StateSlot&) = delete;
  StateSlot& operator=(const StateSlot&) = delete;

  // Takes the first slot that no running copy holds, removes what dead copies recorded as
  // leftovers (never a path that a running copy recorded, never a working folder another copy
  // has locked), and reads the slot's file. An unreadable file is set aside. `workFolders`:
  // the paths where this copy's PDF runs make their working folder; a working folder recorded
  // anywhere else is left where it is.
  StateOpening open(const QStringList& workFolders = {});
  bool held() const { return lock_.locked(); }
  // The state file of the held slot.
  QString filePath() const { return slotFolder_ + fileName(); }
  // Replaces the state file; the old one stays whole when this fails.
  WriteResult save(const ListState& state);
  // Lets the slot go; a copy that ends normally leaves nothing recorded behind.
  void release();

  static QString fileName() { return QStringLiteral("KorvexLists.json"); }
  static constexpr int kSlots = 32;

 private:
  QString folder_;
  QString slotFolder_;
  FolderLock lock_;
};

// Removes the recorded leftovers that still exist, except the paths in `live` and working
// folders that another process holds locked; gives back those that could not go (still there,
// or held), and names the removed ones in `removed`. A record removes only what a run could
// have made, so a state file written by hand or by another program deletes nothing else:
// - a partial file must carry ".korvex-part" in its name, never a file under a final name;
// - a partial page folder must carry it too and hold nothing but page images;
// - a working folder must be one of `workFolders` (cleaned absolute paths) and hold only the
//   PDF's copy and page images, in the layout a run makes.
// What is left for those reasons gets a line in `logLines` and its record is dropped.
QList<Leftover> removeLeftovers(const QList<Leftover>& leftovers, const QSet<QString>& live,
                                const QStringList& workFolders, QStringList* removed, QStringList* logLines);

// The lists of a state folder that can no longer be written, read without taking a slot: those of
// the first slot whose lists hold files not converted, with a fingerprint of that file (empty
// when there are none).
ListState listsLeftIn(const QString& stateFolder, QByteArray* fingerprint);

// Renames an unreadable state file to NAME.unreadable (or NAME.unreadable-2, ...); the new
// path, or empty when it could not be renamed (then the file is removed, so the start is clean).
QString setStateFileAside(const QString& path);

}  // namespace kx
