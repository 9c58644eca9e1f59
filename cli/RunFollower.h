#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "cli/CliReport.h"

class TGlobalInfo;
namespace kx {
class RunEngine;
class TerminationSignals;
}  // namespace kx

namespace kx::cli {

// Follows one run of a session to its end and tells a report of it. An end signal (Ctrl+C,
// SIGTERM) stops the run as the window's Stop button does, and the session's abort() then waits
// for the ended tools, so that nothing they wrote stays, whatever signals follow.
class RunFollower : public QObject {
  Q_OBJECT
 public:
  struct Session {
    RunEngine& engine;
    std::function<void()> stop;
    std::function<void()> abort;
  };
  // Made before the session starts its run: the first files start as it does.
  RunFollower(Session session, Report& report, TerminationSignals& endSignals, const TGlobalInfo* texts,
              RunStart start);
  // The session's time left in the user's words, as it tells it.
  void setTimeLeft(const QString& text) { timeLeft_ = text; }
  // Runs the event loop until the run has ended, then waits for the tools a stop ended, so that
  // nothing they wrote stays. The exit status.
  int follow();

 private:
  void tellProgress();
  Progress progressNow() const;
  void onRunEnded();

  Session session_;
  Report& report_;
  const TGlobalInfo* texts_;
  RunStart start_;
  QEventLoop loop_;
  QTimer ticker_;
  QString timeLeft_;
  Progress shown_;
  int total_ = 0;
  bool ended_ = false;
  bool interrupted_ = false;
};

// Runs the event loop until `ready` holds, looking twice a second; false when an end signal came
// first.
bool waitUntilReady(const std::function<bool()>& ready, TerminationSignals& endSignals);

}  // namespace kx::cli
