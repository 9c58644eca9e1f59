#pragma once

#include "platform/DesktopSignals.h"

namespace kx {

// For systems without a desktop service Korvex knows, and for tests that must show nothing on
// the desktop of the user who runs them: the window alone shows a run.
// It declares no signals of its own, so it needs no meta-object and can be included anywhere.
class QuietDesktopSignals : public DesktopSignals {
 public:
  using DesktopSignals::DesktopSignals;
  void showProgress(double, int) override {}
  void clearProgress() override {}
  void notify(const QString&, const QString&) override {}
  void programEnding() override {}
};

}  // namespace kx
