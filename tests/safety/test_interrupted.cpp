#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include "gui/WindowHarness.h"
#include "media/ConversionCommand.h"
#include "safety/SafetySupport.h"
#include "util/FileUtils.h"

using namespace kx;

namespace {

const QByteArray kTestCatalogue =
    "[fast]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=Copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" \"%2_out.wav\"\n"
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=Slow copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" \"%2_out.wav\"\n";

}  // namespace

TEST(Interrupted, ClosingMidConversionLeavesNoFileUnderTheTargetsName) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 30, false));
  const QString target = w.folder.root() + QStringLiteral("in/long_out.wav");
  const QString partial = partialOutputPath(target);
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  bool targetSeenWhileWriting = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    targetSeenWhileWriting |= QFileInfo::exists(target);
    if (QFileInfo(partial).size() > 0) {
      watch.stop();
      f.close();
    }
  });
  watch.start(20);
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_TRUE(w.platform.exited);
  EXPECT_FALSE(targetSeenWhileWriting);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_FALSE(QFileInfo::exists(partial));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip"}));
}

TEST(Interrupted, KilledMidConversionLeavesNoFileUnderTheTargetsName) {
  kxt::ProgramFolder folder;
  folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 30, false));
  const QString target = folder.root() + QStringLiteral("in/long_out.wav");
  const QString partial = partialOutputPath(target);

  QProcess child;
  child.start(QStringLiteral(KORVEX_MEDIA_RUN_CHILD),
              {folder.programDir(), folder.driveRoot(), clip, QStringLiteral("3")});
  ASSERT_TRUE(child.waitForStarted());
  const bool writing =
      kxt::waitUntil([&] { return QFileInfo(partial).size() > 0 || child.state() == QProcess::NotRunning; }, 60000);
  ASSERT_TRUE(writing && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  EXPECT_FALSE(QFileInfo::exists(target));
  child.kill();
  ASSERT_TRUE(child.waitForFinished(30000));
  // FFmpeg dies with the program; once nothing holds its output, nothing renames it anymore.
  EXPECT_TRUE(kxt::waitUntil([&] { return !IsFileInUse(partial); }, 30000));
  EXPECT_FALSE(QFileInfo::exists(target));

  // The next conversion of the same file clears the remains and finishes.
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_GT(QFileInfo(target).size(), 0);
  EXPECT_FALSE(QFileInfo::exists(partial));
}
