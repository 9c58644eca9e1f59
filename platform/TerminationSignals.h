#pragma once

#include <QObject>

#include <chrono>
#include <memory>

namespace kx {

// The system's requests that the program end: SIGTERM (a logout, a user's kill) and SIGHUP (the
// session or terminal that goes). Without this they end Korvex on the spot, as a crash does. The
// handler only writes into a pipe, which is read on the thread that made the object, so the
// program ends from its event loop as closing the window ends it. One object at a time takes
// them (made once, on the main thread); when it goes, the signals are handled as before.
class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  // Which signals are taken: those that end a desktop session, or those and SIGINT (Ctrl+C),
  // for a program run from a terminal (korvex-cli), where it stops the run as well.
  enum class Taken { SessionEnd, WithInterrupt };
  explicit TerminationSignals(QObject* parent = nullptr) : TerminationSignals(Taken::SessionEnd, parent) {}
  explicit TerminationSignals(Taken taken, QObject* parent = nullptr);
  ~TerminationSignals() override;

  // False when the signals are not taken (the portable flavour, or no pipe could be made):
  // they then end the program at once, as before.
  bool taken() const;
  // A signal has come (also one that came before anything was connected to received()).
  bool came() const;
  // The program has begun to end on a signal: should it still run after `wait`, the first
  // signal ends it as it would have without this object. An ending that hangs never keeps a
  // logout waiting; what it leaves stays recorded for the next start. Armed once.
  void endAnywayAfter(std::chrono::milliseconds wait);

 Q_SIGNALS:
  // One or more signals came since the last report.
  void received();

 private:
  struct State;  // what the system keeps for the taken signals
  std::unique_ptr<State> state_;
};

}  // namespace kx
