#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "media/ConversionCommand.h"
#include "support/TestSupport.h"
#include "util/ProcessRunner.h"

using namespace kx;

namespace {

QStringList echoedArguments(const QString& file) {
  QStringList out;
  for (const QByteArray& a : kxt::readAll(file).split('\0')) out << QString::fromLocal8Bit(a);
  if (!out.isEmpty()) out.removeLast();  // after the last NUL
  return out;
}

}  // namespace

TEST(Runner, ReturnsTheToolsExitCodeOrMinusOne) {
  for (int code : {0, 1, 2, 99}) {
    const QString line = QStringLiteral("/bin/sh -c \"exit ") + QString::number(code) + QStringLiteral("\"");
    EXPECT_EQ(RunProcessFF(line, 0, true, nullptr), code);
    EXPECT_EQ(RunProcessScrambleNoDisplay(line, 0, true, nullptr), code);
    DurationAndTime s;
    EXPECT_EQ(RunDosCommand1(line, s, {}), code);
  }
  DurationAndTime s;
  EXPECT_EQ(RunProcessFF(QStringLiteral("/no/such/tool -x"), 0, true, nullptr), -1);
  EXPECT_EQ(RunDosCommand1(QStringLiteral("\"/no/such tool\""), s, {}), -1);
  uint32_t pid = 0;
  EXPECT_EQ(RunProcessFF(QStringLiteral("/bin/true"), 0, false, &pid), -1);
  EXPECT_GT(pid, 0u);
}

TEST(Runner, ToolsGetNoStandardInput) {
  // cat ends at once on the null device; with a terminal or pipe it would wait.
  DurationAndTime s;
  EXPECT_EQ(RunDosCommand1(QStringLiteral("/bin/cat"), s, {}), 0);
}

TEST(Runner, FileNamesReachTheToolAsOneUnchangedArgument) {
  kxt::ProgramFolder folder(false);
  const QString out = folder.path(QStringLiteral("argv.bin"));
  qputenv("ARGV_ECHO_OUT", QFile::encodeName(out));
  const QStringList sources = {QStringLiteral("/v/say \"hi\".mp4"), QStringLiteral("/v/a b.mp4"),
                               QStringLiteral("/v/new\nline.mp4"),  QStringLiteral("-y"),
                               QStringLiteral("/v/%2.mp4"),         QStringLiteral("/v/tail\\")};
  for (const QString& source : sources) {
    const QString base = QStringLiteral("/out/") + bareName(source.section(QLatin1Char('/'), -1));
    DurationAndTime s;
    ASSERT_EQ(RunDosCommand1(QStringLiteral(KORVEX_ARGV_ECHO),
                             conversionArguments(QStringLiteral(R"(-i "%1" "%2.mp3")"), source, base), s, {}),
              0);
    EXPECT_EQ(echoedArguments(out), QStringList({"-i", source, base + QStringLiteral(".mp3")}));
  }
  qunsetenv("ARGV_ECHO_OUT");
}

TEST(Runner, CapturedOutputArrivesInChunksOfAtMost1024Bytes) {
  QStringList chunks;
  DurationAndTime s;
  const int code = RunDosCommand1(
      QStringLiteral("/bin/sh -c \"printf '  Duration: 00:00:10.00, x\\n'; head -c 5000 /dev/zero | tr '\\\\0' a; "
                     "printf 'frame=1 time=00:00:05.00 b\\r' >&2\""),
      s, [&](const QString& chunk, const DurationAndTime&) { chunks << chunk; });
  EXPECT_EQ(code, 0);
  int total = 0;
  for (const QString& c : chunks) {
    EXPECT_LE(c.toUtf8().size(), 1024);
    total += int(c.toUtf8().size());
  }
  EXPECT_EQ(total, 27 + 5000 + 27);
  EXPECT_EQ(s.iDuration, 1000);
  EXPECT_EQ(s.iTime, 500);
}

TEST(Runner, TheWindowStaysLiveWhileAToolRuns) {
  QPushButton button;
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(50);
  QTimer::singleShot(200, &button, [&] { button.click(); });
  EXPECT_EQ(RunProcessFF(QStringLiteral("/bin/sleep 1"), 0, true, nullptr), 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_GE(ticks, 10);
}

TEST(Runner, NoBlockDelayWaitsWhileHandlingEvents) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  QElapsedTimer t;
  t.start();
  NoBlockDelay(300);
  EXPECT_GE(t.elapsed(), 295);
  EXPECT_GE(ticks, 5);
}

TEST(Runner, WorkBesideTheWindowLeavesItLive) {
  // The work ends only once the window has handled an event of its own: on the window's
  // thread it would wait in vain and give up.
  std::atomic<bool> handled{false};
  bool gaveUp = true;
  QThread* workThread = nullptr;
  QTimer::singleShot(0, [&] { handled = true; });
  runWhileLive([&] {
    workThread = QThread::currentThread();
    for (int i = 0; i < 2000 && !handled; ++i) QThread::msleep(5);
    gaveUp = !handled;
  });
  EXPECT_FALSE(gaveUp);
  EXPECT_NE(workThread, QThread::currentThread());
}

TEST(Runner, ToolsTogetherRunAtOnceAndKeepTheirOwnErrorOutput) {
  QTemporaryDir tmp;
  const QString flag = tmp.path() + QStringLiteral("/second has started");
  // The first tool ends only once the second one has run: one after the other, it would
  // give up with 9.
  std::vector<ToolRun> runs = {
      {QStringLiteral("/bin/sh"),
       {"-c",
        "i=0; while [ ! -e \"$1\" ]; do i=$((i+1)); [ $i -gt 3000 ] && exit 9; sleep 0.01; done; "
        "echo 'first: line 1' >&2; printf 'first: last' >&2; exit 3",
        "sh", flag},
       -1,
       {}},
      {QStringLiteral("/bin/sh"),
       {"-c", "touch \"$1\"; head -c 300000 /dev/zero | tr '\\0' x >&2", "sh", flag},
       -1,
       {}},
      {QStringLiteral("/no/such tool"), {}, -1, {}},
  };
  std::vector<QByteArray> errors(runs.size());
  runHiddenTogether(runs, [&](int i, const QByteArray& bytes) { errors[size_t(i)] += bytes; });
  EXPECT_EQ(runs[0].exitCode, 3);
  EXPECT_EQ(runs[1].exitCode, 0);
  EXPECT_EQ(runs[2].exitCode, -1);
  EXPECT_FALSE(runs[2].startError.isEmpty());
  EXPECT_EQ(errors[0], QByteArray("first: line 1\nfirst: last"));
  EXPECT_EQ(errors[1], QByteArray(300000, 'x'));
  EXPECT_TRUE(errors[2].isEmpty());
}
