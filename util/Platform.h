#pragma once

#include <QString>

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
  // The Windows three-letter name of the user's language (JPN, CHS, ENU, ...).
  virtual QString languageName() const;
  // The per-user settings folder ($XDG_CONFIG_HOME/korvex/ or ~/.config/korvex/), with a final "/".
  virtual QString userConfigDir() const;
  // True when at least two processes of this user run the executable `name`.
  virtual bool findProcess(const QString& name) const;
  virtual bool isWin64() const;
  // Ends the process at once without unwinding.
  virtual void exitNow(int code);
};

// The folder of a path with a final "/".
QString folderOf(const QString& path);

}  // namespace kx
