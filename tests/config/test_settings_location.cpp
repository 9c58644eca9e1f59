/*
 * Tests where settings are read from and saved to. settingsFileToRead prefers an existing per-user
 * copy, otherwise the file beside the program. settingsSaveTarget keeps saves beside the program
 * while the user can write there, through the file or its folder; otherwise it targets the
 * per-user folder and names the beside file as the copy source. Layout builds both places under a
 * temporary root, and permission cases run through runUnprivileged so that root's access cannot
 * hide a refused write.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/SettingsLocation.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// Root may write anywhere: permission cases run in a child as an unprivileged user.
int runUnprivileged(const std::function<int()>& body) {
  // The child's exit code is body's result. It is 100 when privileges cannot be dropped, and the
  // parent returns -1 when the child did not exit normally.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The supplementary groups are cleared first, while the process is still root; setgid and
    // setuid follow in the only order that can succeed.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void chmodPath(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }
void giveToUnprivileged(const QString& path) {
  // Only root can hand the path over. A normal user running the tests already owns what it
  // created.
  if (::geteuid() == 0) ::chown(QFile::encodeName(path).constData(), 65534, 65534);
}

const QByteArray kShipped =
    "\xEF\xBB\xBF"
    "Encryption_name_extension=.mp4\r\nUsb_Key_Protection_Flg=ON\r\nSavePath_Type=1\r\n";
// kSaved is kShipped saved with kChanged: Usb turns OFF, Type becomes 3 and a Value line with the
// folder is appended.
const QByteArray kSaved =
    "\xEF\xBB\xBF"
    "Encryption_name_extension=.mp4\r\nUsb_Key_Protection_Flg=OFF\r\nSavePath_Type=3\r\n"
    "SavePath_Value=/media/out\r\n";
const PackagingControls kChanged{false, false, 3, QStringLiteral("/media/out")};

// A program folder with its settings file and a per-user folder the unprivileged user owns.
struct Layout {
  // Members initialize in declaration order, so each path below is built from the ones declared
  // above it.
  kxt::ProgramFolder folder{false};
  QString programDir = folder.programDir();
  QString beside = settingsFilePath(programDir);
  QString home = folder.root() + QStringLiteral("home/");
  QString userDir = home + QStringLiteral(".config/korvex/");
  QString perUser = userDir + QStringLiteral("KorvexSet.cfg");

  // Only home is created, not userDir, so tests can check that the per-user folder appears only
  // when a save needs it. Giving the root 0755 lets the unprivileged user walk down to home.
  Layout() {
    kxt::writeFile(beside, kShipped);
    QDir().mkpath(home);
    chmodPath(folder.root(), 0755);
    giveToUnprivileged(home);
  }
  // As an installed tree: the user can write neither the file nor its folder.
  void lockProgramFolder() const {
    chmodPath(beside, 0444);
    chmodPath(folder.configDir(), 0555);
  }
  // Restoring the write bit lets the temporary tree be removed after a test locked it.
  ~Layout() { chmodPath(folder.configDir(), 0755); }
};

}  // namespace

// An absolute first argument is used with or without a trailing slash. An empty or relative one
// falls back to home plus "/.config/korvex/".
TEST(SettingsLocation, PerUserFolder) {
  const struct {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/x/cfg", "/home/u", "/x/cfg/korvex/"},
      {"/x/cfg/", "/home/u", "/x/cfg/korvex/"},
      {"", "/home/u", "/home/u/.config/korvex/"},
      {"relative/cfg", "/home/u", "/home/u/.config/korvex/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(userConfigDirFrom(QString::fromUtf8(c.xdg), QString::fromUtf8(c.home)), QString::fromUtf8(c.expected))
        << c.xdg;
}

// The file is still read from beside the program before any save. The unprivileged first save
// targets perUser and copies from beside, producing kSaved while beside keeps kShipped. The second
// save rewrites the copy, which still holds the Encryption line it took from beside.
TEST(SettingsLocation, InstalledTreeGetsAPerUserCopyOnTheFirstSave) {
  Layout l;
  l.lockProgramFolder();
  EXPECT_EQ(settingsFileToRead(l.programDir, l.userDir), l.beside);
  const int code = runUnprivileged([&] {
    const SettingsSaveTarget t = settingsSaveTarget(l.programDir, l.userDir);
    if (t.path != l.perUser || t.copyFrom != l.beside) return 1;
    const SaveResult r = saveSettings(l.programDir, l.userDir, kChanged);
    return r.ok && r.written ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(kxt::readAll(l.perUser), kSaved);
  EXPECT_EQ(kxt::readAll(l.beside), kShipped);
  // From now on the per-user copy is read and written.
  EXPECT_EQ(settingsFileToRead(l.programDir, l.userDir), l.perUser);
  EXPECT_EQ(runUnprivileged([&] {
              return saveSettings(l.programDir, l.userDir, {true, false, 2, QString()}).written ? 0 : 1;
            }),
            0);
  EXPECT_EQ(kxt::readAll(l.perUser), QByteArray("\xEF\xBB\xBF"
                                                "Encryption_name_extension=.mp4\r\nUsb_Key_Protection_Flg=ON\r\n"
                                                "SavePath_Type=2\r\nSavePath_Value=\r\n"));
  EXPECT_EQ(kxt::readAll(l.beside), kShipped);
}

// Any one way to write beside the program is enough to save there. In the third case the folder is
// read-only but the file itself is writable.
TEST(SettingsLocation, WritableProgramFolderKeepsItsSettingsBesideTheProgram) {
  const struct {
    const char* name;
    mode_t fileMode;
    mode_t folderMode;
  } cases[] = {
      {"writable file and folder", 0644, 0755},
      {"read-only file in a writable folder", 0444, 0755},
      {"writable file in a read-only folder", 0666, 0555},
  };
  for (const auto& c : cases) {
    Layout l;
    chmodPath(l.beside, c.fileMode);
    chmodPath(l.folder.configDir(), c.folderMode);
    // The unprivileged user writes through group and other bits only where the case allows it.
    if (::geteuid() == 0) {
      giveToUnprivileged(l.folder.configDir());
      giveToUnprivileged(l.beside);
    }
    EXPECT_EQ(runUnprivileged([&] { return settingsSaveTarget(l.programDir, l.userDir).path == l.beside ? 0 : 1; }), 0)
        << c.name;
    // Saving beside the program must not create the per-user folder.
    EXPECT_FALSE(QFileInfo::exists(l.userDir)) << c.name;
  }
}

// The copy wins even though the program folder here is writable. It is rewritten from its own
// contents, with no Encryption line, and its LF endings become CRLF.
TEST(SettingsLocation, APerUserCopyWinsWhereverItExists) {
  Layout l;
  const QByteArray own = "Usb_Key_Protection_Flg=ON\nSavePath_Type=2\n";
  kxt::writeFile(l.perUser, own);
  EXPECT_EQ(settingsFileToRead(l.programDir, l.userDir), l.perUser);
  const SaveResult r = saveSettings(l.programDir, l.userDir, kChanged);
  EXPECT_TRUE(r.ok && r.written);
  EXPECT_EQ(kxt::readAll(l.perUser), QByteArray("\xEF\xBB\xBF"
                                                "Usb_Key_Protection_Flg=OFF\r\nSavePath_Type=3\r\n"
                                                "SavePath_Value=/media/out\r\n"));
  EXPECT_EQ(kxt::readAll(l.beside), kShipped);
}

// With no file beside the program and none per user, the save reports ok and not written, and
// creates neither place.
TEST(SettingsLocation, NoSettingsFileAnywhereCreatesNothing) {
  Layout l;
  QFile::remove(l.beside);
  l.lockProgramFolder();
  EXPECT_EQ(runUnprivileged([&] {
              const SaveResult r = saveSettings(l.programDir, l.userDir, kChanged);
              return r.ok && !r.written ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(QFileInfo::exists(l.userDir));
  EXPECT_FALSE(QFileInfo::exists(l.beside));
}

// Home is made 0555, so userDir cannot be created. The error must begin with userDir, and home is
// made writable again before the checks.
TEST(SettingsLocation, AnUnwritablePerUserFolderIsReportedAndLeavesNothingBehind) {
  Layout l;
  l.lockProgramFolder();
  chmodPath(l.home, 0555);
  const int code = runUnprivileged([&] {
    const SaveResult r = saveSettings(l.programDir, l.userDir, kChanged);
    return !r.ok && !r.written && r.error.startsWith(l.userDir) ? 0 : 1;
  });
  chmodPath(l.home, 0755);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(QFileInfo::exists(l.userDir));
  EXPECT_EQ(kxt::readAll(l.beside), kShipped);
}
