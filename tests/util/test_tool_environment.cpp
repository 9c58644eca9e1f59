/*
 * Checks that programs started by this program and its launcher do not inherit the variables the
 * portable starter sets. One test feeds entry lists to toolEnvironment. One reads the starter's C
 * source and checks each setenv name against portableStartVariables. The last sets such variables
 * in this process, starts a small shell script four different ways, and reads back the environment
 * each copy wrote with env -0.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include <cstdlib>

#include "launcher/ShellOpen.h"
#include "platform/ToolEnvironment.h"
#include "support/TestSupport.h"
#include "util/ProcessRunner.h"
#include "util/ToolProcess.h"

using namespace kx;

namespace {

// Sets variables for one test and puts the earlier state back afterwards.
class ScopedVariables {
 public:
  // For each name, the earlier value and whether the variable was set at all are saved before it
  // is overwritten. This lets the destructor tell a variable that was empty from one that was
  // absent.
  explicit ScopedVariables(const std::vector<std::pair<QByteArray, QByteArray>>& values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name.constData());
      saved_.push_back({name, before ? QByteArray(before) : QByteArray(), before != nullptr});
      ::setenv(name.constData(), value.constData(), 1);
    }
  }
  // A variable that was absent before is unset again rather than set to an empty value.
  ~ScopedVariables() {
    for (const Saved& s : saved_) {
      if (s.wasSet)
        ::setenv(s.name.constData(), s.value.constData(), 1);
      else
        ::unsetenv(s.name.constData());
    }
  }

 private:
  // The value alone cannot show whether the variable was unset or set to empty, so wasSet records
  // it.
  struct Saved {
    QByteArray name, value;
    bool wasSet;
  };
  std::vector<Saved> saved_;
};

// The environment a tool wrote with `env -0`, one NAME=value entry each.
QByteArrayList environmentIn(const QString& file) {
  // env -0 ends every entry with a NUL, so splitting leaves an empty piece after the last entry.
  // Removing empty pieces drops it, and empty output gives an empty list.
  QByteArrayList entries = kxt::readAll(file).split('\0');
  entries.removeAll(QByteArray());
  return entries;
}

// The name must be followed by "=", so a longer name such as GCONV_PATHS does not count as
// GCONV_PATH.
bool hasVariable(const QByteArrayList& entries, const QByteArray& name) {
  for (const QByteArray& e : entries)
    if (e.startsWith(name + '=')) return true;
  return false;
}

}  // namespace

// The rows show that a listed name is dropped wherever it appears, however often, and even with an
// empty value. Matching is on the whole name and its letter case. All other entries keep their
// order and bytes.
TEST(ToolEnvironment, LeavesOutThePortableStartsVariablesAndKeepsEveryOtherEntryAsItIs) {
  const struct {
    QByteArrayList given, expected;
  } cases[] = {
      {{}, {}},
      {{"HOME=/home/u", "PATH=/usr/bin:/bin"}, {"HOME=/home/u", "PATH=/usr/bin:/bin"}},
      {{"GCONV_PATH=/media/stick/Korvex-portable/lib/gconv", "LANG=C.UTF-8"}, {"LANG=C.UTF-8"}},
      {{"QT_QUICK_BACKEND=software", "DISPLAY=:0", "GCONV_PATH="}, {"DISPLAY=:0"}},
      {{"QTWEBENGINEPROCESS_PATH=/media/stick/Korvex-portable/lib/libexec/QtWebEngineProcess-linux.exe", "X=1"},
       {"X=1"}},
      {{"GCONV_PATH=/a", "X=1", "GCONV_PATH=/b"}, {"X=1"}},
      // Names count whole and with their letter case.
      {{"GCONV_PATHS=/x", "MY_GCONV_PATH=/x", "gconv_path=/x", "QT_QUICK_BACKEND_X=1"},
       {"GCONV_PATHS=/x", "MY_GCONV_PATH=/x", "gconv_path=/x", "QT_QUICK_BACKEND_X=1"}},
      // Values that are no text, and odd entries, pass as their bytes.
      {{"NAME=\xff\xfe", "NOEQUALS", "A=b=c", "=x"}, {"NAME=\xff\xfe", "NOEQUALS", "A=b=c", "=x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(toolEnvironment(c.given), c.expected) << c.given.join(' ').constData();
}

// The starter of the portable folder and Korvex agree on the variables: every variable the
// starter sets is one that Korvex keeps from its tools.
TEST(ToolEnvironment, KnowsEveryVariableThePortableStarterSets) {
  // KORVEX_SOURCE_DIR is a macro, so the starter's source is read from the source tree named at
  // build time.
  const QString starter = QString::fromUtf8(kxt::readAll(QStringLiteral(KORVEX_SOURCE_DIR "/dist/portable/start.c")));
  // Captures the first quoted argument of each setenv call; a name passed in any other form would
  // not be found.
  static const QRegularExpression setenvCall(QStringLiteral("setenv\\(\"([^\"]+)\""));
  QByteArrayList set;
  for (auto m = setenvCall.globalMatch(starter); m.hasNext();) set << m.next().captured(1).toLatin1();
  // Without this check, a pattern that matched nothing would let the loop below pass with no names
  // checked.
  ASSERT_FALSE(set.isEmpty());
  for (const QByteArray& name : set) EXPECT_TRUE(portableStartVariables().contains(name)) << name.constData();
}

// Each way Korvex and the launcher start a program hands over the environment without the
// portable start's variables, and with every other variable unchanged.
TEST(ToolEnvironment, ProgramsStartedByKorvexAndTheLauncherDoNotSeeThePortableStartsVariables) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // GCONV_PATH points into the temporary folder. The third variable holds non-UTF-8 bytes and a
  // blank, to show that a kept value arrives byte for byte.
  const ScopedVariables variables({{"GCONV_PATH", QFile::encodeName(dir.path()) + "/lib/gconv"},
                                   {"QT_QUICK_BACKEND", "software"},
                                   {"KORVEX_TEST_VALUE", "\xff\xfe kept"}});
  const QString tool = dir.filePath(QStringLiteral("tool"));
  // The script writes to a ".part" file and then renames it, so each result file appears only when
  // it is complete.
  kxt::writeFile(tool, "#!/bin/sh\nenv -0 > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
  QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  const QString waited = dir.filePath(QStringLiteral("waited"));
  const QString detached = dir.filePath(QStringLiteral("detached"));
  const QString captured = dir.filePath(QStringLiteral("captured"));
  const QString opened = dir.filePath(QStringLiteral("opened"));
  // Four routes are tested: a run that is waited on without capture, a hidden detached start, a
  // run with the default capture, and the launcher's shell open with the target path quoted. A
  // shell-open result above 32 counts as started.
  EXPECT_EQ(kxt::runTool(tool, {waited}, ToolProcess::Capture::None).exitCode, 0);
  EXPECT_TRUE(runHiddenDetached(tool, {detached}));
  EXPECT_EQ(kxt::runTool(tool, {captured}).exitCode, 0);
  EXPECT_GT(shellOpen(tool, QLatin1Char('"') + opened + QLatin1Char('"'), true), 32);
  // The detached and shell-opened copies are not waited on, so the test polls for up to 10 s until
  // both files exist.
  ASSERT_TRUE(kxt::waitUntil([&] { return QFile::exists(detached) && QFile::exists(opened); }, 10000));

  for (const QString& file : {waited, detached, captured, opened}) {
    const QByteArrayList seen = environmentIn(file);
    EXPECT_FALSE(hasVariable(seen, "GCONV_PATH")) << qPrintable(file);
    EXPECT_FALSE(hasVariable(seen, "QT_QUICK_BACKEND")) << qPrintable(file);
    EXPECT_TRUE(seen.contains("KORVEX_TEST_VALUE=\xff\xfe kept")) << qPrintable(file);
    // PATH must arrive unchanged, so keeping PATH is not confused with dropping the starter's
    // variables.
    EXPECT_TRUE(seen.contains("PATH=" + qgetenv("PATH"))) << qPrintable(file);
  }
}
