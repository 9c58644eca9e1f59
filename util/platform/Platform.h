#pragma once

#include <QString>
#include <QStringList>

#include "util/platform/linux/RemovableDrives.h"

namespace kx {

// Everything Korvex learns from its surroundings. The defaults are the real Linux answers;
// tests replace single answers (the program folder, the language, the process exit).
class Platform {
 public:
  virtual ~Platform() = default;

  // The running executable, resolved.
  virtual QString programFile() const;
  // The folder of the program file, with a final "/".
  virtual QString programDir() const;
  // strCurrentPath: the mount point that holds the program's folder, with a final "/";
  // the home folder when that is "/" itself or not writable.
  virtual QString driveRoot() const;
  // The user's home folder, against which typed output folders are resolved.
  virtual QString homeDir() const;
  // The Windows three-letter name of the user's language (JPN, CHS, ENU, ...).
  virtual QString languageName() const;
  // The per-user settings folder ($XDG_CONFIG_HOME/korvex/ or ~/.config/korvex/), with a final "/".
  virtual QString userConfigDir() const;
  // True when at least two processes of this user run the executable `name`.
  virtual bool findProcess(const QString& name) const;
  virtual bool isWin64() const;
  // Where the removable-drive scan looks: the mount table, sysfs and KORVEX_MEDIUM_ROOTS.
  virtual MediumScanRoots mediumScanRoots() const;
  // The roots of the mounted removable drives, sorted, each with a final "/".
  QStringList removableDrives() const;
  // True when the folder is a mount point of the mount table.
  bool isMountPoint(const QString& folder) const;
  // Ends the process at once without unwinding.
  virtual void exitNow(int code);
};

// The folder of a path with a final "/".
QString folderOf(const QString& path);

}  // namespace kx
