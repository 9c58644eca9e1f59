// The Linux flavour of the platform layer: the drive scan over the kernel's mount table and
// sysfs, faked in a temporary folder, and the share of the processor that started tools get.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include "packaging/MediumInfo.h"
#include "platform/ChildProcess.h"
#include "platform/ProcessTable.h"
#include "platform/linux/MountTable.h"
#include "platform/linux/RemovableDrives.h"
#include "support/TestSupport.h"

using namespace kx;

TEST(MountTable, ParsesEscapesAndSkipsMalformedLines) {
  const QByteArray text =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "36 22 8:17 / /media/u/MY\\040STICK rw,nosuid shared:5 master:1 - vfat /dev/sdb1 rw\n"
      "garbage line\n"
      "37 22 8:17 /sub /mnt/bind rw - vfat /dev/sdb1 rw\n";
  const QList<MountEntry> t = parseMountInfo(text);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t.at(1).device, QStringLiteral("8:17"));
  EXPECT_EQ(t.at(1).mountPoint, QStringLiteral("/media/u/MY STICK"));
  EXPECT_EQ(t.at(1).fsType, QStringLiteral("vfat"));
  EXPECT_EQ(t.at(2).root, QStringLiteral("/sub"));
  EXPECT_TRUE(isMountPointIn(t, QStringLiteral("/media/u/MY STICK/")));
  EXPECT_FALSE(isMountPointIn(t, QStringLiteral("/media/u")));
}

// The kernel writes a CR, a vertical tab or a form feed in a folder's name as it is: only
// blanks separate the fields.
TEST(MountTable, ControlCharactersTheKernelLeavesAsTheyAreStayInTheFolder) {
  const QByteArray text =
      "66 46 0:40 / /media/u/cr\rx rw,relatime - vfat /dev/sdb1 rw\n"
      "67 46 0:41 / /media/u/v\vt\f\\040sp rw,relatime shared:2 - vfat /dev/sdc1 rw\n";
  const QList<MountEntry> t = parseMountInfo(text);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t.at(0).mountPoint, QStringLiteral("/media/u/cr\rx"));
  EXPECT_EQ(t.at(0).fsType, QStringLiteral("vfat"));
  EXPECT_EQ(t.at(0).source, QStringLiteral("/dev/sdb1"));
  EXPECT_EQ(t.at(1).mountPoint, QStringLiteral("/media/u/v\vt\f sp"));
  EXPECT_EQ(t.at(1).source, QStringLiteral("/dev/sdc1"));
}

TEST(RemovableDrives, OnlyRemovableDisksSortedWithMediumFirstByMountPoint) {
  kxt::ProgramFolder folder(false);
  kxt::TestPlatform platform(folder);
  const QString b = platform.addDrive(folder.root() + QStringLiteral("media/B STICK"));
  const QString fixed = platform.addDrive(folder.root() + QStringLiteral("media/AAA fixed"), false);
  const QString a = platform.addDrive(folder.root() + QStringLiteral("media/A"));
  const QString extra = folder.root() + QStringLiteral("extra");
  QDir().mkpath(extra);
  MediumScanRoots roots = platform.mediumScanRoots();
  roots.extraRoots = mediumRootsFromVariable(extra + QStringLiteral("::relative:") + folder.root() + "missing");
  EXPECT_EQ(removableDriveRoots(roots), QStringList({extra + u'/', a, b}));
  EXPECT_FALSE(removableDriveRoots(roots).contains(fixed));

  // Two drives that both hold the information file: the first by mount point is the medium.
  kxt::writeFile(b + QStringLiteral(".cfg/usbinformation"), "x");
  EXPECT_EQ(getUsbDriver(platform.removableDrives()), b);
  kxt::writeFile(a + QStringLiteral(".cfg/usbinformation"), "x");
  EXPECT_EQ(getUsbDriver(platform.removableDrives()), a);
  EXPECT_TRUE(platform.isMountPoint(folder.root() + QStringLiteral("media/A")));
  EXPECT_FALSE(platform.isMountPoint(folder.root() + QStringLiteral("media")));
}

TEST(RemovableDrives, OpticalDrivesAndBindMountsAreSkipped) {
  kxt::ProgramFolder folder(false);
  const QString sys = folder.root() + QStringLiteral("sys");
  kxt::writeFile(sys + QStringLiteral("/devices/usb1/1-1/block/sr0/removable"), "1\n");
  kxt::writeFile(sys + QStringLiteral("/devices/usb1/1-2/block/sdc/removable"), "1\n");
  QDir().mkpath(sys + QStringLiteral("/dev/block"));
  QFile::link(QStringLiteral("../../devices/usb1/1-1/block/sr0"), sys + QStringLiteral("/dev/block/11:0"));
  QFile::link(QStringLiteral("../../devices/usb1/1-2/block/sdc"), sys + QStringLiteral("/dev/block/8:32"));
  const QString table = folder.path(QStringLiteral("mountinfo"));
  kxt::writeFile(table,
                 "1 1 11:0 / /media/u/CDROM ro - iso9660 /dev/sr0 ro\n"
                 "2 1 8:32 /folder /media/u/BIND rw - vfat /dev/sdc rw\n"
                 "3 1 8:32 / /media/u/WHOLE rw - vfat /dev/sdc rw\n"
                 "4 1 8:32 / /media/u/WHOLE2 rw - vfat /dev/sdc rw\n"
                 "5 1 0:45 / /run/user/0 rw - tmpfs tmpfs rw\n");
  EXPECT_EQ(removableDriveRoots({table, sys, {}}), QStringList({"/media/u/WHOLE/"}));
  EXPECT_TRUE(isRemovableBlockDevice(sys, QStringLiteral("8:32")));
  EXPECT_FALSE(isRemovableBlockDevice(sys, QStringLiteral("11:0")));
}

namespace {

// The scheduling policy and nice value of a process, from /proc/<pid>/stat (fields 41 and 19;
// the fields after the name, which may hold spaces, start with field 3).
std::pair<int, int> policyAndNice(const QByteArray& stat) {
  const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).trimmed().split(' ');
  return {f.value(41 - 3).toInt(), f.value(19 - 3).toInt()};
}

// The tool reads its own state only once it has been told to, after it started.
std::pair<int, int> policyAndNiceOfTool(void (*prepare)(QProcess&)) {
  QProcess p;
  prepare(p);
  p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read go; exec cat /proc/self/stat")});
  EXPECT_TRUE(p.waitForStarted(10000));
  p.write("go\n");
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(10000));
  return policyAndNice(p.readAllStandardOutput());
}

}  // namespace

TEST(ChildProcess, ABackgroundToolRunsOnlyOnAnIdleProcessorAndOtherToolsAsKorvexDoes) {
  QFile self(QStringLiteral("/proc/self/stat"));
  ASSERT_TRUE(self.open(QIODevice::ReadOnly));
  const std::pair<int, int> own = policyAndNice(self.readAll());
  constexpr int kIdlePolicy = 5;  // SCHED_IDLE
  EXPECT_EQ(policyAndNiceOfTool([](QProcess& p) { kx::prepareBackgroundTool(p); }), std::make_pair(kIdlePolicy, 19));
  EXPECT_EQ(policyAndNiceOfTool([](QProcess& p) { kx::prepareToolProcess(p); }), own);
}

TEST(ChildProcess, ABusyToolIsSeenWorkingAndOneWaitingForAPipeIsNot) {
  kxt::ProgramFolder folder(false);
  const QString fifo = folder.path(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QProcess busy, waiting;
  busy.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
  waiting.start(QStringLiteral("/bin/cat"), {fifo});
  ASSERT_TRUE(busy.waitForStarted() && waiting.waitForStarted());
  EXPECT_TRUE(kxt::waitUntil([&] { return processActivity(busy.processId()).cpuSeconds > 0; }, 30000));
  // The reader sits in open() on the pipe: asleep, using nothing.
  ASSERT_TRUE(kxt::waitUntil([&] { return !processActivity(waiting.processId()).runnable; }, 30000));
  const ProcessActivity reader = processActivity(waiting.processId());
  EXPECT_TRUE(reader.known);
  EXPECT_LT(reader.cpuSeconds, 0.5);
  EXPECT_FALSE(processActivity(0x7ffffff0).known);
  busy.kill();
  waiting.kill();
  busy.waitForFinished();
  waiting.waitForFinished();
}
