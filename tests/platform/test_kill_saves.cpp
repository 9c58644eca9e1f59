#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QSet>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/SettingsFile.h"
#include "launcher/LauncherLogic.h"
#include "support/SafetySupport.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// One save of the version numbered i; the loop alternates between two versions.
bool saveVersion(bool settings, const QString& path, int i) {
  const bool odd = i % 2 != 0;
  if (settings) {
    PackagingControls c;
    c.autoDetection = odd;
    c.tvStream = !odd;
    c.savePathType = odd ? 3 : 1;
    c.userFolder = QStringLiteral("/media/a much longer user folder that makes the odd version longer");
    return saveSettingsFile(path, c).written;
  }
  return saveLauncherConfig(path, QStringLiteral("run.bin"),
                            odd ? QStringLiteral("/opt/odd/app") : QStringLiteral("/opt/even"),
                            odd ? QStringLiteral("--odd parameters") : QStringLiteral("--even"));
}

// A child process that saves over and over until it is killed; it writes one byte to the
// pipe after its first save.
pid_t startSaveLoop(bool settings, const QString& path, int* readEnd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    for (int i = 0;; ++i) {
      if (!saveVersion(settings, path, i)) ::_exit(1);
      if (i == 0 && ::write(fds[1], "r", 1) != 1) ::_exit(1);
    }
  }
  ::close(fds[1]);
  *readEnd = fds[0];
  return pid;
}

}  // namespace

// Saves are killed at random moments: afterwards the file is always one complete version,
// and the next save removes the temporary files the kills left behind.
TEST(KilledSaves, LeaveACompleteFileAndNoLeftoversAfterTheNextSave) {
  const struct {
    bool settings;
    QByteArray initial;
  } files[] = {
      {true,
       "\xEF\xBB\xBF"
       "Encryption_name_extension=.mp4\r\nUsb_Key_Protection_Flg=ON\r\nStream_Protection_Flg=OFF\r\n"
       "SavePath_Type=1\r\nSavePath_Value=\r\nkept=\xFF\r\n"},
      {false, "\xEF\xBB\xBF[Set]\r\nedit_permission=on\r\n[run.bin]\r\nFile=/opt/first\r\nParameter=\r\n"},
  };
  for (const auto& file : files) {
    const char* name = file.settings ? "settings" : "profile";
    kxt::ProgramFolder folder(false);
    // The two versions, as this process writes them.
    const QString scratch = folder.path(QStringLiteral("scratch/setting.cfg"));
    kxt::writeFile(scratch, file.initial);
    QList<QByteArray> versions;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(saveVersion(file.settings, scratch, i));
      versions << kxt::readAll(scratch);
    }
    ASSERT_EQ(versions[0], versions[2]) << name;
    ASSERT_NE(versions[0], versions[1]) << name;
    const QSet<QByteArray> allowed{versions[0], versions[1]};

    const QString dir = folder.root() + QStringLiteral("target");
    // A kill is not a power cut: what the file looks like afterwards does not depend on the
    // syncs, so a tmpfs, where they cost nothing, keeps the many trials quick. Without
    // one the trials run on the temporary folder's own file system.
    const kxt::TmpfsMount mount(dir, 1024);
    const QString path = dir + QStringLiteral("/setting.cfg");
    kxt::writeFile(path, file.initial);
    int leftovers = 0;
    for (int trial = 0; trial < 150; ++trial) {
      int readEnd = -1;
      const pid_t pid = startSaveLoop(file.settings, path, &readEnd);
      ASSERT_GT(pid, 0);
      char ready = 0;
      const bool running = ::read(readEnd, &ready, 1) == 1;
      ::close(readEnd);
      ::usleep(useconds_t(QRandomGenerator::global()->bounded(2000)));
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(running && WIFSIGNALED(status)) << name << ": the save loop stopped on its own";
      const QByteArray now = kxt::readAll(path);
      ASSERT_TRUE(allowed.contains(now)) << name << " trial " << trial << ": " << now.constData();
      const qsizetype temps = kxt::safeWriteTemps(dir, QStringLiteral("setting.cfg")).size();
      ASSERT_LE(temps, 1);
      leftovers += int(temps);
    }
    std::printf("%s: %d of 150 kills left a temporary file behind\n", name, leftovers);
    EXPECT_TRUE(saveVersion(file.settings, path, 0));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"setting.cfg"}));
  }
}
