#pragma once

// The platform of the helper programs that run a real main window in a process of their own.
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/Platform.h"
#include "platform/QuietDesktopSignals.h"
#include "platform/QuietDiskService.h"

class ChildPlatform : public kx::Platform {
 public:
  ChildPlatform(QString programDir, QString driveRoot)
      : programDir_(std::move(programDir)), driveRoot_(std::move(driveRoot)) {}
  QString programFile() const override { return programDir_ + QStringLiteral("korvex"); }
  QString programDir() const override { return programDir_; }
  QString driveRoot() const override { return driveRoot_; }
  // Never the real home: the per-user folder inside the test's temporary folder.
  QString userConfigDir() const override { return programDir_ + QStringLiteral("user-config/"); }
  QString languageName() const override { return QStringLiteral("ENU"); }
  bool findProcess(const QString&) const override { return false; }
  // Beside the program, inside the test's temporary folder.
  QString showRequestSocket() const override { return programDir_ + QStringLiteral("korvex.show"); }
  // Closing ends the process as the program does; what was printed still reaches the test.
  void exitNow(int code) override {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  // Nothing on the desktop of the user who runs the tests.
  kx::DesktopSignals& desktopSignals() const override { return quiet_; }
  // No drive of the machine: the test names the stick.
  kx::DiskService& diskService() const override { return quietDisks_; }

 private:
  mutable kx::QuietDesktopSignals quiet_;
  mutable kx::QuietDiskService quietDisks_;
  QString programDir_;
  QString driveRoot_;
};
