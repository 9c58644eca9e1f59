#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace kx {

class DesktopFiles;
class DesktopSignals;
class DiskService;

// Where the scan for removable drives looks. The Linux flavour reads the kernel's mount table
// and sysfs (tests point both at a temporary folder to make a fake removable drive); the
// portable flavour knows neither and asks QStorageInfo.
struct MediumScanRoots {
  QString mountInfoPath;
  QString sysfsRoot;
  // Folders taken as removable drives whatever the disk says (KORVEX_MEDIUM_ROOTS).
  QStringList extraRoots;
};

// Everything Korvex learns from its surroundings. The defaults are the answers of the system
// Korvex was built for (platform/linux or platform/portable); tests replace single
// answers (the program folder, the language, the process exit).
class Platform {
 public:
  Platform();
  virtual ~Platform();

  // The running executable, resolved.
  virtual QString programFile() const;
  // The folder of the program file, with a final "/".
  virtual QString programDir() const;
  // The help tab's browser module: libkorvex-help.so in the program's folder, or in its lib/
  // folder (the portable folder keeps its libraries there).
  virtual QString helpModuleFile() const;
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
  // The local socket on which the running copy takes requests to show its window: one per
  // user and program name, in $XDG_RUNTIME_DIR, else in the temporary folder with the user id.
  virtual QString showRequestSocket() const;
  virtual bool isWin64() const;
  // Where the removable-drive scan looks: the mount table, sysfs and KORVEX_MEDIUM_ROOTS.
  virtual MediumScanRoots mediumScanRoots() const;
  // The roots of the mounted removable drives, sorted, each with a final "/": those the disk
  // service lists when it answers, else those of the scan; the extra roots in both cases.
  QStringList removableDrives() const;
  // True when the folder is a mount point of the mount table.
  bool isMountPoint(const QString& folder) const;
  // Ends the process at once without unwinding.
  virtual void exitNow(int code);
  // The dock progress and notices of runs, made at the first use.
  virtual DesktopSignals& desktopSignals() const;
  // The desktop's disk service (finding, watching and ejecting removable drives), made at the
  // first use.
  virtual DiskService& diskService() const;
  // Opening a file Korvex made and showing it in its folder, made at the first use.
  virtual DesktopFiles& desktopFiles() const;

 private:
  mutable std::unique_ptr<DesktopSignals> desktopSignals_;
  mutable std::unique_ptr<DiskService> diskService_;
  mutable std::unique_ptr<DesktopFiles> desktopFiles_;
};

// The folder of a path with a final "/".
QString folderOf(const QString& path);

// The file of the running program, resolved: /proc/self/exe. A program of the portable folder
// runs through the folder's own loader, which /proc/self/exe then names; its starter passes the
// program's file as argv[0] (dist/portable/start.c), and that is taken instead.
QString runningExecutable();

// The per-user settings folder, with a final "/": $XDG_CONFIG_HOME/korvex/ when that variable
// holds an absolute path, else ~/.config/korvex/.
QString userConfigDirFrom(const QString& xdgConfigHome, const QString& home);

// The folders of KORVEX_MEDIUM_ROOTS: absolute paths separated by ":", empty pieces skipped.
QStringList mediumRootsFromVariable(const QString& value);

// The mount points of removable drives plus the extra roots, each once, sorted by path,
// each with a final "/".
QStringList removableDriveRoots(const MediumScanRoots& roots);
// Mount points plus the extra roots that are folders, each once, sorted by path, each with a
// final "/".
QStringList driveRootsWith(QStringList mountPoints, const QStringList& extraRoots);
// True when the folder (a final "/" or not) is a mount point.
bool isMountPointOf(const MediumScanRoots& roots, const QString& folder);

// True when the operating system is a 64-bit one (whatever this program was built as).
bool systemIs64Bit();
// True when the program runs with the rights of the system's administrator.
bool runningAsRoot();

}  // namespace kx
