#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "media/ConversionCommand.h"
#include "platform/FileSystem.h"
#include "run/RunOutputs.h"
#include "support/TestSupport.h"
#include "util/FileUtils.h"

using namespace kx;

// A folder made for a run stays while any file of the run still uses it, and goes with the
// last one that failed while it is empty.
TEST(RunOutputs, AMadeFolderGoesWithTheLastFileThatFailed) {
  QTemporaryDir dir;
  const QString root = dir.path();
  const QString sub = root + QStringLiteral("/new/sub");
  RunOutputs outputs;
  const QStringList first = outputs.useFolder(sub);
  ASSERT_TRUE(QDir().mkpath(sub));
  const QStringList second = outputs.useFolder(sub);  // made by the run already
  EXPECT_EQ(first, QStringList({root + QStringLiteral("/new"), sub}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(RunOutputs::folderBefore(sub, first), root);
  EXPECT_EQ(RunOutputs::folderBefore(root, outputs.useFolder(root)), root);
  outputs.leaveFolders(first, true);
  EXPECT_TRUE(QFileInfo::exists(sub));
  outputs.leaveFolders(second, true);
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/new")));

  // A finished file's output keeps the folder, and a later failure leaves it.
  const QStringList done = outputs.useFolder(sub);
  const QStringList failed = outputs.useFolder(sub);
  ASSERT_TRUE(QDir().mkpath(sub));
  kxt::writeFile(sub + QStringLiteral("/a.mp3"), "output");
  outputs.leaveFolders(done, false);
  outputs.leaveFolders(failed, true);
  EXPECT_TRUE(QFileInfo::exists(sub + QStringLiteral("/a.mp3")));
}

// Two names for one file count as one, for a file that exists and for one still to be written.
TEST(RunOutputs, PathsAreComparedByWhatTheyLeadTo) {
  QTemporaryDir dir;
  const QString real = dir.path() + QStringLiteral("/real");
  const QString link = dir.path() + QStringLiteral("/link");
  ASSERT_TRUE(QDir().mkpath(real));
  ASSERT_TRUE(QFile::link(real, link));
  kxt::writeFile(real + QStringLiteral("/a.wav"), "x");
  ASSERT_TRUE(QFile::link(real + QStringLiteral("/a.wav"), real + QStringLiteral("/b.wav")));
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"real/a.mp3", "link/a.mp3", true},         // not there yet
      {"real/a.wav", "link/a.wav", true},         // there
      {"real/a.wav", "link/b.wav", true},         // a link to the file itself
      {"real/a.wav", "real/./x/../a.wav", true},  // written another way
      {"real/a.mp3", "link/b.mp3", false},        {"real/a.wav", "real/a.mp3", false},
      {"real/new/a.mp3", "link/new/a.mp3", true},  // below a folder still to be made
  };
  for (const auto& c : cases) {
    const QString a = dir.path() + QLatin1Char('/') + QString::fromUtf8(c.a);
    const QString b = dir.path() + QLatin1Char('/') + QString::fromUtf8(c.b);
    EXPECT_EQ(samePlace(a, b), c.same) << c.a << " " << c.b;
  }
  EXPECT_EQ(resolvedPath(link + QStringLiteral("/new/a.mp3")),
            QFileInfo(real).canonicalFilePath() + QStringLiteral("/new/a.mp3"));

  // A file one job writes is never another's to remove.
  RunOutputs outputs;
  int first = 0;
  int second = 0;
  EXPECT_TRUE(outputs.startWriting(real + QStringLiteral("/a.korvex-part.mp3"), &first));
  EXPECT_FALSE(outputs.startWriting(link + QStringLiteral("/a.korvex-part.mp3"), &second));
  EXPECT_TRUE(outputs.writtenByOther(link + QStringLiteral("/a.korvex-part.mp3"), &second));
  EXPECT_FALSE(outputs.writtenByOther(link + QStringLiteral("/a.korvex-part.mp3"), &first));
  outputs.stopWriting(&first);
  EXPECT_TRUE(outputs.startWriting(link + QStringLiteral("/a.korvex-part.mp3"), &second));
}

// Names still to be made are compared inside the folder that holds them, and letter case
// counts only where the disk says it does.
TEST(RunOutputs, NamesToBeMadeDifferByCaseOnlyWhereTheDiskSaysSo) {
  QTemporaryDir dir;
  const QString real = dir.path() + QStringLiteral("/real");
  ASSERT_TRUE(QDir().mkpath(real));
  const QString a = real + QStringLiteral("/new/A.mp3");
  const QString b = real + QStringLiteral("/new/a.mp3");
  EXPECT_FALSE(samePlace(a, b));
  QString asked;
  setNamesIgnoreCaseStandIn([&](const QString& folder) {
    asked = folder;
    return true;
  });
  EXPECT_TRUE(samePlace(a, b));
  EXPECT_TRUE(samePlace(real + QStringLiteral("/NEW/a.mp3"), b));
  EXPECT_FALSE(samePlace(real + QStringLiteral("/new/a.mp4"), b));
  EXPECT_FALSE(samePlace(dir.path() + QStringLiteral("/other/a.mp3"), b));
  setNamesIgnoreCaseStandIn({});
  // The disk that is asked is the one of the deepest folder that exists.
  EXPECT_EQ(asked, real);
  // A disk of this machine answers for itself: a folder of the system's temporary disk is not
  // case-blind.
  EXPECT_FALSE(namesIgnoreCase(real));
}

// A bind mount shows one folder under two paths: names still to be made below either are one.
TEST(RunOutputs, AFolderBindMountedElsewhereIsOneFolder) {
  QTemporaryDir dir;
  const QString real = dir.path() + QStringLiteral("/real");
  const QString view = dir.path() + QStringLiteral("/view");
  ASSERT_TRUE(QDir().mkpath(real));
  kxt::BindMount bind;
  QString why;
  if (!bind.mount(real, view, &why)) GTEST_SKIP() << "cannot bind-mount a folder (needs root): " << qPrintable(why);
  EXPECT_TRUE(samePlace(real + QStringLiteral("/a.mp3"), view + QStringLiteral("/a.mp3")));
  EXPECT_TRUE(samePlace(real + QStringLiteral("/new/a.mp3"), view + QStringLiteral("/new/a.mp3")));
  EXPECT_FALSE(samePlace(real + QStringLiteral("/a.mp3"), view + QStringLiteral("/A.mp3")));
}

// A source that ends early is named by FFmpeg's warning, or by a position well short of the
// length it declares, unless the template itself limits the output.
TEST(ConversionOutput, ASourceThatEndedEarlyIsNoticed) {
  const QString src = QStringLiteral("/in/cut.mp4");
  const QStringList plain = {QStringLiteral("-i"), src, QStringLiteral("/in/cut.mp3")};
  const QStringList limited = {QStringLiteral("-i"), src, QStringLiteral("-t"), QStringLiteral("5"),
                               QStringLiteral("/in/cut.mp3")};
  const QString warning = QStringLiteral(
      "size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x    [mov,mp4,m4a,3gp,3g2,mj2 @ "
      "0x55b48c6b48c0] stream 1, offset 0xa114: partial file\r");
  // Progress lines as FFmpeg writes them, each ended by a carriage return.
  const auto progress = [](std::initializer_list<const char*> times) {
    QString text;
    for (const char* t : times)
      text +=
          QStringLiteral("size=      21kB time=") + QString::fromLatin1(t) + QStringLiteral(" bitrate= 65.6kbits/s\r");
    return text;
  };
  const QString partial =
      QStringLiteral("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55b48c6b48c0] stream 1, offset 0xa114: partial file");
  const struct {
    QString console;
    QStringList arguments;
    int length;
    QString line;
  } cases[] = {
      {warning, plain, 600, partial},
      {warning, limited, 600, partial},
      {progress({"00:00:02.00", "00:00:05.40"}), plain, 1130, QStringLiteral("Converted 5.40 s of 11.30 s")},
      {progress({"00:00:02.00", "00:00:05.40"}), limited, 1130, QString()},
      {progress({"00:00:05.40", "00:00:11.28"}), plain, 1130, QString()},
      // The furthest position counts, whatever line came last.
      {progress({"00:00:11.28", "00:00:00.50"}), plain, 1130, QString()},
      {progress({"00:00:02.50"}), plain, 300, QString()},  // within a second of the end
      {progress({"00:00:05.40"}), plain, 0, QString()},    // no length declared
      {QStringLiteral("Input #0, mov, from '") + src + QStringLiteral("':\n"), plain, 600, QString()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sourceEndedEarlyLine(c.console, {src}, c.arguments, c.length), c.line) << c.console.toStdString();
  // A name that holds the words is no warning.
  const QString odd = QStringLiteral("/in/a partial file.mp4");
  EXPECT_EQ(
      sourceEndedEarlyLine(QStringLiteral("Input #0, mov, from '") + odd + QStringLiteral("':\n"), {odd}, plain, 600),
      QString());
}
