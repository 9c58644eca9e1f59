#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>
#include <map>
#include <memory>

#include "run/ListTotals.h"
#include "run/RunEngine.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// A job that works until the test ends it: order and overlap follow from what the test does,
// never from how fast the machine is.
class HeldJob : public RunJob {
 public:
  explicit HeldJob(QString path) : path(std::move(path)) {}
  void start() override { Q_EMIT sized(10); }
  JobEnd abort() override { return {false, QStringLiteral("closed"), {}, false}; }
  void end(bool ok) { Q_EMIT finished({ok, ok ? QString() : QStringLiteral("why ") + path, {}, false}); }
  QString path;
};

// Jobs for every file, kept by path; a file may not start beside one that writes `sameOutput`'s
// value for it.
class HeldPlan : public RunPlan {
 public:
  explicit HeldPlan(std::map<QString, HeldJob*>& jobs, std::map<QString, QString> outputs = {})
      : jobs_(jobs), outputs_(std::move(outputs)) {}
  std::unique_ptr<RunJob> jobFor(const RunItem& item, int, int) override {
    auto job = std::make_unique<HeldJob>(item.path);
    jobs_[item.path] = job.get();
    running_[item.path] = outputOf(item.path);
    QObject::connect(job.get(), &RunJob::finished, [this, path = item.path] { running_.erase(path); });
    return job;
  }
  bool mustWait(const RunItem& item) override {
    for (const auto& [path, output] : running_)
      if (output == outputOf(item.path)) return true;
    return false;
  }

 private:
  QString outputOf(const QString& path) const {
    const auto found = outputs_.find(path);
    return found == outputs_.end() ? path : found->second;
  }
  std::map<QString, HeldJob*>& jobs_;
  std::map<QString, QString> outputs_;
  std::map<QString, QString> running_;
};

QStringList column(const WorkList& list, int column) {
  QStringList out;
  for (int row = 0; row < list.rowCount(); ++row) out << list.index(row, column).data().toString();
  return out;
}

}  // namespace

// The list a view shows is the engine's own: rows, numbers, names and states change with the
// engine, and a failed row says why in its tooltip and its description.
TEST(WorkList, ShowsTheEnginesFilesWithTheirNumbersStatesAndReasons) {
  RunEngine engine(std::chrono::milliseconds(0));
  WorkList& list = engine.list();
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const char* p : {"/in/a.mp4", "/in/two\nlines.mp4", "/in/c.mp4"}) engine.add(QString::fromUtf8(p));
  EXPECT_EQ(column(list, WorkList::Number), QStringList({"1", "2", "3"}));
  EXPECT_EQ(column(list, WorkList::FileName), QStringList({"/in/a.mp4", "/in/two␊lines.mp4", "/in/c.mp4"}));
  EXPECT_EQ(list.headerData(WorkList::State, Qt::Horizontal).toString(), QStringLiteral("State"));

  // A row's number is the row count when it came: after a removal the next one repeats it.
  engine.removeAt(0);
  engine.add(QStringLiteral("/in/d.mp4"));
  EXPECT_EQ(column(list, WorkList::Number), QStringList({"2", "3", "3"}));

  std::map<QString, HeldJob*> jobs;
  QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
  ASSERT_TRUE(engine.start(std::make_unique<HeldPlan>(jobs)));
  EXPECT_EQ(column(list, WorkList::State), QStringList({"Running...", "Waiting...", "Waiting..."}));
  EXPECT_FALSE(changed.isEmpty());
  // A running file whose job waits for what its work needs still reads as waiting, also with
  // the percentages of files side by side.
  list.setShowPercent(true);
  HeldJob* first = jobs.at(QStringLiteral("/in/two\nlines.mp4"));
  Q_EMIT first->holding(true);
  EXPECT_EQ(column(list, WorkList::State), QStringList({"Waiting...", "Waiting...", "Waiting..."}));
  Q_EMIT first->holding(false);
  EXPECT_EQ(column(list, WorkList::State), QStringList({"Running... 0%", "Waiting...", "Waiting..."}));
  list.setShowPercent(false);
  jobs.at(QStringLiteral("/in/two\nlines.mp4"))->end(false);
  ASSERT_TRUE(kxt::waitUntil([&] { return jobs.count(QStringLiteral("/in/c.mp4")) == 1; }, 10000));
  EXPECT_EQ(column(list, WorkList::State), QStringList({"Skip", "Running...", "Waiting..."}));
  for (int c = 0; c < list.columnCount(); ++c) {
    EXPECT_EQ(list.index(0, c).data(Qt::ToolTipRole).toString(), QStringLiteral("why /in/two\nlines.mp4"));
    EXPECT_EQ(list.index(0, c).data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("why /in/two\nlines.mp4"));
    EXPECT_EQ(list.index(1, c).data(Qt::ToolTipRole).toString(), QString());
  }
  engine.stop();
  EXPECT_EQ(column(list, WorkList::State), QStringList({"Skip", "Waiting...", "Waiting..."}));
  engine.clear();
  EXPECT_EQ(list.rowCount(), 0);
}

// Row actions keep each row's number; during a run they leave alone what the run works on or
// has passed.
TEST(WorkList, RowActionsKeepTheNumbersAndLeaveTheRunAlone) {
  RunEngine engine(std::chrono::milliseconds(0));
  WorkList& list = engine.list();
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const char* p : {"a", "b", "c", "d", "e"}) engine.add(QString::fromLatin1(p));
  std::map<QString, HeldJob*> jobs;
  ASSERT_TRUE(engine.start(std::make_unique<HeldPlan>(jobs)));
  jobs.at(QStringLiteral("a"))->end(true);
  ASSERT_TRUE(kxt::waitUntil([&] { return jobs.count(QStringLiteral("b")) == 1; }, 10000));
  jobs.at(QStringLiteral("b"))->end(false);
  ASSERT_TRUE(kxt::waitUntil([&] { return jobs.count(QStringLiteral("c")) == 1; }, 10000));
  // a Finished, b Skip, c Running..., d and e waiting.
  EXPECT_FALSE(engine.canRetry(1));     // not during a run
  EXPECT_FALSE(engine.canMove(2, 1));   // the running row stays
  EXPECT_FALSE(engine.canMove(3, -1));  // nor does a waiting row pass it
  EXPECT_TRUE(engine.move(3, 1));
  EXPECT_EQ(engine.paths(), QStringList({"a", "b", "c", "e", "d"}));
  engine.removeFinished();
  EXPECT_EQ(engine.paths(), QStringList({"b", "c", "e", "d"}));
  // The run goes on with the file it would have come to next.
  jobs.at(QStringLiteral("c"))->end(true);
  ASSERT_TRUE(kxt::waitUntil([&] { return jobs.count(QStringLiteral("e")) == 1; }, 10000));
  jobs.at(QStringLiteral("e"))->end(true);
  ASSERT_TRUE(kxt::waitUntil([&] { return jobs.count(QStringLiteral("d")) == 1; }, 10000));
  jobs.at(QStringLiteral("d"))->end(true);
  ASSERT_TRUE(kxt::waitUntil([&] { return !engine.running(); }, 10000));

  EXPECT_EQ(column(list, WorkList::Number), QStringList({"2", "3", "5", "4"}));
  EXPECT_TRUE(engine.retry(0));
  EXPECT_FALSE(engine.retry(1));  // only a failed row
  EXPECT_EQ(column(list, WorkList::State), QStringList({"Waiting...", "Finished", "Finished", "Finished"}));
  EXPECT_EQ(list.index(0, 0).data(Qt::ToolTipRole).toString(), QString());
  EXPECT_TRUE(engine.move(0, 1));
  EXPECT_FALSE(engine.move(0, 1));  // a finished row does not move
  EXPECT_FALSE(engine.move(1, 5));
  EXPECT_EQ(column(list, WorkList::Number), QStringList({"3", "2", "5", "4"}));
  engine.removeFinished();
  EXPECT_EQ(engine.paths(), QStringList({"b"}));
}

// Several chosen rows move together or not at all, and a dragged row goes where it is put; both
// pass only rows a single step could pass.
TEST(WorkList, SeveralRowsAndADraggedRowMoveByTheStepsRule) {
  RunEngine engine(std::chrono::milliseconds(0));
  WorkList& list = engine.list();
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const char* p : {"a", "b", "c", "d", "e", "f"}) engine.add(QString::fromLatin1(p));
  const struct {
    const char* what;
    std::function<bool()> move;
    bool moved;
    QStringList after;
  } idle[] = {
      {"two apart, up",
       [&] {
         return engine.moveRows({1, 3}, -1);
       },
       true,
       {"b", "a", "d", "c", "e", "f"}},
      {"a block, down",
       [&] {
         return engine.moveRows({2, 3}, 1);
       },
       true,
       {"b", "a", "e", "d", "c", "f"}},
      {"one already on top",
       [&] {
         return engine.moveRows({0, 2}, -1);
       },
       false,
       {"b", "a", "e", "d", "c", "f"}},
      {"dragged down", [&] { return engine.moveTo(0, 4); }, true, {"a", "e", "d", "c", "b", "f"}},
      {"dragged to the top", [&] { return engine.moveTo(5, 0); }, true, {"f", "a", "e", "d", "c", "b"}},
      {"off the list", [&] { return engine.moveTo(1, 6); }, false, {"f", "a", "e", "d", "c", "b"}},
  };
  for (const auto& c : idle) {
    EXPECT_EQ(c.move(), c.moved) << c.what;
    EXPECT_EQ(engine.paths(), c.after) << c.what;
  }
  EXPECT_EQ(column(list, WorkList::Number), QStringList({"6", "1", "5", "4", "3", "2"}));

  std::map<QString, HeldJob*> jobs;
  ASSERT_TRUE(engine.start(std::make_unique<HeldPlan>(jobs)));
  jobs.at(QStringLiteral("f"))->end(true);
  ASSERT_TRUE(kxt::waitUntil([&] { return jobs.count(QStringLiteral("a")) == 1; }, 10000));
  // f Finished, a Running..., e d c b waiting.
  EXPECT_FALSE(engine.canMoveTo(5, 1));          // over the running row
  EXPECT_FALSE(engine.canMoveRows({2, 3}, -1));  // the top one would pass it
  EXPECT_TRUE(engine.moveTo(5, 2));
  EXPECT_TRUE(engine.moveRows({3, 4}, 1));
  EXPECT_EQ(engine.paths(), QStringList({"f", "a", "b", "c", "e", "d"}));
  engine.stop();
}

// Files whose work would collide wait for the one that runs, and the run keeps list order:
// the file behind the waiting one does not overtake it.
TEST(RunEngine, AFileThatMustWaitHoldsTheRunAtItsPlace) {
  RunEngine engine(std::chrono::milliseconds(0));
  engine.setFilesAtOnce(3);
  for (const char* p : {"a", "a again", "b"}) engine.add(QString::fromLatin1(p));
  std::map<QString, HeldJob*> jobs;
  ASSERT_TRUE(engine.start(
      std::make_unique<HeldPlan>(jobs, std::map<QString, QString>{{QStringLiteral("a again"), QStringLiteral("a")}})));
  QCoreApplication::processEvents();
  EXPECT_EQ(engine.runningIds().size(), 1);
  EXPECT_EQ(jobs.size(), 1u);
  jobs.at(QStringLiteral("a"))->end(true);
  ASSERT_TRUE(kxt::waitUntil([&] { return jobs.size() == 3; }, 10000));
  EXPECT_EQ(engine.runningIds().size(), 2);
  jobs.at(QStringLiteral("a again"))->end(true);
  jobs.at(QStringLiteral("b"))->end(true);
  ASSERT_TRUE(kxt::waitUntil([&] { return !engine.running(); }, 10000));
  EXPECT_EQ(engine.finishedCount(), 3);
}

// The clock of a run counts a job that reports no rate by its progress over its time, and
// the files still to come by their sizes.
TEST(RunEngine, TheClockCountsRunningAndWaitingWork) {
  RunEngine engine(std::chrono::milliseconds(1500));
  engine.setFilesAtOnce(2);
  for (const char* p : {"a", "b", "c"}) engine.add(QString::fromLatin1(p));
  std::map<QString, HeldJob*> jobs;
  ASSERT_TRUE(engine.start(std::make_unique<HeldPlan>(jobs)));
  Q_EMIT jobs.at(QStringLiteral("a"))->progress(0.5);
  const RunClock clock = engine.clock();
  ASSERT_EQ(clock.running.size(), 2u);
  EXPECT_DOUBLE_EQ(clock.running[0].size, 10);
  EXPECT_DOUBLE_EQ(clock.running[0].done, 5);
  EXPECT_DOUBLE_EQ(clock.running[1].done, 0);
  EXPECT_EQ(clock.waiting, std::vector<double>({-1}));
  EXPECT_DOUBLE_EQ(clock.averageSize, 10);
  EXPECT_EQ(clock.filesAtOnce, 2);
  EXPECT_DOUBLE_EQ(clock.pauseSeconds, 0);  // side by side a slot takes its next file at once
  // A file that waits for what its work needs has done nothing, and the wait is not its work.
  Q_EMIT jobs.at(QStringLiteral("a"))->holding(true);
  EXPECT_DOUBLE_EQ(engine.clock().running[0].done, 0);
  EXPECT_DOUBLE_EQ(engine.clock().running[0].seconds, 0);
  engine.stop();
}

// The run's clock tells what the files that ended got done (all of a finished one, the part of
// a failed one), the pause going on in a slot one at a time, none side by side, and the run's time.
TEST(WorkList, TheClockKeepsTheEndedFilesThePausesAndTheRunsTime) {
  for (const int atOnce : {1, 2}) {
    RunEngine engine(std::chrono::milliseconds(600000));
    engine.setFilesAtOnce(atOnce);
    for (const char* p : {"/in/a.mp4", "/in/b.mp4", "/in/c.mp4"}) engine.add(QString::fromUtf8(p));
    std::map<QString, HeldJob*> jobs;
    ASSERT_TRUE(engine.start(std::make_unique<HeldPlan>(jobs)));
    RunClock clock = engine.clock();
    EXPECT_TRUE(clock.ended.empty());
    EXPECT_TRUE(clock.pausing.empty());
    EXPECT_EQ(clock.running.size(), size_t(atOnce));
    EXPECT_GE(clock.elapsed, 0);

    // Each held job is 10 units long.
    HeldJob* a = jobs.at(QStringLiteral("/in/a.mp4"));
    Q_EMIT a->progress(0.5);
    a->end(false);
    clock = engine.clock();
    ASSERT_EQ(clock.ended.size(), 1u) << atOnce;
    EXPECT_DOUBLE_EQ(clock.ended[0].done, 5);
    EXPECT_GE(clock.ended[0].seconds, 0);
    EXPECT_LE(clock.ended[0].seconds, clock.elapsed);
    if (atOnce == 1) {
      // The slot's pause of ten minutes has just begun.
      ASSERT_EQ(clock.pausing.size(), 1u);
      EXPECT_GT(clock.pausing[0], 500);
      EXPECT_LE(clock.pausing[0], 600);
      EXPECT_TRUE(clock.running.empty());
    } else {
      // Side by side the slot takes the next file at once: nothing pauses.
      for (const double left : clock.pausing) EXPECT_EQ(left, 0);
      ASSERT_TRUE(kxt::waitUntil([&] { return jobs.count(QStringLiteral("/in/c.mp4")) == 1; }, 10000));
      jobs.at(QStringLiteral("/in/b.mp4"))->end(true);
      clock = engine.clock();
      ASSERT_EQ(clock.ended.size(), 2u);
      EXPECT_DOUBLE_EQ(clock.ended[1].done, 10);
      const double before = clock.elapsed;
      EXPECT_GE(engine.clock().elapsed, before);
    }
    engine.stop();
    // A new run starts its clock afresh.
    ASSERT_TRUE(engine.start(std::make_unique<HeldPlan>(jobs)));
    EXPECT_TRUE(engine.clock().ended.empty());
    engine.stop();
  }
}

// What is known of the waiting files before the run: a reason that leaves the row waiting, and
// the totals of the waiting rows, a lower bound while some amounts are unknown.
TEST(WorkList, WaitingRowsTakeAReasonAndAddUpToTheirTotals) {
  RunEngine engine(std::chrono::milliseconds(0));
  const quint64 a = engine.add(QStringLiteral("/in/a.mp4"));
  const quint64 b = engine.add(QStringLiteral("/in/b.mp4"));
  const quint64 c = engine.add(QStringLiteral("/in/c.mp4"));
  const QString words = QStringLiteral("%1 files, %2 in all (%1)");
  EXPECT_EQ(totalsText(waitingTotals(engine.list()), words, QStringLiteral("0:00")),
            QStringLiteral("3 files, ? in all (3)"));
  engine.setDetails(a, {QStringLiteral("0:30")}, 30);
  engine.setDetails(b, {QStringLiteral("1:00")}, 60);
  engine.setWaitingReason(c, QStringLiteral("not media"));
  EXPECT_EQ(engine.at(2).state, RowState::Waiting);
  EXPECT_EQ(engine.list().index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("not media"));
  const ListTotals some = waitingTotals(engine.list());
  EXPECT_EQ(some.files, 3);
  EXPECT_EQ(some.units, 90);
  // The amount's own text is never read for placeholders.
  EXPECT_EQ(totalsText(some, words, QStringLiteral("%1")), QStringLiteral("3 files, %1+ in all (3)"));
  engine.removeAt(2);
  EXPECT_EQ(totalsText(waitingTotals(engine.list()), words, QStringLiteral("1:30")),
            QStringLiteral("2 files, 1:30 in all (2)"));

  // A running row is no longer waiting: it leaves the totals and takes no reason.
  std::map<QString, HeldJob*> jobs;
  ASSERT_TRUE(engine.start(std::make_unique<HeldPlan>(jobs)));
  engine.setWaitingReason(a, QStringLiteral("late"));
  EXPECT_EQ(engine.at(0).reason, QString());
  const ListTotals running = waitingTotals(engine.list());
  EXPECT_EQ(running.files, 1);
  EXPECT_EQ(running.units, 60);
  engine.stop();
  engine.clear();
  EXPECT_EQ(totalsText(waitingTotals(engine.list()), words, QString()), QString());
}
