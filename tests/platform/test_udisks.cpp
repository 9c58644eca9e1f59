// The removable drives as the disk service UDisks2 tells them, against a stand-in service on
// a system bus of the test's own, and the mount table and sysfs when no service answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "packaging/MediumInfo.h"
#include "platform/linux/UDisksDiskService.h"
#include "support/TestSupport.h"
#include "support/UDisksStandIn.h"

using kxt::UDisksStandIn;

namespace {

// The platform with the disk service it makes for itself.
class SystemDisksPlatform : public kxt::TestPlatform {
 public:
  using TestPlatform::TestPlatform;
  kx::DiskService& diskService() const override { return kx::Platform::diskService(); }
};

// Drives of every kind, each with a file system mounted under media/ of the folder.
void addDrivesOfEveryKind(UDisksStandIn& disks, const QString& media) {
  disks.addDrive(QStringLiteral("stick"), true, true, QStringLiteral("usb"));
  // A stick that reports itself as a fixed disk: on USB all the same.
  disks.addDrive(QStringLiteral("usbdisk"), false, false, QStringLiteral("usb"));
  // The card has only its second flag set and sits on sdio, yet its file system is expected in the
  // list; the internal disk has neither flag nor a bus and is left out.
  disks.addDrive(QStringLiteral("card"), false, true, QStringLiteral("sdio"));
  disks.addDrive(QStringLiteral("internal"), false, false, QString());
  disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), media + QStringLiteral("B STICK"));
  // sdb2 has no mount point and sdb3 carries the extra true flag; neither appears among the
  // expected drives.
  disks.addFilesystem(QStringLiteral("sdb2"), QStringLiteral("stick"), QString());
  disks.addFilesystem(QStringLiteral("sdb3"), QStringLiteral("stick"), media + QStringLiteral("SYSTEM"), true);
  disks.addFilesystem(QStringLiteral("sdc1"), QStringLiteral("usbdisk"), media + QStringLiteral("A USB"));
  disks.addFilesystem(QStringLiteral("mmcblk0p1"), QStringLiteral("card"), media + QStringLiteral("CARD"));
  disks.addFilesystem(QStringLiteral("sda1"), QStringLiteral("internal"), media + QStringLiteral("DATA"));
}

// Ejects through the service and waits for its answer; the call itself never waits for one.
kx::MediumEjection eject(kx::DiskService& service, const QString& mountPoint) {
  // The callback must not run before ejectMedium returns; waitUntil then allows up to 120000 for
  // the answer, and a default MediumEjection is returned if none comes.
  std::optional<kx::MediumEjection> result;
  service.ejectMedium(mountPoint, [&](const kx::MediumEjection& r) { result = r; });
  EXPECT_FALSE(result.has_value()) << "answered before the event loop ran";
  EXPECT_TRUE(kxt::waitUntil([&] { return result.has_value(); }, 120000));
  return result.value_or(kx::MediumEjection{});
}

}  // namespace

TEST(UDisks, MountedFileSystemsOfRemovableEjectableOrUsbDrivesNoSystemDevices) {
  UDisksStandIn disks;
  ASSERT_TRUE(disks.ok());
  kxt::ProgramFolder folder(false);
  SystemDisksPlatform platform(folder);
  const QString media = folder.root() + QStringLiteral("media/");
  // Only the mount table knows this one: with the service answering it is not asked.
  platform.addDrive(media + QStringLiteral("TABLE"));
  const QString extra = folder.root() + QStringLiteral("extra");
  QDir().mkpath(extra);
  platform.scanRoots.extraRoots = {extra};
  addDrivesOfEveryKind(disks, media);

  // The extra root comes first, then the service's mounts sorted by path; every entry ends in a
  // slash.
  const QStringList expected{extra + u'/', media + QStringLiteral("A USB/"), media + QStringLiteral("B STICK/"),
                             media + QStringLiteral("CARD/")};
  EXPECT_EQ(platform.removableDrives(), expected);

  // The first of them by mount point that holds the information file is the medium.
  kxt::writeFile(media + QStringLiteral("B STICK/.cfg/usbinformation"), "x");
  // With only B STICK marked it is chosen; once A USB is marked as well it wins, because it comes
  // first in the list.
  EXPECT_EQ(kx::getUsbDriver(platform.removableDrives()), media + QStringLiteral("B STICK/"));
  kxt::writeFile(media + QStringLiteral("A USB/.cfg/usbinformation"), "x");
  EXPECT_EQ(kx::getUsbDriver(platform.removableDrives()), media + QStringLiteral("A USB/"));
}

// Watched, the drives are the service's last answer: a lookup asks nothing and never waits,
// and a stick mounted later is in the list once the service has said so.
TEST(UDisks, WatchedDrivesAreLookedUpWithoutAskingTheService) {
  UDisksStandIn disks;
  ASSERT_TRUE(disks.ok());
  kxt::ProgramFolder folder(false);
  SystemDisksPlatform platform(folder);
  const QString media = folder.root() + QStringLiteral("media/");
  addDrivesOfEveryKind(disks, media);
  kx::DiskService& service = platform.diskService();
  service.watchRemovableDrives();
  // Watching answers later: removableMounts stays empty until the service's first answer has
  // arrived.
  ASSERT_TRUE(kxt::waitUntil([&] { return service.removableMounts().has_value(); }, 30000));
  const int listings = disks.listings();
  // There are no extra roots here, so only A USB, B STICK and CARD are listed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(platform.removableDrives().size(), 3);
  EXPECT_EQ(disks.listings(), listings);

  disks.addDrive(QStringLiteral("new"), true, true, QStringLiteral("usb"));
  disks.addFilesystem(QStringLiteral("sde1"), QStringLiteral("new"), media + QStringLiteral("NEW"));
  // The new stick appears only once the service reports it, so the test polls for up to 30000.
  ASSERT_TRUE(kxt::waitUntil([&] { return platform.removableDrives().size() == 4; }, 30000));
  EXPECT_TRUE(platform.removableDrives().contains(media + QStringLiteral("NEW/")));
}

TEST(UDisks, WithoutBusOrServiceTheMountTableAndSysfsTell) {
  QTemporaryDir nowhere;
  // The service is missing in two ways: an address that points to a socket that does not exist, or
  // a private bus on which no disk service runs.
  for (const bool withBus : {false, true}) {
    SCOPED_TRACE(withBus ? "a bus without the service" : "no bus");
    std::unique_ptr<kxt::PrivateBus> bus;
    std::unique_ptr<kxt::ScopedVariable> noBus;
    if (withBus) {
      bus = std::make_unique<kxt::PrivateBus>("DBUS_SYSTEM_BUS_ADDRESS");
      ASSERT_TRUE(bus->ok());
    } else {
      noBus = std::make_unique<kxt::ScopedVariable>(
          "DBUS_SYSTEM_BUS_ADDRESS",
          QFile::encodeName(QStringLiteral("unix:path=") + nowhere.path() + QStringLiteral("/no-bus")));
    }
    kxt::ProgramFolder folder(false);
    SystemDisksPlatform platform(folder);
    const QString stick = platform.addDrive(folder.root() + QStringLiteral("media/STICK"));
    // FIXED is added with false and is not in the expected list; only the stick and the extra root
    // are.
    platform.addDrive(folder.root() + QStringLiteral("media/FIXED"), false);
    const QString extra = folder.root() + QStringLiteral("extra");
    QDir().mkpath(extra);
    platform.scanRoots.extraRoots = {extra};

    // With no service answering, removableMounts stays empty, and the drives come from the mount
    // table and sysfs.
    EXPECT_FALSE(platform.diskService().removableMounts().has_value());
    EXPECT_EQ(platform.removableDrives(), QStringList({extra + u'/', stick}));
    // Without the service the answer is NotKnown rather than Failed, because nothing was tried.
    EXPECT_EQ(eject(platform.diskService(), stick).outcome, kx::MediumEjection::Outcome::NotKnown);
  }
}

TEST(UDisks, EjectUnmountsEveryFileSystemOfTheDriveThenPowersItOff) {
  UDisksStandIn disks;
  ASSERT_TRUE(disks.ok());
  const QString media = QStringLiteral("/media/user/");
  addDrivesOfEveryKind(disks, media);
  disks.addFilesystem(QStringLiteral("sdb4"), QStringLiteral("stick"), media + QStringLiteral("SECOND"));
  kx::UDisksDiskService service;

  // The trailing slash on the mount point still matches the service's mount point, which has none.
  const kx::MediumEjection r = eject(service, media + QStringLiteral("B STICK/"));
  EXPECT_EQ(r.outcome, kx::MediumEjection::Outcome::Ejected);
  EXPECT_EQ(r.reason, QString());
  // The drive's mounted file systems are unmounted in order, and only then is the drive powered
  // off; sdb2 and sdb3 get no call.
  EXPECT_EQ(disks.calls(), QStringList({"Unmount " + UDisksStandIn::block(QStringLiteral("sdb1")),
                                        "Unmount " + UDisksStandIn::block(QStringLiteral("sdb4")),
                                        "PowerOff " + UDisksStandIn::drive(QStringLiteral("stick"))}));
}

TEST(UDisks, ADriveThatCannotBePoweredOffIsEjected) {
  UDisksStandIn disks;
  ASSERT_TRUE(disks.ok());
  // The last false marks a drive that cannot be powered off, and it is ejected instead, as the
  // expected calls show.
  disks.addDrive(QStringLiteral("reader"), true, true, QStringLiteral("usb"), false);
  disks.addFilesystem(QStringLiteral("sdd1"), QStringLiteral("reader"), QStringLiteral("/media/user/CARD"));
  kx::UDisksDiskService service;

  EXPECT_EQ(eject(service, QStringLiteral("/media/user/CARD")).outcome, kx::MediumEjection::Outcome::Ejected);
  EXPECT_EQ(disks.calls(), QStringList({"Unmount " + UDisksStandIn::block(QStringLiteral("sdd1")),
                                        "Eject " + UDisksStandIn::drive(QStringLiteral("reader"))}));
}

TEST(UDisks, AFailedStepEndsTheEjectWithTheServiceReason) {
  const struct {
    const char* method;
    const char* error;
    const char* message;
    int calls;
  } cases[] = {
      {"Unmount", "org.freedesktop.UDisks2.Error.DeviceBusy", "Error unmounting /dev/sdb1: target is busy", 1},
      {"PowerOff", "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", "Not authorized to perform operation", 2},
      {"Unmount", "org.freedesktop.UDisks2.Error.Failed", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    UDisksStandIn disks;
    ASSERT_TRUE(disks.ok());
    disks.addDrive(QStringLiteral("stick"), true, false, QStringLiteral("usb"));
    disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), QStringLiteral("/media/user/STICK"));
    // The named method answers with this error name and message instead of succeeding.
    disks.fail(QString::fromLatin1(c.method), QString::fromLatin1(c.error), QString::fromLatin1(c.message));
    kx::UDisksDiskService service;

    const kx::MediumEjection r = eject(service, QStringLiteral("/media/user/STICK/"));
    EXPECT_EQ(r.outcome, kx::MediumEjection::Outcome::Failed);
    // Without words of its own the service's error name says what went wrong.
    EXPECT_EQ(r.reason, QString::fromUtf8(*c.message ? c.message : c.error));
    EXPECT_EQ(disks.calls().size(), c.calls);
  }
}

TEST(UDisks, FoldersTheServiceDidNotMountAsRemovableAreLeftAlone) {
  UDisksStandIn disks;
  ASSERT_TRUE(disks.ok());
  addDrivesOfEveryKind(disks, QStringLiteral("/media/user/"));
  kx::UDisksDiskService service;
  // The internal disk, the flagged SYSTEM file system, the parent folder and a subfolder of a
  // mount all get NotKnown, and the service receives no call at all.
  for (const char* folder : {"/media/user/DATA", "/media/user/SYSTEM", "/media/user", "/media/user/B STICK/sub"}) {
    EXPECT_EQ(eject(service, QString::fromUtf8(folder)).outcome, kx::MediumEjection::Outcome::NotKnown) << folder;
  }
  EXPECT_EQ(disks.calls(), QStringList());
}
