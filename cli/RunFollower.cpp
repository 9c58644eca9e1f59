#include "cli/RunFollower.h"

#include <utility>

#include "cli/CliOptions.h"
#include "config/GlobalInfo.h"
#include "platform/TerminationSignals.h"
#include "run/RunEngine.h"

namespace kx::cli {

RunFollower::RunFollower(Session session, Report& report, TerminationSignals& endSignals, const TGlobalInfo* texts,
                         RunStart start)
    : session_(std::move(session)), report_(report), texts_(texts), start_(std::move(start)) {
  RunEngine& engine = session_.engine;
  // A few times a second: as often as a person reads a changing line, and enough for a program.
  ticker_.setInterval(250);
  connect(&ticker_, &QTimer::timeout, this, &RunFollower::tellProgress);
  connect(&engine, &RunEngine::runStarted, this, [this] {
    total_ = session_.engine.count();
    start_.files = total_;
    start_.fields.insert(QStringLiteral("atOnce"), session_.engine.filesAtOnce());
    report_.started(start_);
    ticker_.start();
  });
  connect(&engine, &RunEngine::fileStarted, this, [this](quint64 id) {
    const int i = session_.engine.indexOf(id);
    if (i >= 0) report_.file({FileState::Started, session_.engine.at(i).path, {}, {}});
  });
  connect(&engine, &RunEngine::fileEnded, this, [this](quint64 id, const JobEnd& end) {
    const int i = session_.engine.indexOf(id);
    if (i < 0) return;
    const RunItem& item = session_.engine.at(i);
    report_.file(
        {end.ok ? FileState::Finished : FileState::Failed, item.path, end.ok ? item.output : QString(), end.reason});
  });
  connect(&engine, &RunEngine::fileStopped, this, [this](quint64 id) {
    const int i = session_.engine.indexOf(id);
    if (i >= 0) report_.file({FileState::Stopped, session_.engine.at(i).path, {}, {}});
  });
  connect(&engine, &RunEngine::runEnded, this, &RunFollower::onRunEnded);
  // The stop ends the run at once; what its tools still hold is taken back as follow() ends.
  connect(&endSignals, &TerminationSignals::received, this, [this] {
    if (ended_ || std::exchange(interrupted_, true)) return;
    session_.stop();
  });
}

int RunFollower::follow() {
  if (!ended_) loop_.exec();
  ticker_.stop();
  // A stop lets the ended tools go without waiting for them; abort() waits for them and takes
  // back what they wrote, before the program ends. A further Ctrl+C meanwhile changes nothing.
  session_.abort();
  RunEngine& engine = session_.engine;
  Summary summary{engine.finishedCount(), engine.failedCount(), interrupted_,
                  runSummary(texts_, engine.finishedCount(), engine.failedCount())};
  if (interrupted_) summary.text += QStringLiteral(" (stopped)");
  report_.finished(summary);
  if (interrupted_) return kInterrupted;
  return engine.finishedCount() == total_ ? kAllFinished : kSomeFailed;
}

void RunFollower::onRunEnded() {
  ended_ = true;
  // After what the session itself says of the end, which it sends once the run's signals have
  // returned.
  QTimer::singleShot(0, &loop_, &QEventLoop::quit);
}

void RunFollower::tellProgress() {
  const Progress now = progressNow();
  if (now == shown_) return;
  shown_ = now;
  report_.progress(now);
}

Progress RunFollower::progressNow() const {
  const RunEngine& engine = session_.engine;
  Progress p;
  p.total = total_;
  p.done = engine.finishedCount() + engine.failedCount();
  p.percent = int(engine.share().share * 100);
  for (const quint64 id : engine.runningIds()) {
    const int i = engine.indexOf(id);
    if (i < 0 || engine.at(i).holding) continue;
    p.running << RunningFile{engine.at(i).path, int(engine.at(i).fractionDone * 100)};
  }
  p.timeLeft = timeLeft_;
  return p;
}

bool waitUntilReady(const std::function<bool()>& ready, TerminationSignals& endSignals) {
  if (ready()) return true;
  QEventLoop loop;
  bool signalled = false;
  QTimer look;
  look.setInterval(500);
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (ready()) loop.quit();
  });
  QObject::connect(&endSignals, &TerminationSignals::received, &loop, [&] {
    signalled = true;
    loop.quit();
  });
  look.start();
  loop.exec();
  return !signalled;
}

}  // namespace kx::cli
