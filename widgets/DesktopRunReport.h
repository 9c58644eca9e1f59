#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include "util/RunProgress.h"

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

  int finished() const { return finished_; }
  int failed() const { return failed_; }

 private:
  // A run begins: the counts start at zero.
  void begin();
  // A file is taken up; `waiting` files come after it.
  void fileStarts(quint64 id, int waiting);
  // A running file is `fraction` (0 to 1) done; `waiting` files come after it.
  void update(quint64 id, double fraction, int waiting);
  // A running file ended, or went back to waiting (counted as neither).
  void fileEnded(quint64 id, bool finished);
  void fileStopped(quint64 id, int waiting);
  // The run ended: the entry is cleared, and the notice sent unless the window is active.
  void end();

  // Offers the state to the throttle; a held state goes when the timer fires.
  void send();
  QString tabCaption() const;

  const KorvexState& st_;
  kx::DesktopSignals& desktop_;
  QWidget& tab_;
  const kx::RunEngine& engine_;
  kx::ProgressThrottle throttle_;
  QElapsedTimer clock_;
  QTimer held_;
  int finished_ = 0;
  int failed_ = 0;
  int waiting_ = 0;
  QHash<quint64, double> running_;  // the part done of each running file
};
