#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

#include "run/RunEngine.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// A job that ends after `ms` (or the milliseconds after an "@" in its path) with the outcome its
// path asks for: a path that starts with "fail" fails, "stop" fails and ends the run.
class StandInJob : public RunJob {
 public:
  StandInJob(QString path, int ms, QStringList& events) : path_(std::move(path)), ms_(ms), events_(events) {
    // The duration is the number after "@" when there is one, so "long@1500" runs for 1500 ms and
    // "slow one@60000" for a minute. Otherwise the plan's duration is used.
    if (path_.contains(QLatin1Char('@'))) ms_ = path_.section(QLatin1Char('@'), 1).toInt();
    startLine = QStringLiteral("working on ") + path_;
  }
  // The "gone" entry is how the tests see that the engine has destroyed a job.
  ~StandInJob() override { events_ << QStringLiteral("gone ") + path_; }
  // sized reports the path's length as the amount of work. For example, "slow one@60000" is 14
  // characters, the units a stopped row keeps later.
  void start() override {
    // Its amount of work: the length of its name.
    Q_EMIT sized(double(path_.size()));
    timer_.setSingleShot(true);
    // When the timer fires, the job reports full progress and then finishes. ok is false for paths
    // starting with "fail" or "stop", the reason is the path, the log line is "log " plus the
    // path, and endsRun is set only for "stop".
    timer_.callOnTimeout(this, [this] {
      Q_EMIT progress(1.0);
      const bool stop = path_.startsWith(QLatin1String("stop"));
      Q_EMIT finished({!stop && !path_.startsWith(QLatin1String("fail")), path_, QStringLiteral("log ") + path_, stop});
    });
    timer_.start(ms_);
  }
  // Stopping the timer keeps finished from being sent after an abort. The returned end is ok only
  // for "complete" paths, which is how a stopped row can still count as Finished. Its reason,
  // "closed", shows up as "end 0 closed".
  JobEnd abort() override {
    timer_.stop();
    // A "linger" job marks itself as leaving and joins the lingering list. The tests below show it
    // is not destroyed until letGo or finishAbort calls goneNow.
    events_ << QStringLiteral("abort ") + path_;
    // A "linger" job's tools take their time to end: it goes when the test lets it.
    if (path_.startsWith(QLatin1String("linger"))) {
      setLeaving(true);
      lingering().push_back(this);
    }
    // A "complete" job's work was whole when it was cut off.
    return {path_.startsWith(QLatin1String("complete")), QStringLiteral("closed"), {}, false};
  }
  // The engine reaches this when it has to wait for a leaving job, as when it is destroyed. The
  // wait is recorded and the job is let go at once.
  void finishAbort() override {
    events_ << QStringLiteral("waited for ") + path_;
    letGo();
  }
  // The job is removed from the list before goneNow, so the list holds only jobs that are still
  // ending.
  void letGo() {
    lingering().erase(std::remove(lingering().begin(), lingering().end(), this), lingering().end());
    goneNow();
  }
  // This function-local static is shared by every test in the process. The tests that leave jobs
  // lingering let them all go before they end, so the next test starts with the list empty.
  static std::vector<StandInJob*>& lingering() {
    static std::vector<StandInJob*> jobs;
    return jobs;
  }

 private:
  QString path_;
  int ms_;
  QStringList& events_;
  QTimer timer_;
};

class StandInPlan : public RunPlan {
 public:
  StandInPlan(int ms, QStringList& events) : ms_(ms), events_(events) {}
  // Every request is logged with its position and the count known at that moment. A row named
  // "blank" gets no job, and the engine passes it over.
  std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) override {
    events_ << QStringLiteral("job %1 of %2: ").arg(position).arg(count) + item.path;
    if (item.path == QLatin1String("blank")) return nullptr;
    return std::make_unique<StandInJob>(item.path, ms_, events_);
  }
  // Records whether the run ended early, so the tests can see the plan was told once per run.
  void runEnds(bool early) override { events_ << (early ? QStringLiteral("ends early") : QStringLiteral("ends")); }
  // Both engine.abort and engine.stop lead here in the tests below, as the "plan abort" entries
  // show.
  void abort() override { events_ << QStringLiteral("plan abort"); }

 private:
  int ms_;
  QStringList& events_;
};

// Records what an engine reports, in order.
struct Recorder {
  explicit Recorder(RunEngine& e) {
    QObject::connect(&e, &RunEngine::runStarted, [this] { events << QStringLiteral("run"); });
    QObject::connect(&e, &RunEngine::fileStarted, [this, &e](quint64 id, const QString& line) {
      // indexOf gives the row's current index. It is -1 once the row has been removed, as in the
      // emptied-list test.
      events << QStringLiteral("start %1 (%2)").arg(e.indexOf(id)).arg(line);
      // Each started file gets its own timer, and ended restarts at every end, so a later start
      // can measure the time since the last end.
      starts[id].start();
    });
    QObject::connect(&e, &RunEngine::fileEnded, [this, &e](quint64 id, const JobEnd& end) {
      events << QStringLiteral("end %1 %2").arg(e.indexOf(id)).arg(end.ok ? QStringLiteral("ok") : end.reason);
      ended.start();
    });
    QObject::connect(&e, &RunEngine::fileStopped,
                     [this, &e](quint64 id) { events << QStringLiteral("stopped %1").arg(e.indexOf(id)); });
    QObject::connect(&e, &RunEngine::runEnded, [this](bool early) {
      events << (early ? QStringLiteral("over early") : QStringLiteral("over"));
      over = true;
    });
  }
  QStringList events;
  std::map<quint64, QElapsedTimer> starts;
  QElapsedTimer ended;
  bool over = false;
};

QStringList states(const RunEngine& e) {
  QStringList out;
  for (int i = 0; i < e.count(); ++i) out << rowStateText(e.at(i).state);
  return out;
}

QStringList only(const QStringList& events, const QString& prefix) {
  QStringList out;
  for (const QString& e : events)
    if (e.startsWith(prefix)) out << e;
  return out;
}

}  // namespace

// The pause is 150 ms and each job lasts 10 ms. Row 1's "fail" prefix makes it fail without
// stopping the run.
TEST(RunEngine, TakesTheWaitingFilesInOrderWithAPauseAfterEach) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(150));
  Recorder r(engine);
  for (const char* p : {"a", "fail b", "c"}) engine.add(QString::fromLatin1(p));
  ASSERT_TRUE(engine.start(std::make_unique<StandInPlan>(10, jobEvents)));
  EXPECT_TRUE(engine.running());
  // A second start while a run is going is refused.
  EXPECT_FALSE(engine.start(std::make_unique<StandInPlan>(10, jobEvents)));  // one run at a time
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_EQ(r.events, QStringList({"run", "start 0 (working on a)", "end 0 ok", "start 1 (working on fail b)",
                                   "end 1 fail b", "start 2 (working on c)", "end 2 ok", "over"}));
  // The failed row reads Skip and keeps its job's reason.
  EXPECT_EQ(states(engine), QStringList({"Finished", "Skip", "Finished"}));
  EXPECT_EQ(engine.at(1).reason, QStringLiteral("fail b"));
  EXPECT_EQ(engine.finishedCount(), 2);
  EXPECT_EQ(engine.failedCount(), 1);
  EXPECT_EQ(only(jobEvents, QStringLiteral("ends")), QStringList({"ends"}));
  // Every job is let go once it has ended.
  EXPECT_TRUE(kxt::waitUntil([&] { return only(jobEvents, QStringLiteral("gone")).size() == 3; }, 2000));

  // A second run takes only the rows that are still waiting; the pause follows a file only.
  engine.add(QStringLiteral("d"));
  // Only row 3 starts in the second run. The rows done in the first run are not done again.
  r.events.clear();
  r.over = false;
  engine.start(std::make_unique<StandInPlan>(10, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_EQ(r.events, QStringList({"run", "start 3 (working on d)", "end 3 ok", "over"}));
}

TEST(RunEngine, ThePauseFollowsEveryFileThatWasWorkedOn) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(300));
  Recorder r(engine);
  engine.add(QStringLiteral("a"));
  const quint64 second = engine.add(QStringLiteral("b"));
  qint64 gap = -1;
  // This measures the time from the end of the first file to the start of the second.
  QObject::connect(&engine, &RunEngine::fileStarted, [&](quint64 id) {
    if (id == second) gap = r.ended.elapsed();
  });
  engine.start(std::make_unique<StandInPlan>(1, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  // With a 1 ms job and a 300 ms pause, the gap is at least the pause, allowing a millisecond for
  // timer rounding.
  EXPECT_GE(gap, 299);
}

TEST(RunEngine, FilesThatJoinDuringARunAreTakenByTheSameRun) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(0));
  Recorder r(engine);
  engine.add(QStringLiteral("a"));
  bool added = false;
  // The first fileStarted adds a row while "a" is still running. The plan is then asked for it as
  // "1 of 2", because the count has grown.
  QObject::connect(&engine, &RunEngine::fileStarted, [&] {
    if (added) return;
    added = true;
    engine.add(QStringLiteral("joined"));
  });
  engine.start(std::make_unique<StandInPlan>(50, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_EQ(states(engine), QStringList({"Finished", "Finished"}));
  EXPECT_EQ(only(jobEvents, QStringLiteral("job")), QStringList({"job 0 of 1: a", "job 1 of 2: joined"}));
}

TEST(RunEngine, RowsThatAreNotWaitingOrThatThePlanPassesOverAreNotWorkedOn) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(0));
  Recorder r(engine);
  QList<int> reached;
  // reached is sent for each row the engine comes to, including "blank", which gets no job and so
  // has no start or end.
  QObject::connect(&engine, &RunEngine::reached, [&](int i) { reached << i; });
  engine.add(QStringLiteral("a"));
  engine.add(QStringLiteral("blank"));
  engine.add(QStringLiteral("c"));
  engine.start(std::make_unique<StandInPlan>(1, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_EQ(reached, QList<int>({0, 1, 2}));
  EXPECT_EQ(r.events,
            QStringList({"run", "start 0 (working on a)", "end 0 ok", "start 2 (working on c)", "end 2 ok", "over"}));
  // No row is left waiting, not even "blank", which never ran.
  EXPECT_EQ(engine.waiting(), 0);
}

TEST(RunEngine, AFileThatEndsTheRunLeavesTheRestWaiting) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(0));
  Recorder r(engine);
  engine.add(QStringLiteral("stop here"));
  engine.add(QStringLiteral("b"));
  engine.start(std::make_unique<StandInPlan>(1, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_EQ(r.events.last(), QStringLiteral("over early"));
  // The "stop" row reads Skip. b was never reached and stays waiting.
  EXPECT_EQ(states(engine), QStringList({"Skip", "Waiting..."}));
  EXPECT_TRUE(only(jobEvents, QStringLiteral("ends")).contains(QStringLiteral("ends early")));
}

TEST(RunEngine, AnEmptiedListEndsTheRunAfterTheRunningFile) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(0));
  Recorder r(engine);
  engine.add(QStringLiteral("a"));
  engine.add(QStringLiteral("b"));
  // Clearing at the first start removes both rows while "a" runs. Its end then reports index -1,
  // and no other file starts.
  QObject::connect(&engine, &RunEngine::fileStarted, [&] { engine.clear(); });
  engine.start(std::make_unique<StandInPlan>(20, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  // The file that ran has no row left to write to.
  EXPECT_EQ(r.events, QStringList({"run", "start 0 (working on a)", "end -1 ok", "over"}));
}

TEST(RunEngine, EndingMidRunStopsTheJobAndStartsNoOtherFile) {
  QStringList jobEvents;
  // The Recorder is created on the heap and deleted only after the engine has been destroyed, so
  // it outlives every signal the engine sends while it goes.
  Recorder* r = nullptr;
  {
    RunEngine engine(std::chrono::milliseconds(0));
    r = new Recorder(engine);
    engine.add(QStringLiteral("a"));
    engine.add(QStringLiteral("b"));
    // The jobs last five seconds, so "a" is still running when the abort comes 50 ms in.
    engine.start(std::make_unique<StandInPlan>(5000, jobEvents));
    QTest::qWait(50);
    // abort returns with the run already over. The job's abort end is reported as "end 0 closed",
    // and "a" goes back to Skip.
    engine.abort();
    EXPECT_FALSE(engine.running());
    QTest::qWait(100);
    EXPECT_EQ(r->events, QStringList({"run", "start 0 (working on a)", "end 0 closed", "over early"}));
    EXPECT_EQ(states(engine), QStringList({"Skip", "Waiting..."}));
  }
  // "a" was made, aborted and destroyed before the plan's abort. b never got a job.
  EXPECT_EQ(jobEvents, QStringList({"job 0 of 2: a", "abort a", "gone a", "plan abort"}));
  delete r;
}

TEST(RunEngine, TwoEnginesRunSideBySide) {
  QStringList slowEvents, quickEvents;
  RunEngine slow(std::chrono::milliseconds(0));
  RunEngine quick(std::chrono::milliseconds(0));
  Recorder rs(slow), rq(quick);
  slow.add(QStringLiteral("long"));
  for (int i = 0; i < 5; ++i) quick.add(QString::number(i));
  bool slowStillRunning = false;
  // This reads the slow engine's state at the moment the quick one's run ends.
  QObject::connect(&quick, &RunEngine::runEnded, [&] { slowStillRunning = slow.running(); });
  slow.start(std::make_unique<StandInPlan>(3000, slowEvents));
  quick.start(std::make_unique<StandInPlan>(20, quickEvents));
  // The quick run is over while the slow one still works on its only file.
  ASSERT_TRUE(kxt::waitUntil([&] { return rq.over; }, 10000));
  EXPECT_TRUE(slowStillRunning);
  EXPECT_EQ(quick.finishedCount(), 5);
  ASSERT_TRUE(kxt::waitUntil([&] { return rs.over; }, 10000));
}

TEST(RunEngine, FilesSideBySideEachSlotTakesTheNextFileAtOnce) {
  QStringList jobEvents;
  // A pause no run could sit out: side by side, no slot waits for it.
  RunEngine engine(std::chrono::hours(1));
  engine.setFilesAtOnce(2);
  Recorder r(engine);
  for (const char* p : {"a", "fail b", "c", "d", "e"}) engine.add(QString::fromLatin1(p));
  int most = 0;
  // Keeps the highest count of running ids seen at any start.
  QObject::connect(&engine, &RunEngine::fileStarted, [&] { most = qMax(most, int(engine.runningIds().size())); });
  // Both slots start inside start() itself, so the two starts are already recorded when it
  // returns.
  engine.start(std::make_unique<StandInPlan>(50, jobEvents));
  // The first two start together, before either has ended.
  EXPECT_EQ(r.events, QStringList({"run", "start 0 (working on a)", "start 1 (working on fail b)"}));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_EQ(most, 2);
  EXPECT_EQ(states(engine), QStringList({"Finished", "Skip", "Finished", "Finished", "Finished"}));
  EXPECT_EQ(engine.finishedCount(), 4);
  EXPECT_EQ(engine.failedCount(), 1);
  EXPECT_EQ(only(r.events, QStringLiteral("over")), QStringList({"over"}));
  EXPECT_EQ(only(jobEvents, QStringLiteral("ends")), QStringList({"ends"}));
  // Every file in list order, each once.
  EXPECT_EQ(only(jobEvents, QStringLiteral("job")),
            QStringList({"job 0 of 5: a", "job 1 of 5: fail b", "job 2 of 5: c", "job 3 of 5: d", "job 4 of 5: e"}));
}

TEST(RunEngine, OneAtATimeKeepsThePauseAfterEveryFile) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::hours(1));
  engine.setFilesAtOnce(1);
  Recorder r(engine);
  for (const char* p : {"a", "b"}) engine.add(QString::fromLatin1(p));
  engine.start(std::make_unique<StandInPlan>(1, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.events.contains(QStringLiteral("end 0 ok")); }, 10000));
  // Events handled after the file's end do not start the next one: the slot pauses.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  // Events are pumped by hand twenty times. With a pause of an hour, b must not start.
  EXPECT_EQ(r.events, QStringList({"run", "start 0 (working on a)", "end 0 ok"}));
  EXPECT_TRUE(engine.running());
  // With no file running, stopping after the running files ends the run at once, so r.over is
  // already true without any wait.
  engine.stopAfterRunningFiles();
  ASSERT_TRUE(r.over);
  EXPECT_EQ(states(engine), QStringList({"Finished", "Waiting..."}));
}

TEST(RunEngine, ASlotWithNothingLeftTakesAFileThatJoins) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(0));
  engine.setFilesAtOnce(2);
  Recorder r(engine);
  engine.add(QStringLiteral("long@1500"));
  engine.add(QStringLiteral("b"));
  // The quick file's slot finds nothing more; a file joins while the long one still runs.
  QObject::connect(&engine, &RunEngine::fileEnded, [&](quint64 id) {
    // When b (row 1) ends, a file is added 100 ms later, while "long" still has more than a second
    // to run.
    if (engine.indexOf(id) == 1) QTimer::singleShot(100, &engine, [&] { engine.add(QStringLiteral("joined")); });
  });
  engine.start(std::make_unique<StandInPlan>(10, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_EQ(states(engine), QStringList({"Finished", "Finished", "Finished"}));
  // The joined file was taken at once, not after the long one.
  EXPECT_EQ(r.events.mid(0, 6), QStringList({"run", "start 0 (working on long@1500)", "start 1 (working on b)",
                                             "end 1 ok", "start 2 (working on joined)", "end 2 ok"}));
  EXPECT_EQ(r.events.mid(6), QStringList({"end 0 ok", "over"}));
}

TEST(RunEngine, StopEndsTheRunningJobsAndPutsTheirRowsBackToWaiting) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(0));
  engine.setFilesAtOnce(2);
  Recorder r(engine);
  for (const char* p : {"quick", "slow one@60000", "slow two@60000", "d"}) engine.add(QString::fromLatin1(p));
  // Stopped while both slots work on a slow file.
  QObject::connect(&engine, &RunEngine::fileStarted, [&] {
    // This fires once both slots hold slow files and "quick" has finished. stop is called 100 ms
    // later from the event loop rather than from inside the signal.
    if (engine.runningIds().size() == 2 && engine.at(0).state == RowState::Finished)
      QTimer::singleShot(100, &engine, [&] { engine.stop(); });
  });
  engine.start(std::make_unique<StandInPlan>(10, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_FALSE(engine.running());
  EXPECT_TRUE(engine.stopped());
  // The quick file finished; the two that were running are waiting again, as is the one never
  // reached, and the stopped ones keep what they learnt of their work.
  EXPECT_EQ(states(engine), QStringList({"Finished", "Waiting...", "Waiting...", "Waiting..."}));
  QStringList stopped = only(r.events, QStringLiteral("stopped"));
  QStringList aborted = only(jobEvents, QStringLiteral("abort"));
  stopped.sort();
  aborted.sort();
  EXPECT_EQ(stopped, QStringList({"stopped 1", "stopped 2"}));
  EXPECT_EQ(only(r.events, QStringLiteral("end")), QStringList({"end 0 ok"}));
  EXPECT_EQ(r.events.last(), QStringLiteral("over early"));
  EXPECT_EQ(aborted, QStringList({"abort slow one@60000", "abort slow two@60000"}));
  EXPECT_TRUE(jobEvents.contains(QStringLiteral("plan abort")));
  // Row 1 keeps 14 units, the length of "slow one@60000" as its job reported it. Row 3 never
  // started and has -1.
  EXPECT_EQ(engine.at(1).units, 14);
  EXPECT_EQ(engine.at(3).units, -1);
  EXPECT_EQ(engine.finishedCount(), 1);
  EXPECT_EQ(engine.failedCount(), 0);

  // The next run is not a stopped one.
  r.over = false;
  // This is a fresh run after clear, and stopped() is false once it ends.
  engine.clear();
  engine.add(QStringLiteral("e"));
  engine.start(std::make_unique<StandInPlan>(1, jobEvents));
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 10000));
  EXPECT_FALSE(engine.stopped());
  EXPECT_EQ(states(engine), QStringList({"Finished"}));
}

TEST(RunEngine, StopAfterTheRunningFilesLetsThemFinishAndStartsNoOther) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(5000));
  Recorder r(engine);
  for (const char* p : {"a", "b"}) engine.add(QString::fromLatin1(p));
  engine.start(std::make_unique<StandInPlan>(200, jobEvents));
  // This is called right after start, while "a" runs. The engine stays running until a's 200 ms
  // are up.
  engine.stopAfterRunningFiles();
  EXPECT_TRUE(engine.running());
  EXPECT_TRUE(engine.stopping());
  // The run ends when the file does, without the pause.
  ASSERT_TRUE(kxt::waitUntil([&] { return r.over; }, 4000));
  // There is no five-second pause here: "over early" comes when "a" ends, well inside the
  // four-second wait.
  EXPECT_EQ(r.events, QStringList({"run", "start 0 (working on a)", "end 0 ok", "over early"}));
  EXPECT_EQ(states(engine), QStringList({"Finished", "Waiting..."}));
  EXPECT_TRUE(engine.stopped());
  EXPECT_FALSE(engine.stopping());
  EXPECT_TRUE(jobEvents.contains(QStringLiteral("ends early")));
  EXPECT_FALSE(jobEvents.contains(QStringLiteral("abort a")));
}

TEST(RunEngine, StopReturnsBeforeTheJobsToolsHaveEndedAndLetsThemGoAfterwards) {
  QStringList jobEvents;
  RunEngine engine(std::chrono::milliseconds(0));
  engine.setFilesAtOnce(3);
  Recorder r(engine);
  for (const char* p : {"linger one@60000", "complete two@60000", "linger three@60000", "d"})
    engine.add(QString::fromLatin1(p));
  engine.start(std::make_unique<StandInPlan>(10, jobEvents));
  // With three slots, three files are running right after start.
  ASSERT_EQ(engine.runningIds().size(), 3);
  // stop returns with the run over. complete two's ok abort end counts as finished, and the two
  // linger jobs go back to waiting.
  engine.stop();
  // The run is over and its rows are back at once, while two jobs still end their tools.
  EXPECT_FALSE(engine.running());
  EXPECT_EQ(r.events.last(), QStringLiteral("over early"));
  EXPECT_EQ(states(engine), QStringList({"Waiting...", "Finished", "Waiting...", "Waiting..."}));
  EXPECT_EQ(engine.finishedCount(), 1);
  EXPECT_EQ(only(r.events, QStringLiteral("end")), QStringList({"end 1 ok"}));
  EXPECT_EQ(only(r.events, QStringLiteral("stopped")), QStringList({"stopped 0", "stopped 2"}));
  ASSERT_EQ(StandInJob::lingering().size(), 2u);
  // After the deferred deletes are flushed, only the job that did not linger has been destroyed.
  for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(only(jobEvents, QStringLiteral("gone")), QStringList({"gone complete two@60000"}));
  // Each goes once its tools have.
  for (StandInJob* job : StandInJob::lingering()) QTimer::singleShot(0, job, [job] { job->letGo(); });
  // letGo is queued on each job rather than called in the loop, because letGo erases entries from
  // the list being iterated.
  EXPECT_TRUE(kxt::waitUntil([&] { return only(jobEvents, QStringLiteral("gone")).size() == 3; }, 5000));
  EXPECT_TRUE(StandInJob::lingering().empty());
  // Rows 0, 2 and 3 wait for the next run.
  EXPECT_EQ(engine.waiting(), 3);
}

TEST(RunEngine, ClosingWaitsForTheJobsThatAreStillEnding) {
  QStringList jobEvents;
  {
    RunEngine engine(std::chrono::milliseconds(0));
    engine.add(QStringLiteral("linger@60000"));
    engine.start(std::make_unique<StandInPlan>(10, jobEvents));
    // stop leaves the linger job in the list. Leaving this scope destroys the engine, which
    // reaches finishAbort, recorded as "waited for", before the job is gone.
    engine.stop();
    EXPECT_EQ(StandInJob::lingering().size(), 1u);
    // The window closes before the tools have ended: the engine waits for them.
  }
  EXPECT_TRUE(StandInJob::lingering().empty());
  EXPECT_EQ(only(jobEvents, QStringLiteral("waited")), QStringList({"waited for linger@60000"}));
  EXPECT_EQ(only(jobEvents, QStringLiteral("gone")), QStringList({"gone linger@60000"}));
}
