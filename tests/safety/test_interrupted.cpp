/*
 * Checks that a conversion stopped by closing the window or killing the program never leaves a
 * file under the target's name, and that only a complete output replaces an existing target. Each
 * test writes a parameter catalogue into a program folder, makes an input, runs a conversion from
 * the window's convert button or in a child process, and then checks the target, the path
 * partialOutputPath gives for it, the row's state and the log. While the tool writes, its output
 * grows only under the partial path.
 */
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

// Both entries copy a .wav under the same tool; the one with CONV_ID 3 passes -re, so FFmpeg reads
// the input at its own pace and a 30-second clip keeps the conversion running long enough to be
// interrupted.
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
  // The target is built from the catalogue's "%2_out.wav" pattern next to the input.
  const QString target = w.folder.root() + QStringLiteral("in/long_out.wav");
  const QString partial = partialOutputPath(target);
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  bool targetSeenWhileWriting = false;
  QTimer watch;
  // Every 20 ms the timer notes whether the target has appeared; once the partial file has any
  // bytes, the conversion is surely writing, so it stops polling and closes the window mid-run.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    targetSeenWhileWriting |= QFileInfo::exists(target);
    if (QFileInfo(partial).size() > 0) {
      watch.stop();
      f.close();
    }
  });
  watch.start(20);
  // The run goes on from here, and the timer fires during it, so the checks below see the state
  // after the close.
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_TRUE(w.platform.exited);
  EXPECT_FALSE(targetSeenWhileWriting);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_FALSE(QFileInfo::exists(partial));
  // A conversion ended by the close counts as not done, so its row reads Skip.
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
  // The child runs the conversion on its own with the program folder, drive root, clip and CONV_ID
  // 3.
  child.start(QStringLiteral(KORVEX_MEDIA_RUN_CHILD),
              {folder.programDir(), folder.driveRoot(), clip, QStringLiteral("3")});
  ASSERT_TRUE(child.waitForStarted());
  // This returns as soon as output appears or the child exits; the next line tells the two apart
  // and prints the child's errors if it exited first.
  const bool writing =
      kxt::waitUntil([&] { return QFileInfo(partial).size() > 0 || child.state() == QProcess::NotRunning; }, 60000);
  ASSERT_TRUE(writing && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  EXPECT_FALSE(QFileInfo::exists(target));
  // The kill gives the program no chance to clean up, so only the partial file can be left behind.
  child.kill();
  ASSERT_TRUE(child.waitForFinished(30000));
  // FFmpeg dies with the program; once nothing holds its output, nothing renames it anymore.
  EXPECT_TRUE(kxt::waitUntil([&] { return !IsFileInUse(partial); }, 30000));
  EXPECT_FALSE(QFileInfo::exists(target));

  // The next conversion of the same file clears the remains and finishes.
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  TForm4& f = w.start();
  // The fast entry is used so the retry finishes quickly.
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_GT(QFileInfo(target).size(), 0);
  EXPECT_FALSE(QFileInfo::exists(partial));
}

// FFmpeg may exit with 0 after a write error, or leave an empty file: neither counts, and an
// existing target is replaced only by a complete new output. The stand-in tool repeats
// what FFmpeg prints then, which a real disk does not produce on demand.
TEST(ConversionResult, OnlyACompleteOutputCounts) {
  kxt::Window w;
  for (const char* dir : {"FFMPeg_Linux64/", "FFMPeg_Linux32/"}) {
    const QString tool = w.folder.configDir() + QString::fromLatin1(dir) + QStringLiteral("FFMPeg");
    // The script takes its last argument as the output path, and $2 is the word after -mode, which
    // picks what it writes; it always exits with 0.
    kxt::writeFile(tool,
                   "#!/bin/sh\n"
                   "eval out=\\${$#}\n"
                   "case $2 in\n"
                   "  error) printf data > \"$out\"; echo \"Error writing trailer of $out: No space left on device\" "
                   ">&2;;\n"
                   "  empty) : > \"$out\";;\n"
                   "  good) printf data > \"$out\";;\n"
                   "esac\n"
                   "exit 0\n");
    // The script must be executable for the program to start it.
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
  }
  // The three entries differ only in the mode passed to the tool, so each case tests one way an
  // exit code of 0 can mislead.
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[error]\nCONV_TYPE=T\nCONV_ID=1\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-mode error -i \"%1\" \"%2.mp3\"\n"
                       "[empty]\nCONV_TYPE=T\nCONV_ID=2\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-mode empty -i \"%1\" \"%2.mp3\"\n"
                       "[good]\nCONV_TYPE=T\nCONV_ID=3\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-mode good -i \"%1\" \"%2.mp3\"\n");
  const QString source = w.folder.path(QStringLiteral("in/a.wav"));
  const QString target = w.folder.root() + QStringLiteral("in/a.mp3");
  kxt::writeFile(source, "source");
  TForm4& f = w.start();
  const struct {
    const char* convId;
    const char* state;
    const char* log;
    QByteArray target;
  } cases[] = {
      {"1", "Skip", "NG    a.wav", "old target"},
      {"2", "Skip", "NG    a.wav", "old target"},
      {"3", "Finished", "OK    a.wav → a.mp3", "data"},
  };
  // The target is reset to "old target" before each case, so a failed case shows whether it was
  // kept unchanged.
  for (const auto& c : cases) {
    kxt::writeFile(target, "old target");
    w.chooseType(w.typeRow(QString::fromLatin1(c.convId)));
    w.drop(f.TabSheet1->ListView2->viewport(), {source});
    f.TabSheet1->btnFFMChangeClick();
    EXPECT_EQ(w.waitingRows(2), QStringList({QString::fromUtf8(c.state)})) << c.convId;
    EXPECT_EQ(f.TabSheet1->mLog->toPlainText().section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.log)) << c.convId;
    EXPECT_EQ(kxt::readAll(target), c.target) << c.convId;
    EXPECT_FALSE(QFileInfo::exists(partialOutputPath(target))) << c.convId;
  }
}
