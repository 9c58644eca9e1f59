#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "media/ConversionCommand.h"
#include "support/TestSupport.h"
#include "util/ConsoleChunks.h"
#include "util/ProcessRunner.h"
#include "util/ProgressParser.h"
#include "util/ToolProcess.h"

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
    const QStringList args = {QStringLiteral("-c"), QStringLiteral("exit ") + QString::number(code)};
    for (auto capture :
         {ToolProcess::Capture::None, ToolProcess::Capture::ErrorOutput, ToolProcess::Capture::AllOutput})
      EXPECT_EQ(kxt::runTool(QStringLiteral("/bin/sh"), args, capture).exitCode, code);
  }
  const kxt::ToolResult missing = kxt::runTool(QStringLiteral("/no/such tool"), {});
  EXPECT_EQ(missing.exitCode, -1);
  EXPECT_FALSE(missing.startError.isEmpty());
  uint32_t pid = 0;
  EXPECT_TRUE(runHiddenDetached(QStringLiteral("/bin/true"), {}, &pid));
  EXPECT_GT(pid, 0u);
  EXPECT_FALSE(runHiddenDetached(QStringLiteral("/no/such tool"), {}));
}

TEST(Runner, ToolsGetNoStandardInput) {
  // cat ends at once on the null device; with a terminal or pipe it would wait.
  EXPECT_EQ(kxt::runTool(QStringLiteral("/bin/cat"), {}).exitCode, 0);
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
    ASSERT_EQ(kxt::runTool(QStringLiteral(KORVEX_ARGV_ECHO),
                           conversionArguments(QStringLiteral(R"(-i "%1" "%2.mp3")"), source, base))
                  .exitCode,
              0);
    EXPECT_EQ(echoedArguments(out), QStringList({"-i", source, base + QStringLiteral(".mp3")}));
  }
  qunsetenv("ARGV_ECHO_OUT");
}

TEST(Runner, ConsoleOutputIsCutIntoChunksOfAtMost1024BytesAtLineEnds) {
  const kxt::ToolResult r =
      kxt::runTool(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("printf '  Duration: 00:00:10.00, x\\n'; head -c 5000 /dev/zero | tr '\\0' a; "
                                   "printf 'frame=1 time=00:00:05.00 b\\r' >&2")});
  EXPECT_EQ(r.exitCode, 0);
  // Fed in uneven pieces, as a pipe hands them over.
  ConsoleChunker chunker;
  QByteArrayList chunks;
  for (qsizetype from = 0; from < r.output.size(); from += 700) chunks << chunker.feed(r.output.mid(from, 700));
  chunks << chunker.flush();
  DurationAndTime s;
  QByteArray joined;
  for (const QByteArray& c : chunks) {
    EXPECT_LE(c.size(), 1024);
    GetDurationAndTime(normaliseLineEnds(QString::fromUtf8(c)), s);
    joined += c;
  }
  EXPECT_EQ(joined, r.output);
  EXPECT_EQ(joined.size(), 27 + 5000 + 27);
  // The progress line is never cut in two: it comes whole in the chunk after the long one.
  EXPECT_EQ(s.iDuration, 1000);
  EXPECT_EQ(s.iTime, 500);
  EXPECT_TRUE(chunks.first().endsWith('\n'));
}

TEST(Runner, ToolsRunSideBySideAndKeepTheirOwnErrorOutput) {
  QTemporaryDir tmp;
  const QString flag = tmp.path() + QStringLiteral("/second has started");
  // The first tool ends only once the second one has run: one after the other, it would
  // give up with 9.
  const QList<QStringList> args = {
      {"-c",
       "i=0; while [ ! -e \"$1\" ]; do i=$((i+1)); [ $i -gt 3000 ] && exit 9; sleep 0.01; done; "
       "echo 'first: line 1' >&2; printf 'first: last' >&2; echo 'not reported'; exit 3",
       "sh", flag},
      {"-c", "touch \"$1\"; head -c 300000 /dev/zero | tr '\\0' x >&2", "sh", flag},
  };
  std::vector<std::unique_ptr<ToolProcess>> tools;
  std::vector<QByteArray> errors(2);
  std::vector<int> codes(2, -5);
  for (size_t i = 0; i < 2; ++i) {
    tools.push_back(std::make_unique<ToolProcess>());
    QObject::connect(tools[i].get(), &ToolProcess::output, [&errors, i](const QByteArray& b) { errors[i] += b; });
    QObject::connect(tools[i].get(), &ToolProcess::finished, [&codes, i](int code) { codes[i] = code; });
  }
  for (size_t i = 0; i < 2; ++i)
    tools[i]->start(QStringLiteral("/bin/sh"), args[int(i)], ToolProcess::Capture::ErrorOutput);
  ASSERT_TRUE(kxt::waitUntil([&] { return codes[0] != -5 && codes[1] != -5; }, 60000));
  EXPECT_EQ(codes[0], 3);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(errors[0], QByteArray("first: line 1\nfirst: last"));
  EXPECT_EQ(errors[1], QByteArray(300000, 'x'));
}

TEST(Runner, AToolEndedByKorvexReportsNothingMore) {
  ToolProcess tool;
  bool reported = false;
  QObject::connect(&tool, &ToolProcess::finished, [&] { reported = true; });
  tool.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(tool.running());
  tool.end();
  EXPECT_FALSE(tool.running());
  QTest::qWait(100);
  EXPECT_FALSE(reported);
}

namespace {
// A process of the group that is not a zombie.
bool liveGroupMember(qint64 group) {
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // After the command's closing parenthesis: state, parent, group.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() > 2 && f[0] != "Z" && f[2].toLongLong() == group) return true;
  }
  return false;
}
}  // namespace

TEST(Runner, TerminateReturnsAtOnceAndTheToolWithItsChildrenIsGoneAfterwards) {
  QTemporaryDir tmp;
  // One tool goes on SIGTERM; the other and its child ignore it and go only on the kill that
  // follows the grace time.
  const struct { const char* script; } cases[] = {{"sleep 60 & wait"}, {"trap '' TERM; sleep 60 & wait; sleep 60"}};
  for (const auto& c : cases) {
    ToolProcess tool;
    bool reported = false;
    bool gone = false;
    QObject::connect(&tool, &ToolProcess::finished, [&] { reported = true; });
    QObject::connect(&tool, &ToolProcess::gone, [&] { gone = true; });
    tool.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)});
    ASSERT_TRUE(tool.running());
    const qint64 group = tool.processId();
    tool.terminate(200);
    // Back before the tool could have reacted: the signal is sent, nothing is waited for.
    EXPECT_FALSE(gone);
    ASSERT_TRUE(kxt::waitUntil([&] { return gone; }, 20000)) << c.script;
    EXPECT_FALSE(tool.running());
    EXPECT_FALSE(reported);
    // Its child went with it.
    EXPECT_TRUE(kxt::waitUntil([&] { return !liveGroupMember(group); }, 20000)) << c.script;
  }
}
