/*
 * Tests process lookup by executable name, ending a tool together with its own children, and the
 * 64-bit check. Copies of system programs get distinctive names in a scratch folder, so the
 * process table holds known entries. gone reads /proc to tell an ended process from a live one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

#include "platform/ProcessTable.h"
#include "support/TestSupport.h"
#include "util/ProcessRunner.h"
#include "util/ToolProcess.h"

using namespace kx;

namespace {

// The owner gains execute permission while the source's other permission bits are kept.
QString copyExecutable(const kxt::ProgramFolder& folder, const QString& from, const QString& name) {
  const QString to = folder.path(name);
  QFile::copy(from, to);
  QFile::setPermissions(to, QFile::permissions(from) | QFileDevice::ExeOwner);
  return to;
}

// Ended: no such process, or only its zombie left.
bool gone(qint64 pid) {
  // A missing stat file reads as empty. The state Z after the command's closing parenthesis marks
  // a zombie.
  const QByteArray stat = kxt::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
  return stat.isEmpty() || stat.contains(") Z ");
}

}  // namespace

TEST(Processes, FindProcessCountsCopiesByExecutableName) {
  kxt::ProgramFolder folder(false);
  // The test's own pid makes the name unique, so other runs cannot match it.
  const QString name = QStringLiteral("kvxsleep") + QString::number(::getpid());
  const QString first = copyExecutable(folder, QStringLiteral("/bin/sleep"), QStringLiteral("a/") + name);
  const QString other = copyExecutable(folder, QStringLiteral("/bin/sleep"), QStringLiteral("b/other") + name);
  const QString second = copyExecutable(folder, QStringLiteral("/bin/sleep"), QStringLiteral("c/") + name.toUpper());

  QProcess p1, p2, p3;
  p1.start(first, {QStringLiteral("30")});
  p2.start(other, {QStringLiteral("30")});
  ASSERT_TRUE(p1.waitForStarted() && p2.waitForStarted());
  // The copy whose name only contains the name is not counted. With one match FindProcess is
  // false, and with two it is true.
  EXPECT_EQ(countUserProcessesNamed(name), 1);
  EXPECT_FALSE(FindProcess(name));
  p3.start(second, {QStringLiteral("30")});
  ASSERT_TRUE(p3.waitForStarted());
  // The added .exe suffix and the upper-case spelling still match both copies.
  EXPECT_EQ(countUserProcessesNamed(name + QStringLiteral(".exe")), 2);
  EXPECT_TRUE(FindProcess(name.toUpper()));
  for (QProcess* p : {&p1, &p2, &p3}) p->kill();
  for (QProcess* p : {&p1, &p2, &p3}) p->waitForFinished();
  EXPECT_FALSE(FindProcess(name));
}

TEST(Processes, AnEndedToolGoesWithItsChildrenAndNothingElse) {
  kxt::ProgramFolder folder(false);
  // The copy is given the tool's name, and the foreign process runs under the same name.
  const QString tool = copyExecutable(folder, QStringLiteral("/bin/sh"), QStringLiteral("FFMPeg"));
  const QString childPidFile = folder.path(QStringLiteral("child.pid"));
  // Somebody else's process of the same name must survive.
  QProcess foreign;
  foreign.start(tool, {QStringLiteral("-c"), QStringLiteral("sleep 30")});
  ASSERT_TRUE(foreign.waitForStarted());

  ToolProcess ours;
  ours.start(tool, {QStringLiteral("-c"),
                    QStringLiteral("sleep 30 & echo $! > '") + childPidFile + QStringLiteral("'; wait")});
  // The script writes the pid once the background sleep exists. Waiting for the trailing newline
  // ensures the number is complete.
  ASSERT_TRUE(kxt::waitUntil([&] { return kxt::readAll(childPidFile).endsWith('\n'); }, 10000));
  ours.end();
  EXPECT_FALSE(ours.running());
  const qint64 child = kxt::readAll(childPidFile).trimmed().toLongLong();
  ASSERT_GT(child, 0);
  // The child must end, or be left only as a zombie, while the foreign process is still running.
  EXPECT_TRUE(kxt::waitUntil([&] { return gone(child); }, 3000));
  EXPECT_EQ(foreign.state(), QProcess::Running);
  foreign.kill();
  foreign.waitForFinished();
}

// Checked only on 64-bit architectures; elsewhere the test asserts nothing.
TEST(Processes, IsWin64FollowsTheOperatingSystem) {
#if defined(__x86_64__) || defined(__aarch64__)
  EXPECT_TRUE(IsWin64());
#endif
}
