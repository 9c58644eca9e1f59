#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "config/ListState.h"
#include "util/platform/FolderLock.h"
#include "util/platform/SafeFile.h"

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
  // has locked), and reads the slot's file. An unreadable file is set aside.
  StateOpening open();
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
// or held), and names the removed ones in `removed`. A partial file or folder must carry
// ".korvex-part" in its name: a record never removes a file under a final name.
QList<Leftover> removeLeftovers(const QList<Leftover>& leftovers, const QSet<QString>& live, QStringList* removed);

// Renames an unreadable state file to NAME.unreadable (or NAME.unreadable-2, ...); the new
// path, or empty when it could not be renamed (then the file is removed, so the start is clean).
QString setStateFileAside(const QString& path);

}  // namespace kx
