// The portable flavour of the platform layer, where it answers otherwise than the Linux one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

#include "packaging/MediumInfo.h"
#include "platform/ProcessTable.h"
#include "support/TestSupport.h"
#include "util/ProcessRunner.h"
#include "util/ToolProcess.h"

using namespace kx;

// Mounted volumes come from QStorageInfo; the folders of KORVEX_MEDIUM_ROOTS join them.
TEST(PortablePlatform, MediumRootsJoinTheMountedVolumesSortedByPath) {
  kxt::ProgramFolder folder(false);
  kxt::TestPlatform platform(folder);
  const QString a = folder.root() + QStringLiteral("media/A");
  const QString b = folder.root() + QStringLiteral("media/B STICK");
  QDir().mkpath(a);
  QDir().mkpath(b);
  // The variable mixes an empty field, a relative entry and a missing folder with the two real
  // folders; both real folders must appear and the missing one must not.
  platform.scanRoots.extraRoots =
      mediumRootsFromVariable(b + QStringLiteral("::relative:") + a + QLatin1Char(':') + folder.root() + "missing");
  const QStringList drives = platform.removableDrives();
  ASSERT_TRUE(drives.contains(a + u'/') && drives.contains(b + u'/'));
  // b comes first in the variable, yet "A" sorts before "B STICK", so the list is ordered by path,
  // not by the order given.
  EXPECT_LT(drives.indexOf(a + u'/'), drives.indexOf(b + u'/'));
  EXPECT_FALSE(drives.contains(folder.root() + QStringLiteral("missing/")));
  // The volume mounted at the root is a mounted volume, but it is not counted as a removable
  // drive.
  EXPECT_FALSE(drives.contains(QStorageInfo::root().rootPath()));

  // getUsbDriver takes the first drive in list order that holds .cfg/usbinformation: with only B
  // marked it is B, and once A is marked too, A wins because it sorts first.
  kxt::writeFile(b + QStringLiteral("/.cfg/usbinformation"), "x");
  EXPECT_EQ(getUsbDriver(platform.removableDrives()), b + u'/');
  kxt::writeFile(a + QStringLiteral("/.cfg/usbinformation"), "x");
  EXPECT_EQ(getUsbDriver(platform.removableDrives()), a + u'/');

  EXPECT_TRUE(platform.isMountPoint(QStorageInfo::root().rootPath()));
  // A plain folder joined from the variable is not a mount point, though it is listed as a drive.
  EXPECT_FALSE(platform.isMountPoint(a));
}

// Qt sees no other process: only this one counts, and a tool Korvex started is ended.
TEST(PortablePlatform, OnlyOwnProcessesAreSeenAndEnded) {
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // The test binary counts once under its own name, yet FindProcess still reports false for it.
  EXPECT_EQ(countUserProcessesNamed(self), 1);
  EXPECT_FALSE(FindProcess(self));

  kxt::ProgramFolder folder(false);
  const QString tool = folder.path(QStringLiteral("FFMPeg"));
  // /bin/sleep, copied under the tool's name, gives a process that lasts 30 seconds unless it is
  // ended; the owner exec bit is added in case the copy lacks it.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), tool));
  QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
  ToolProcess started;
  started.start(tool, {QStringLiteral("30")});
  ASSERT_TRUE(started.running());
  // end() must stop the process at once, well before sleep's 30 seconds are up.
  started.end();
  EXPECT_FALSE(started.running());
}
