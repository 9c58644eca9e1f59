#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "platform/Platform.h"
#include "platform/QuietDesktopSignals.h"
#include "platform/QuietDiskService.h"
#include "util/ToolProcess.h"

namespace kxt {

// A temporary program folder: prog/ with its ConvertConfig and a drive root drive/.
class ProgramFolder {
 public:
  // withShippedConfig: copy the repository's ConvertConfig; otherwise an empty one.
  explicit ProgramFolder(bool withShippedConfig = true);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  QString root() const { return dir_.path() + QStringLiteral("/"); }
  QString programDir() const { return root() + QStringLiteral("prog/"); }
  QString configDir() const { return programDir() + QStringLiteral("ConvertConfig/"); }
  QString driveRoot() const { return root() + QStringLiteral("drive/"); }
  // A path under the temporary folder, its parent folders created.
  QString path(const QString& relative) const;
  void writeConfig(const QString& name, const QByteArray& bytes) const;
  void removeConfig(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

class TestPlatform : public kx::Platform {
 public:
  explicit TestPlatform(const ProgramFolder& folder, QString language = QStringLiteral("ENU"));
  QString programFile() const override { return programDir_ + QStringLiteral("korvex"); }
  QString programDir() const override { return programDir_; }
  // The build's help module (in a build with the window), or the file a test names.
  QString helpModuleFile() const override { return helpModule; }
  QString driveRoot() const override { return driveRoot_; }
  // Another drive root than the test folder's own (with a final "/").
  void setDriveRoot(const QString& root) { driveRoot_ = root; }
  QString homeDir() const override { return home; }
  QString languageName() const override { return language; }
  // Never the real home: a per-user folder inside the temporary folder, missing at first.
  QString userConfigDir() const override { return userConfigDir_; }
  bool findProcess(const QString&) const override { return otherCopyRunning; }
  // Inside the temporary folder; two windows of one test share it by copying the name.
  QString showRequestSocket() const override { return showSocket; }
  // The fake mount table and sysfs of the test folder; no real drive is ever seen.
  kx::MediumScanRoots mediumScanRoots() const override { return scanRoots; }
  void exitNow(int code) override {
    exited = true;
    exitCode = code;
  }
  // The test's own desktop signals when it hands some in; else none, so no test ever shows
  // anything on the desktop of the user who runs it.
  kx::DesktopSignals& desktopSignals() const override { return desktop ? *desktop : quiet_; }
  // The test's own disk service when it hands one in; else none, so the fake mount table and
  // sysfs tell the drives and no drive of the machine is ever seen or ejected.
  kx::DiskService& diskService() const override { return disks ? *disks : quietDisks_; }

  // Registers a folder (created) as a mounted disk in the fake mount table and sysfs:
  // removable on a USB bus, or a fixed disk. Returns the folder with a final "/".
  QString addDrive(const QString& mountPoint, bool removable = true);

  QString language;
  QString home;  // root()/home, created
  bool otherCopyRunning = false;
  QString showSocket;  // root()/korvex.show
  QString helpModule;
  kx::MediumScanRoots scanRoots;
  bool exited = false;
  int exitCode = -1;
  kx::DesktopSignals* desktop = nullptr;  // set before the window is made
  kx::DiskService* disks = nullptr;       // set before the window is made

 private:
  mutable kx::QuietDesktopSignals quiet_;
  mutable kx::QuietDiskService quietDisks_;
  QString programDir_;
  QString driveRoot_;
  QString root_;
  int drives_ = 0;
  QString userConfigDir_;
};

// The medium tool (korvex-medium) run with these arguments; its exit code, output in *out.
int runMediumTool(const QStringList& args, QString* out = nullptr);

// Writes a medium's information file on the stick with korvex-medium (a test failure when it
// fails): identity 1A2B-3C4D-S&0042, key "k3y", standard folder "Content", and `extra`.
void writeTestMedium(const QString& stick, const QString& table, const QStringList& extra = {});
// A fake packaging or eject tool: a shell script that writes each call's argv ($0 first,
// NUL-separated) to recordDir/call-N and exits with line N+1 of recordDir/exit-codes (1 when
// there is none).
void writeRecordingTool(const QString& path, const QString& recordDir);
// The recorded calls in order.
QList<QStringList> recordedCalls(const QString& recordDir);

// Writes a media file with FFmpeg's generated sources; false when FFmpeg failed.
bool makeClip(const QString& path, double seconds, bool video = true, bool audio = true);
// Writes a PDF of that many pages, 200 x 100 points unless told, each with its page number.
bool makePdf(const QString& path, int pages, double widthPt = 200, double heightPt = 100);
QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Writes a file whose path is given as bytes (names that are not valid text); false on failure.
bool writeRawFile(const QByteArray& path, const QByteArray& bytes);
// A tool run as Korvex's runs start it (kx::ToolProcess), waited for: its exit code (-1 when
// it did not start) and what it reported.
struct ToolResult {
  int exitCode = -1;
  QByteArray output;
  QString startError;
};
ToolResult runTool(const QString& program, const QStringList& arguments,
                   kx::ToolProcess::Capture capture = kx::ToolProcess::Capture::AllOutput);
// A folder shown at a second path (mount --bind), in a mount namespace of this test process
// alone, so nothing outlives the process; taken back when the object goes. Needs root.
class BindMount {
 public:
  BindMount() = default;
  ~BindMount();
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  // Makes `to` when missing; false with the reason when the system refuses. `readOnly`: no
  // one may write through the second path, root included.
  bool mount(const QString& from, const QString& to, QString* why, bool readOnly = false);

 private:
  QByteArray to_;
};
// Runs the event loop until pred is true or the time is up; true when it came true.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs);
// Does act and waits up to waitMs for done, again until it holds or the attempts are used up:
// a click that comes while a program is still busy starting may be lost. True when it held.
bool repeatUntil(const std::function<void()>& act, const std::function<bool()>& done, int waitMs, int attempts);

}  // namespace kxt
