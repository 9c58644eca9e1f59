#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "run/RunProgress.h"

class QWidget;
struct KorvexState;
namespace kx {
class DesktopSignals;
class RunEngine;
}  // namespace kx

// What a tab's run tells the desktop: its progress on the dock or task bar entry while it
// works, and at its end a notice with the tab's name and counts when the window is not the
// active one. Once the window closes it tells nothing more. It follows the tab's run engine.
class DesktopRunReport {
 public:
  DesktopRunReport(const KorvexState& state, kx::DesktopSignals& desktop, QWidget& tab, const kx::RunEngine& engine);

 private:
  // A run begins: its first state goes at once.
  void begin();
  // The run ended: the entry is cleared, and the notice sent unless the window is active.
  void end();

  // Offers the run's state to the throttle; a held state goes when the timer fires.
  void send();
  QString tabCaption() const;

  const KorvexState& st_;
  kx::DesktopSignals& desktop_;
  QWidget& tab_;
  const kx::RunEngine& engine_;
  kx::ProgressThrottle throttle_;
  QElapsedTimer clock_;
  QTimer held_;
};
