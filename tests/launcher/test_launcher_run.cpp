/*
 * Exercises the launcher from the single-copy lock up to the real program. The lock is checked
 * across processes, including that a program started by the holder does not keep it. shellOpen is
 * checked for direct program starts, document hand-off to xdg-open, and its result codes.
 * runLauncher is driven through a stub host, and the built launcher is run under Xvfb with keys
 * typed by xdotool. Tests that change PATH set it back at the end, and every started script
 * reports through a marker or pid file in a ProgramFolder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher/LauncherLogic.h"
#include "launcher/ShellOpen.h"
#include "platform/SingleCopyLock.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// Prepends the shell line and gives the owner read, write and execute only, so the file can be
// started directly rather than through sh; returns the full path for use as a target.
QString makeScript(const kxt::ProgramFolder& folder, const QString& name, const QByteArray& body) {
  const QString path = folder.path(name);
  kxt::writeFile(path, "#!/bin/sh\n" + body);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// Waits for a child forked by the test; its exit code.
int reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal, such as the SIGKILL sent to the lock holder, has no exit code and
  // yields -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(LauncherLock, OneCopyPerOwnName) {
  // The process id keeps the lock names of parallel test runs apart.
  const QString name = QStringLiteral("kvx-lock-test-") + QString::number(::getpid());
  SingleCopyLock first;
  ASSERT_TRUE(first.acquire(name));
  {
    SingleCopyLock second;
    // A second lock object in the same process is refused too, so the lock excludes per name and
    // not only per process.
    EXPECT_FALSE(second.acquire(name));
    SingleCopyLock other;
    EXPECT_TRUE(other.acquire(name + QStringLiteral("-other")));
  }
}

TEST(LauncherLock, AKilledHolderFreesItAndStartedProgramsDoNotInheritIt) {
  kxt::ProgramFolder folder(false);
  const QString name = QStringLiteral("kvx-lock-kill-") + QString::number(::getpid());
  const QString pidFile = folder.path(QStringLiteral("long.pid"));
  const QString script = makeScript(folder, QStringLiteral("long.sh"),
                                    "echo $$ > '" + pidFile.toUtf8() + "'; exec >/dev/null 2>&1; exec sleep 30\n");

  // The pipe makes the parent wait until the child holds the lock and has started the script, so
  // the checks below see the settled state.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  // The child holds the lock, starts the long-running script, reports the acquire result as one
  // byte, then pauses until it is killed; _exit keeps it from running the rest of the test.
  if (holder == 0) {
    SingleCopyLock lock;
    const bool ok = lock.acquire(name);
    // The program it starts keeps running after it: it must not hold the lock.
    shellOpen(script, QString(), false);
    ::write(ready[1], ok ? "1" : "0", 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child writes its single byte.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, '1');
  {
    SingleCopyLock second;
    EXPECT_FALSE(second.acquire(name));
  }
  ::kill(holder, SIGKILL);
  // Reaping the killed holder ensures it is gone before the lock is tried again.
  reap(holder);
  SingleCopyLock after;
  EXPECT_TRUE(after.acquire(name));
  // The started program runs detached: give it time to write its pid.
  ASSERT_TRUE(kxt::waitUntil([&] { return kxt::readAll(pidFile).endsWith('\n'); }, 5000));
  const pid_t started = pid_t(kxt::readAll(pidFile).trimmed().toInt());
  EXPECT_GT(started, 0);
  // Signal 0 only tests that the process exists: the script still runs although the lock it could
  // have inherited is free.
  EXPECT_EQ(::kill(started, 0), 0);  // still running, and the lock is free all the same
  if (started > 0) ::kill(started, SIGKILL);
}

// The script's folder has a blank in its name, and the parameter string must split into three
// arguments, "-a", "b c" and d"e, with the escaped quote kept.
TEST(ShellOpen, StartsProgramsDirectlyWithSplitParameters) {
  kxt::ProgramFolder folder(false);
  const QString marker = folder.path(QStringLiteral("marker.txt"));
  const QString script = makeScript(folder, QStringLiteral("tool dir/echo.sh"),
                                    "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + marker.toUtf8() + "\"\n");
  // Any result above 32 counts as success; true says parameters were given.
  EXPECT_GT(shellOpen(script, QStringLiteral("-a \"b c\" d\\\"e"), true), 32);
  // The program runs detached, so its output is polled for up to 5000 ms.
  ASSERT_TRUE(kxt::waitUntil([&] { return !kxt::readAll(marker).isEmpty(); }, 5000));
  EXPECT_EQ(kxt::readAll(marker), QByteArray("[-a][b c][d\"e]"));

  // A missing file gives 2, a missing folder gives 3, and an empty target is treated like a
  // missing file.
  EXPECT_EQ(shellOpen(folder.root() + QStringLiteral("missing.exe"), QString(), false), 2);
  EXPECT_EQ(shellOpen(folder.root() + QStringLiteral("nofolder/missing.exe"), QString(), false), 3);
  EXPECT_EQ(shellOpen(QString(), QString(), false), 2);
}

// A fake xdg-open placed first on PATH checks that it gets the document as its first argument. It
// then exits with XDG_CODE or sleeps for "wait". The table maps its answers: 0 and a still-running
// opener count as success, 2 stays 2, and 3 and 4 become 31.
TEST(ShellOpen, DocumentsGoToXdgOpenAndItsAnswerIsMapped) {
  kxt::ProgramFolder folder(false);
  const QString doc = folder.path(QStringLiteral("doc.pdf"));
  kxt::writeFile(doc, "%PDF");
  const QString bin = folder.root() + QStringLiteral("bin");
  makeScript(folder, QStringLiteral("bin/xdg-open"),
             "[ \"$1\" = \"$XDG_EXPECT\" ] || exit 1\n"
             "[ \"$XDG_CODE\" = wait ] && sleep 5\nexit ${XDG_CODE:-0}\n");
  const QByteArray oldPath = qgetenv("PATH");
  // /usr/bin and /bin stay on PATH so the fake script's sh and sleep are still found.
  qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
  qputenv("XDG_EXPECT", QFile::encodeName(doc));
  const struct {
    const char* code;
    int expected;
  } cases[] = {{"0", 42}, {"2", 2}, {"3", 31}, {"4", 31}, {"wait", 42}};
  for (const auto& c : cases) {
    qputenv("XDG_CODE", c.code);
    const int r = shellOpen(doc, QStringLiteral("ignored"), true);
    // Success is any value above 32, so those cases are compared loosely.
    if (c.expected > 32)
      EXPECT_GT(r, 32) << c.code;
    else
      EXPECT_EQ(r, c.expected) << c.code;
  }
  // With PATH pointing at a folder without xdg-open, opening a document gives 31.
  qputenv("PATH", QFile::encodeName(folder.root() + QStringLiteral("empty")));
  EXPECT_EQ(shellOpen(doc, QString(), false), 31);
  qputenv("PATH", oldPath);
  // Maps exit code 0 with false as the first argument straight to 42, without starting anything.
  EXPECT_EQ(mapXdgOpenExit(false, 0), 42);
}

// The launcher's configuration names a program without a folder, as "File=true".
TEST(ShellOpen, BareProgramNamesAreFoundOnThePath) {
  kxt::ProgramFolder folder(false);
  const QString marker = folder.path(QStringLiteral("marker.txt"));
  makeScript(folder, QStringLiteral("bin/kvx-echo-tool"),
             "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + marker.toUtf8() + "\"\n");
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(folder.root() + QStringLiteral("bin")) + ":/usr/bin:/bin");

  // The stub never sees Shift held and shows no dialog; it collects error texts, skips sleeps and
  // forwards opening to the real shellOpen.
  struct Host : LauncherHost {
    QStringList errors;
    bool shiftHeld() override { return false; }
    bool runDialog(const QString&, QString*, QString*) override { return false; }
    void showError(const QString&, const QString& text) override { errors << text; }
    int shellOpen(const QString& target, const QString& parameters, bool hasParameters) override {
      return kx::shellOpen(target, parameters, hasParameters);
    }
    void sleepMs(int) override {}
  };
  const struct {
    const char* config;
    LauncherOutcome outcome;
  } cases[] = {
      {"[run.bin]\nFile=true\n", LauncherOutcome::Opened},
      {"[run.bin]\nFile=kvx-echo-tool\nParameter=a \"b c\"\n", LauncherOutcome::Opened},
      {"[run.bin]\nFile=kvx-no-such-program\n", LauncherOutcome::OpenFailed},
  };
  for (const auto& c : cases) {
    // The configuration file is rewritten for each case; the section name matches the name
    // runLauncher is given.
    const QString config = folder.path(QStringLiteral("setting.cfg"));
    kxt::writeFile(config, c.config);
    Host host;
    EXPECT_EQ(runLauncher(QStringLiteral("run.bin"), false, config, host), c.outcome) << c.config;
    // A bare name not found on PATH is reported with error code 2, like a missing file.
    if (c.outcome == LauncherOutcome::OpenFailed)
      EXPECT_TRUE(host.errors.value(0).startsWith(QStringLiteral("Failed to run(Error code:2)"))) << c.config;
    else
      EXPECT_TRUE(host.errors.isEmpty()) << c.config;
  }
  // The started program writes its arguments one at a time.
  EXPECT_TRUE(kxt::waitUntil([&] { return kxt::readAll(marker) == QByteArray("[a][b c]"); }, 5000))
      << kxt::readAll(marker).toStdString();
  // Only a bare name is looked up on PATH; a relative path with a slash and a URL come back
  // unchanged.
  EXPECT_EQ(resolveOpenTarget(QStringLiteral("true")), QStandardPaths::findExecutable(QStringLiteral("true")));
  EXPECT_EQ(resolveOpenTarget(QStringLiteral("./true")), QStringLiteral("./true"));
  EXPECT_EQ(resolveOpenTarget(QStringLiteral("https://example.org")), QStringLiteral("https://example.org"));
  qputenv("PATH", oldPath);
}

// The real program under a virtual X server: the message, the Shift dialog, the opening and the
// dialog asked for with --settings.
TEST(LauncherProgram, EndToEndUnderXvfb) {
  // Skips instead of failing where the X tools are absent.
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "Xvfb and xdotool are not installed";
  kxt::ProgramFolder folder(false);
  // Xvfb picks a free display itself and writes its number.
  QProcess xvfb;
  // -displayfd 1 makes Xvfb write its chosen display number to stdout, and -noreset keeps it alive
  // between the launcher runs.
  xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                      QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
  ASSERT_TRUE(xvfb.waitForStarted());
  ASSERT_TRUE(kxt::waitUntil([&] { return xvfb.canReadLine(); }, 10000));
  // The number read from the first line becomes a DISPLAY value such as ":1".
  const QString display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine()).trimmed();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  // Forces Qt's X11 backend so the launcher's windows appear on the virtual display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // Runs xdotool on the virtual display and returns its trimmed output, for example a window id or
  // name.
  auto xdotool = [&](const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAll()).trimmed();
  };
  const QString ownName = QStringLiteral("kvx-launch-") + QString::number(::getpid());
  // The copy is named ownName because the launcher's window title and its configuration section
  // both follow the file's name.
  const QString exe = folder.path(QStringLiteral("app/") + ownName);
  QFile::copy(QStringLiteral(KORVEX_LAUNCHER), exe);
  // Copying the permissions keeps the copy executable.
  QFile::setPermissions(exe, QFile::permissions(QStringLiteral(KORVEX_LAUNCHER)));
  // The configuration is expected under this working folder, in .cfg/setting.cfg.
  const QString cwd = folder.root() + QStringLiteral("app/");
  auto startLauncher = [&](QProcess& p) {
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(exe, {});
    return p.waitForStarted();
  };
  // Keys are typed once the launcher's window has the keyboard focus.
  QString window;
  // Finds the first visible window named ownName, then waits until the focused window carries that
  // name. It records the focused id and waits a further 300 ms, so typed keys reach the launcher;
  // each step must succeed for a true result.
  auto waitWindow = [&]() {
    return kxt::waitUntil(
               [&] {
                 window = xdotool({"search", "--onlyvisible", "--name", ownName}).section(QLatin1Char('\n'), 0, 0);
                 return !window.isEmpty();
               },
               10000) &&
           kxt::waitUntil(
               [&] {
                 return xdotool({"getwindowfocus", "getwindowname"}) == ownName;
               },
               5000) &&
           !(window = xdotool({"getwindowfocus"})).isEmpty() &&
           (QThread::msleep(300), true);  // the window has taken the keyboard focus
  };
  // Sends a key name or types text with 5 ms between keystrokes.
  auto keys = [&](const QString& verb, const QString& what) { xdotool({verb, "--delay", "5", what}); };

  // Nothing configured: the not-set message; Enter closes it and the launcher ends.
  QProcess first;
  ASSERT_TRUE(startLauncher(first));
  ASSERT_TRUE(waitWindow());
  keys(QStringLiteral("key"), QStringLiteral("Return"));
  EXPECT_TRUE(first.waitForFinished(5000));
  EXPECT_EQ(first.exitCode(), 0);

  // Shift held: the dialog; OK writes the configuration and opens nothing.
  xdotool({"keydown", "shift"});
  QProcess second;
  ASSERT_TRUE(startLauncher(second));
  ASSERT_TRUE(waitWindow());
  xdotool({"keyup", "shift"});
  const QString marker = folder.path(QStringLiteral("marker.txt"));
  // The script prints each argument followed by "|", so argument splitting shows in the marker.
  const QString script =
      makeScript(folder, QStringLiteral("opened.sh"), "printf '%s|' \"$@\" > \"" + marker.toUtf8() + "\"\n");
  // The target goes in the first field, then Tab moves to the parameter field.
  keys(QStringLiteral("type"), script);
  keys(QStringLiteral("key"), QStringLiteral("Tab"));
  keys(QStringLiteral("type"), QStringLiteral("one \"two three\""));
  keys(QStringLiteral("key"), QStringLiteral("Return"));
  EXPECT_TRUE(second.waitForFinished(5000));
  // The dialog writes CRLF lines under a section named after the executable.
  EXPECT_EQ(kxt::readAll(cwd + QStringLiteral(".cfg/setting.cfg")),
            "[" + ownName.toUtf8() + "]\r\nFile=" + script.toUtf8() + "\r\nParameter=one \"two three\"\r\n");
  // No marker proves that OK only saved the settings.
  EXPECT_FALSE(QFileInfo::exists(marker));

  // Started again: the script is opened with its parameters.
  QProcess third;
  // No window is expected: the launcher opens the saved target and ends, and the quoted parameter
  // arrives as one argument.
  ASSERT_TRUE(startLauncher(third));
  EXPECT_TRUE(third.waitForFinished(10000));
  EXPECT_TRUE(kxt::waitUntil([&] { return !kxt::readAll(marker).isEmpty(); }, 5000));
  EXPECT_EQ(kxt::readAll(marker), QByteArray("one|two three|"));

  // Started with --settings and no key held: the dialog again, opening nothing; OK writes the
  // new target beside the kept parameters.
  QFile::remove(marker);
  QProcess fourth;
  fourth.setProcessEnvironment(env);
  fourth.setWorkingDirectory(cwd);
  fourth.start(exe, {QStringLiteral("--settings")});
  ASSERT_TRUE(fourth.waitForStarted());
  ASSERT_TRUE(waitWindow());
  const QString other = makeScript(folder, QStringLiteral("other.sh"), "exit 0\n");
  // Selecting all replaces the old target in the field, while the parameter field is left as it
  // was.
  keys(QStringLiteral("key"), QStringLiteral("ctrl+a"));
  keys(QStringLiteral("type"), other);
  keys(QStringLiteral("key"), QStringLiteral("Return"));
  EXPECT_TRUE(fourth.waitForFinished(5000));
  EXPECT_EQ(kxt::readAll(cwd + QStringLiteral(".cfg/setting.cfg")),
            "[" + ownName.toUtf8() + "]\r\nFile=" + other.toUtf8() + "\r\nParameter=one \"two three\"\r\n");
  EXPECT_FALSE(QFileInfo::exists(marker));
  // Ends the virtual X server once all four runs are done.
  xvfb.kill();
  xvfb.waitForFinished();
}
