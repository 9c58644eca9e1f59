/*
 * Drives runLauncher through FakeHost, which logs each host call as a string in call order, so
 * every test compares the exact sequence of dialogs, errors, shell opens and sleeps with an
 * expected list. Each case writes its configuration into a fresh program folder, runs the launcher
 * under the name "run.bin" and checks both the returned outcome and the log. The tests cover the
 * decision table, the "--settings" argument, what the dialog saves, the already-running case and
 * how the own name is taken from a cut path.
 */
#include <gtest/gtest.h>

#include "launcher/LauncherLogic.h"
#include "launcher/ProfileFile.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// The first five fields are inputs set before a run; calls is the only output, read back after it.
struct FakeHost : LauncherHost {
  bool shift = false;
  bool dialogOk = true;
  QString dialogFile, dialogParameter;
  int shellResult = 42;
  QStringList calls;
  bool shiftHeld() override { return shift; }
  bool runDialog(const QString& ownName, QString* file, QString* parameter) override {
    // Logs the values the launcher hands in before overwriting them with the dialog's answers, so
    // "dialog:run.bin|/a/app|" shows the stored File and an empty Parameter.
    calls << QStringLiteral("dialog:") + ownName + QLatin1Char('|') + *file + QLatin1Char('|') + *parameter;
    *file = dialogFile;
    *parameter = dialogParameter;
    return dialogOk;
  }
  void showError(const QString& caption, const QString& text) override {
    calls << caption + QStringLiteral(":") + text;
  }
  int shellOpen(const QString& target, const QString& parameters, bool hasParameters) override {
    // The "|parameters" part appears only when hasParameters is true, which tells a File-only
    // entry ("open:/a/app") apart from one whose Parameter is empty.
    calls << QStringLiteral("open:") + target + (hasParameters ? QStringLiteral("|") + parameters : QString());
    return shellResult;
  }
  void sleepMs(int ms) override { calls << QStringLiteral("sleep:") + QString::number(ms); }
};

}  // namespace

TEST(LauncherLogic, Decisions) {
  // A Parameter without File becomes the open target; edit_permission "off", "Off" or "OFFLINE"
  // makes a held Shift ignored; result 42 gives Opened while 2 and 31 give OpenFailed, whose error
  // names both keys and is logged before the one-second sleep; a section for another name counts
  // as not set.
  const struct {
    const char* config;
    bool shift;
    int shellResult;
    LauncherOutcome outcome;
    QStringList calls;
  } cases[] = {
      {"",
       false,
       42,
       LauncherOutcome::NotSet,
       {"run.bin:Launch application is not set.\r\nSetting: Shift key + run.bin"}},
      {"[run.bin]\nFile=/a/app\nParameter=-x \"y z\"\n",
       false,
       42,
       LauncherOutcome::Opened,
       {"open:/a/app|-x \"y z\"", "sleep:1000"}},
      {"[run.bin]\nFile=/a/app\n", false, 42, LauncherOutcome::Opened, {"open:/a/app", "sleep:1000"}},
      {"[run.bin]\nParameter=/docs/a.pdf\n", false, 42, LauncherOutcome::Opened, {"open:/docs/a.pdf", "sleep:1000"}},
      {"[run.bin]\nFile=/a/app\n", true, 42, LauncherOutcome::Dialog, {"dialog:run.bin|/a/app|"}},
      {"[run.bin]\nFile=/a/app\n[Set]\nedit_permission=off\n",
       true,
       42,
       LauncherOutcome::Opened,
       {"open:/a/app", "sleep:1000"}},
      {"[run.bin]\nFile=/a/app\n[Set]\nedit_permission=OFFLINE\n",
       true,
       42,
       LauncherOutcome::Opened,
       {"open:/a/app", "sleep:1000"}},
      {"[Set]\nedit_permission=Off\n",
       false,
       2,
       LauncherOutcome::OpenFailed,
       {"open:", "run.bin:Failed to run(Error code:2).\n\nAutoRunFile:\nParameter:\n", "sleep:1000"}},
      {"[run.bin]\nFile=/gone\nParameter=p\n",
       false,
       31,
       LauncherOutcome::OpenFailed,
       {"open:/gone|p", "run.bin:Failed to run(Error code:31).\n\nAutoRunFile:/gone\nParameter:p\n", "sleep:1000"}},
      {"[other.bin]\nFile=/a/app\n",
       false,
       42,
       LauncherOutcome::NotSet,
       {"run.bin:Launch application is not set.\r\nSetting: Shift key + run.bin"}},
  };
  for (const auto& c : cases) {
    kxt::ProgramFolder folder(false);
    const QString path = folder.path(QStringLiteral(".cfg/setting.cfg"));
    // An empty configuration writes no file at all, so the first case covers a missing file rather
    // than an empty one.
    if (*c.config) kxt::writeFile(path, c.config);
    FakeHost host;
    host.shift = c.shift;
    host.shellResult = c.shellResult;
    EXPECT_EQ(runLauncher(QStringLiteral("run.bin"), false, path, host), c.outcome) << c.config;
    EXPECT_EQ(host.calls, c.calls) << c.config;
  }
}

// "--settings" asks for the dialog as a held Shift key does (under Wayland the key cannot be
// read at start); editing switched off refuses both alike.
TEST(LauncherLogic, SettingsArgumentActsAsAHeldShiftKey) {
  const char* configured = "[run.bin]\nFile=/a/app\n";
  const struct {
    QStringList arguments;
    // What settingsRequested returns on its own: only the exact argument "--settings", at any
    // position, counts.
    bool requested;
    const char* config;
    LauncherOutcome outcome;
    QStringList calls;
  } cases[] = {
      {{"--settings"}, true, configured, LauncherOutcome::Dialog, {"dialog:run.bin|/a/app|"}},
      {{"other", "--settings"}, true, "", LauncherOutcome::Dialog, {"dialog:run.bin||"}},
      {{"--settings"},
       true,
       "[run.bin]\nFile=/a/app\n[Set]\nedit_permission=OFF\n",
       LauncherOutcome::Opened,
       {"open:/a/app", "sleep:1000"}},
      {{"--setting"}, false, configured, LauncherOutcome::Opened, {"open:/a/app", "sleep:1000"}},
      {{"-settings"}, false, configured, LauncherOutcome::Opened, {"open:/a/app", "sleep:1000"}},
      {{}, false, configured, LauncherOutcome::Opened, {"open:/a/app", "sleep:1000"}},
  };
  for (const auto& c : cases) {
    kxt::ProgramFolder folder(false);
    const QString path = folder.path(QStringLiteral(".cfg/setting.cfg"));
    if (*c.config) kxt::writeFile(path, c.config);
    FakeHost host;
    // Every dialog here is cancelled, yet the outcome is still Dialog and no open follows it.
    host.dialogOk = false;
    EXPECT_EQ(settingsRequested(c.arguments), c.requested) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(runLauncher(QStringLiteral("run.bin"), false, path, host, c.arguments), c.outcome)
        << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(host.calls, c.calls) << c.arguments.join(u' ').toStdString();
  }
}

TEST(LauncherLogic, DialogOkWritesBothKeysAndCancelWritesNothing) {
  kxt::ProgramFolder folder(false);
  // The cwd/.cfg folder does not exist beforehand; the file read back after OK shows the save
  // creates it.
  const QString path = folder.root() + QStringLiteral("cwd/.cfg/setting.cfg");
  FakeHost host;
  host.shift = true;
  host.dialogOk = false;
  host.dialogFile = QStringLiteral("/x");
  runLauncher(QStringLiteral("run.bin"), false, path, host);
  EXPECT_FALSE(QFileInfo::exists(path));

  host.dialogOk = true;
  host.dialogFile = QStringLiteral("/opt/player");
  host.dialogParameter = QStringLiteral("--full \"a b\"");
  EXPECT_EQ(runLauncher(QStringLiteral("run.bin"), false, path, host), LauncherOutcome::Dialog);
  // Saved with CRLF line ends, File before Parameter, under a section named after the launcher.
  EXPECT_EQ(kxt::readAll(path), QByteArray("[run.bin]\r\nFile=/opt/player\r\nParameter=--full \"a b\"\r\n"));
  EXPECT_FALSE(host.calls.join(QLatin1Char(' ')).contains(QStringLiteral("open:")));

  FakeHost again;
  runLauncher(QStringLiteral("run.bin"), false, path, again);
  EXPECT_EQ(again.calls.value(0), QStringLiteral("open:/opt/player|--full \"a b\""));
  FakeHost running;
  // With the running flag true the launcher returns before asking the host anything, not even
  // whether Shift is held.
  EXPECT_EQ(runLauncher(QStringLiteral("run.bin"), true, path, running), LauncherOutcome::AlreadyRunning);
  EXPECT_TRUE(running.calls.isEmpty());
}

TEST(LauncherLogic, OwnNameComesFromTheCutPath) {
  EXPECT_EQ(launcherOwnName(QStringLiteral("/opt/tools/launcher")), QStringLiteral("launcher"));
  // The 120-character folder name makes the full path long enough to be cut inside the file name,
  // so only "launche" remains.
  const QString longPath = QStringLiteral("/") + QString(120, QLatin1Char('d')) + QStringLiteral("/launcher-copy");
  EXPECT_EQ(launcherOwnName(longPath), QStringLiteral("launche"));
}
