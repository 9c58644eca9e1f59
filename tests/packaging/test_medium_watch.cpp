// The packaging tab with the disk service UDisks2 (a stand-in on a system bus of the test's
// own): a stick mounted or gone while the tab is shown, and "Exit & Dismara" without an
// eject tool on the medium.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QSignalSpy>

#include "config/GlobalInfo.h"
#include "packaging/PackagingHarness.h"
#include "platform/linux/UDisksDiskService.h"
#include "support/TabControls.h"
#include "support/UDisksStandIn.h"

using kxt::PackWindow;
using kxt::UDisksStandIn;

namespace {

const QString kIdentity = QStringLiteral("1A2B-3C4D-S&0042");

// The stand-in first (its bus is the one the service reaches), then Korvex's side of it, then
// the window that uses both; they end the other way round.
struct StickWindow {
  explicit StickWindow(const QString& language = QStringLiteral("ENU")) : w(language) {
    w.platform.disks = &service;
    w.writeMedium();
  }
  PackagingTab& tab() { return w.tab(); }
  QString identity() { return kxt::lblPVIDSerial(tab())->text(); }
  // The window with the packaging tab in front; back once Korvex has listed the drives as
  // they are, so that what the test changes next is news to it.
  TForm4& startOnPackagingTab() {
    TForm4& f = w.start();
    f.PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(kxt::waitUntil([&] { return disks.listings() >= 1; }, 30000));
    return f;
  }

  UDisksStandIn disks;
  kx::UDisksDiskService service;
  PackWindow w;
};

}  // namespace

TEST(MediumWatch, AStickMountedWhileTheTabIsShownIsRecognisedAndForgottenWhenItGoes) {
  StickWindow s;
  ASSERT_TRUE(s.disks.ok());
  s.startOnPackagingTab();
  ASSERT_TRUE(kxt::chkAutoDetection(s.tab())->isChecked());

  // Plugged in: the drive and its file system come, and the desktop mounts it a moment later.
  // The stick says it is a fixed disk; that it is on USB is enough.
  s.disks.addDrive(QStringLiteral("stick"), false, false, QStringLiteral("usb"));
  s.disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), QString());
  s.disks.mount(QStringLiteral("sdb1"), s.w.stick);
  ASSERT_TRUE(kxt::waitUntil([&] { return s.identity() == kIdentity; }, 30000));
  EXPECT_EQ(kxt::ediContent(s.tab())->text(), s.w.stick + QStringLiteral("Content"));
  EXPECT_EQ(kxt::ediMyContent(s.tab())->text(), s.w.stick + QStringLiteral("MyContent"));
  EXPECT_EQ(s.w.form->st.GlobalInf->GetUsbInfo_Key(), QStringLiteral("k3y"));

  // Unmounted: everything of the medium goes, as after a recognition that finds none.
  s.disks.mount(QStringLiteral("sdb1"), QString());
  ASSERT_TRUE(kxt::waitUntil([&] { return s.identity().isEmpty(); }, 30000));
  EXPECT_EQ(kxt::ediContent(s.tab())->text(), QString());
  EXPECT_EQ(kxt::ediMyContent(s.tab())->text(), QString());
  EXPECT_EQ(s.w.form->st.GlobalInf->GetUsbInfo_Key(), QString());

  // A file system that comes mounted, and one pulled out without being unmounted.
  s.disks.remove(QStringLiteral("sdb1"));
  s.disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), s.w.stick);
  ASSERT_TRUE(kxt::waitUntil([&] { return s.identity() == kIdentity; }, 30000));
  s.disks.remove(QStringLiteral("sdb1"));
  s.disks.remove(QStringLiteral("stick"));
  ASSERT_TRUE(kxt::waitUntil([&] { return s.identity().isEmpty(); }, 30000));

  // Nothing of this is a message to the user.
  EXPECT_EQ(s.w.dialogs.messages, QStringList());
}

TEST(MediumWatch, AnotherTabOrAutomaticDetectionOffLeaveTheMediumToTheButton) {
  StickWindow s;
  ASSERT_TRUE(s.disks.ok());
  TForm4& f = s.startOnPackagingTab();
  f.PageControl1->setCurrentIndex(0);
  QSignalSpy news(&s.service, &kx::DiskService::removableDrivesChanged);

  s.disks.addDrive(QStringLiteral("stick"), true, true, QStringLiteral("usb"));
  s.disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), s.w.stick);
  // The tab heard the news before the spy did: it was told first.
  ASSERT_TRUE(kxt::waitUntil([&] { return news.count() == 1; }, 30000));
  EXPECT_EQ(s.identity(), QString());

  f.PageControl1->setCurrentIndex(2);
  s.tab().btnUsbTypeCheckClick();
  EXPECT_EQ(s.identity(), kIdentity);
  kxt::chkAutoDetection(s.tab())->setChecked(false);
  s.disks.remove(QStringLiteral("sdb1"));
  ASSERT_TRUE(kxt::waitUntil([&] { return news.count() == 2; }, 30000));
  EXPECT_EQ(s.identity(), kIdentity);
  EXPECT_EQ(s.w.dialogs.messages, QStringList());
}

TEST(MediumWatch, ExitAndDismaraWithoutTheToolUnmountsAndPowersOffTheStick) {
  for (const bool canPowerOff : {true, false}) {
    SCOPED_TRACE(canPowerOff ? "power off" : "eject");
    StickWindow s;
    ASSERT_TRUE(s.disks.ok());
    s.disks.addDrive(QStringLiteral("stick"), true, true, QStringLiteral("usb"), canPowerOff);
    s.disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), s.w.stick);
    s.w.start();
    s.w.form->mDismara->trigger();
    // The window goes at once and does not wait for the service: Korvex ends on its answer.
    EXPECT_FALSE(s.w.form->isVisible());
    EXPECT_FALSE(s.w.platform.exited);
    ASSERT_TRUE(kxt::waitUntil([&] { return s.w.platform.exited; }, 120000));
    EXPECT_EQ(s.w.platform.exitCode, 0);
    EXPECT_EQ(s.w.dialogs.messages, QStringList());
    EXPECT_EQ(s.disks.calls(),
              QStringList({"Unmount " + UDisksStandIn::block(QStringLiteral("sdb1")),
                           (canPowerOff ? "PowerOff " : "Eject ") + UDisksStandIn::drive(QStringLiteral("stick"))}));
  }
}

TEST(MediumWatch, AStickThatCannotBeEjectedIsToldInTheUsersLanguageAndKorvexClosesAllTheSame) {
  const struct {
    const char* language;
    const char* text;
  } cases[] = {
      {"ENU", "The USB memory could not be ejected: Error unmounting /dev/sdb1: target is busy"},
      {"JPN", "USBメモリを取り外せませんでした: Error unmounting /dev/sdb1: target is busy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    StickWindow s(QString::fromLatin1(c.language));
    ASSERT_TRUE(s.disks.ok());
    s.disks.addDrive(QStringLiteral("stick"), true, true, QStringLiteral("usb"));
    s.disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), s.w.stick);
    s.disks.fail(QStringLiteral("Unmount"), QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                 QStringLiteral("Error unmounting /dev/sdb1: target is busy"));
    s.w.start();
    kxt::btnDismara(s.tab())->click();
    ASSERT_TRUE(kxt::waitUntil([&] { return s.w.platform.exited; }, 120000));
    EXPECT_EQ(s.w.dialogs.messages, QStringList({QString::fromUtf8(c.text)}));
    EXPECT_FALSE(s.w.form->isVisible());
    EXPECT_EQ(s.disks.calls(), QStringList({"Unmount " + UDisksStandIn::block(QStringLiteral("sdb1"))}));
  }
}

TEST(MediumWatch, TheEjectToolOnTheMediumStillComesFirst) {
  StickWindow s;
  ASSERT_TRUE(s.disks.ok());
  s.disks.addDrive(QStringLiteral("stick"), true, true, QStringLiteral("usb"));
  s.disks.addFilesystem(QStringLiteral("sdb1"), QStringLiteral("stick"), s.w.stick);
  kxt::writeRecordingTool(s.w.stick + QStringLiteral("bin/Dismara"), s.w.records);
  s.w.start();
  s.w.form->mDismara->trigger();
  EXPECT_TRUE(s.w.platform.exited);
  ASSERT_TRUE(kxt::waitUntil([&] { return s.w.calls().size() == 1; }, 30000));
  EXPECT_EQ(s.w.calls().at(0), QStringList({s.w.stick + QStringLiteral("bin/Dismara")}));
  EXPECT_EQ(s.disks.calls(), QStringList());
  EXPECT_EQ(s.w.dialogs.messages, QStringList());
}
