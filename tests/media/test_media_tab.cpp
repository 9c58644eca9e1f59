#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <unistd.h>

#include "platform/FileSystem.h"
#include "support/TabControls.h"
#include "support/WindowHarness.h"

using kxt::Window;

namespace {

// Seconds of audio FFmpeg reads from a file, or -1.
double probeDuration(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
           QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
  bool ok = false;
  const double d = p.readAll().trimmed().toDouble(&ok);
  return ok ? d : -1;
}

// Processes whose parent is this test process and whose command is ffmpeg.
int ffmpegChildren() {
  int n = 0;
  const QString self = QString::number(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    const QByteArray stat = kxt::readAll(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || !stat.contains("(ffmpeg)")) continue;
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    if (f.size() > 1 && f[0] != "Z" && QString::fromLatin1(f[1]) == self) ++n;
  }
  return n;
}

// The tooltip a user sees when hovering a line of the log.
QString logToolTip(TForm4& f, int line) {
  QPlainTextEdit* log = kxt::mLog(f.TabSheet1);
  const QPoint at = log->cursorRect(QTextCursor(log->document()->findBlockByNumber(line))).center() + QPoint(8, 0);
  if (f.TabSheet1->logReasonAt(at).isEmpty()) return {};
  QHelpEvent hover(QEvent::ToolTip, at, log->viewport()->mapToGlobal(at));
  QApplication::sendEvent(log->viewport(), &hover);
  return QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("(no tooltip shown)");
}

// The names of the files converting at once, each time one starts ("a.wav+b.wav").
struct FilesTogether : QObject {
  explicit FilesTogether(const kx::RunEngine& engine) {
    QObject::connect(&engine, &kx::RunEngine::fileStarted, this, [this, &engine] {
      QStringList names;
      for (const quint64 id : engine.runningIds()) names << QFileInfo(engine.at(engine.indexOf(id)).path).fileName();
      names.sort();
      seen << names.join(QLatin1Char('+'));
    });
  }
  QStringList seen;
};

// Files of a folder, without the folder.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

const QByteArray kTestCatalogue =
    "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.mp4|.wav\n"
    "Parameter=-i \"%1\" -vn -c:a libmp3lame \"%2.mp3\"\n"
    "[same]\nCONV_TYPE=Video\nCONV_ID=2\nLIST_MENU=Onto itself\nExe=FFMPeg.exe\ninput_format=.mp4\n"
    "Parameter=-i \"%1\" \"%2.mp4\"\n"
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=Slow\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" \"%2.mp3\"\n";

}  // namespace

TEST(MediaRun, StartFileConvertedEndToEnd) {
  Window w;
  const QString clip = w.folder.path(QStringLiteral("videos/my clip.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 2));
  TForm4& f = w.start({clip});
  const int row = w.typeRow(QStringLiteral("7"));  // Video -> MP3
  ASSERT_GE(row, 0);
  w.chooseType(row);
  ASSERT_EQ(f.TabSheet1->FFMList(), QStringList({clip}));  // the start file stays queued

  bool sawRunning = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    // The Convert button reads "Stop" and stays enabled; the other run controls are disabled.
    sawRunning |= kxt::btnFFMChange(f.TabSheet1)->isEnabled() &&
                  kxt::btnFFMChange(f.TabSheet1)->text() == QLatin1String("Stop") &&
                  !kxt::ComboBox1(f.TabSheet1)->isEnabled() && f.TabSheet1->session().FGIFState == QLatin1String("2");
  });
  probe.start(20);
  kxt::runToEnd(*f.TabSheet1);

  const QString target = w.folder.root() + QStringLiteral("videos/my clip.mp3");
  EXPECT_NEAR(probeDuration(target), 2.0, 0.2);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText(), QStringLiteral("OK    my clip.mp4 → my clip.mp3"));
  EXPECT_TRUE(sawRunning);
  EXPECT_EQ(kxt::lblPer(f.TabSheet1)->text(), QStringLiteral(""));
  EXPECT_EQ(f.TabSheet1->session().FGIFState, QStringLiteral("3"));
  EXPECT_TRUE(kxt::btnFFMChange(f.TabSheet1)->isEnabled() && kxt::ComboBox1(f.TabSheet1)->isEnabled());
  EXPECT_TRUE(kxt::ProgressBar1(f.TabSheet1)->isHidden());
  EXPECT_EQ(kxt::lblFN(f.TabSheet1)->text(),
            QStringLiteral("[ Video → MP3 (sound track) ] Convert Over. 1 finished, 0 failed"));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());

  // A second click converts nothing again.
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText(), QStringLiteral("OK    my clip.mp4 → my clip.mp3"));
}

TEST(MediaRun, FailuresSkipTheFileAndTheRunGoesOn) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString broken = w.folder.path(QStringLiteral("in/broken.mp4"));
  const QString good = w.folder.path(QStringLiteral("in/good.mp4"));
  const QString vanished = w.folder.path(QStringLiteral("in/vanished.mp4"));
  const QString held = w.folder.path(QStringLiteral("in/held.mp4"));
  kxt::writeFile(broken, "not a video");
  ASSERT_TRUE(kxt::makeClip(good, 1));
  kxt::writeFile(vanished, "x");
  ASSERT_TRUE(kxt::makeClip(held, 1));
  kxt::writeFile(w.folder.root() + QStringLiteral("in/held.mp3"), "old target");
  QProcess holder;
  holder.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; exec sleep 60"),
                                           w.folder.root() + QStringLiteral("in/held.mp3")});
  ASSERT_TRUE(holder.waitForStarted());

  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {broken, good, vanished, held});
  ASSERT_EQ(f.TabSheet1->FFMList().size(), 4);
  QFile::remove(vanished);
  QTest::qWait(300);  // the holder has the target open by now
  kxt::runToEnd(*f.TabSheet1);
  holder.kill();
  holder.waitForFinished();

  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Finished", "Skip", "Skip"}));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText().split(QLatin1Char('\n')),
            QStringList({"NG    vanished.mp4", "NG    held.mp4", "OK    good.mp4 → good.mp3", "NG    broken.mp4"}));
  EXPECT_EQ(kxt::readAll(w.folder.root() + QStringLiteral("in/held.mp3")), QByteArray("old target"));
  EXPECT_TRUE(kxt::btnFFMChange(f.TabSheet1)->isEnabled());

  // Each failed row says why, on every column, and so does its log entry: the cause and
  // FFmpeg's line, or the system's reason with the path for a file step.
  const QStringList reasons = {
      QStringLiteral("The file is not a video or sound file.\n") + broken +
          QStringLiteral(": Invalid data found when processing input"),
      QString(),
      w.folder.root() + QStringLiteral("in/held.mp3\nAnother program has the file open"),
      vanished + QStringLiteral("\nNo such file or directory"),
  };
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(kxt::cellTip(kxt::ListView2(f.TabSheet1), row, column).toStdString(), reasons[row].toStdString())
          << row << " " << column;
  kxt::PageControl2(f.TabSheet1)->setCurrentIndex(1);
  EXPECT_EQ(logToolTip(f, 0).toStdString(), reasons[3].toStdString());
  EXPECT_EQ(logToolTip(f, 1).toStdString(), reasons[2].toStdString());
  EXPECT_EQ(logToolTip(f, 2).toStdString(), "");
  EXPECT_EQ(logToolTip(f, 3).toStdString(), reasons[0].toStdString());
  // A file failed: the end shows it.
  EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie()->fileName(),
            w.folder.configDir() + QStringLiteral("Korvex_status_Failures.gif"));
  EXPECT_EQ(f.TabSheet1->session().FGIFState, QStringLiteral("3"));
}

TEST(MediaRun, TheEndShowsWhetherEveryFileOfTheRunConverted) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString good = w.folder.path(QStringLiteral("in/good.wav"));
  ASSERT_TRUE(kxt::makeClip(good, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  const struct {
    const char* file;
    bool withFailuresAnimation;
    const char* animation;
  } runs[] = {
      {"broken.mp4", true, "Korvex_status_Failures.gif"},
      // The earlier "Skip" row is not part of this run.
      {"good.wav", true, "Korvex_status_Finish.gif"},
      {"broken.mp4", true, "Korvex_status_Failures.gif"},
      // Without its own animation a failed run ends with the finished one.
      {"broken.mp4", false, "Korvex_status_Finish.gif"},
  };
  for (const auto& r : runs) {
    const QString file = w.folder.path(QStringLiteral("in/") + QString::fromUtf8(r.file));
    if (file != good) kxt::writeFile(file, "not a video");
    if (!r.withFailuresAnimation) w.folder.removeConfig(QStringLiteral("Korvex_status_Failures.gif"));
    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {file});
    kxt::runToEnd(*f.TabSheet1);
    ASSERT_NE(kxt::Image1(f.TabSheet1)->movie(), nullptr);
    EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie()->fileName(), w.folder.configDir() + QString::fromUtf8(r.animation))
        << r.file;
    EXPECT_EQ(f.TabSheet1->session().FGIFState, QStringLiteral("3"));
  }
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Finished", "Skip", "Skip"}));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());  // the shipped animation reads as a GIF
}

TEST(MediaRun, ANameWithQuotesConvertsUnderItsOwnName) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[mp4]\nCONV_TYPE=Video\nCONV_ID=1\nLIST_MENU=To MP4\nExe=FFMPeg.exe\ninput_format=.mov\n"
                       "Parameter=-i \"%1\" \"%2.mp4\"\n");
  const QStringList names = {QStringLiteral("it's \"q\" -x"), QStringLiteral("one \" quote"),
                             QStringLiteral("back\\\"slash")};
  QStringList sources;
  for (const QString& n : names) {
    sources << w.folder.path(QStringLiteral("in/") + n + QStringLiteral(".mov"));
    ASSERT_TRUE(kxt::makeClip(sources.last(), 1)) << n.toStdString();
  }
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), sources);
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished", "Finished"}));
  QStringList log;
  QStringList files;
  for (const QString& n : names) {
    log << QStringLiteral("OK    ") + n + QStringLiteral(".mov → ") + n + QStringLiteral(".mp4");
    files << n + QStringLiteral(".mov") << n + QStringLiteral(".mp4");
    EXPECT_NEAR(probeDuration(w.folder.root() + QStringLiteral("in/") + n + QStringLiteral(".mp4")), 1.0, 0.2);
  }
  QStringList shown = kxt::mLog(f.TabSheet1)->toPlainText().split(QLatin1Char('\n'));
  shown.sort();
  log.sort();
  EXPECT_EQ(shown.join(QLatin1Char('\n')).toStdString(), log.join(QLatin1Char('\n')).toStdString());
  // Nothing under another name: no partial file and no name with its quotes dropped.
  files.sort();
  EXPECT_EQ(filesIn(w.folder.root() + QStringLiteral("in")).join(QLatin1Char('\n')).toStdString(),
            files.join(QLatin1Char('\n')).toStdString());
  EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie()->fileName(),
            w.folder.configDir() + QStringLiteral("Korvex_status_Finish.gif"));
}

// Templates of a user's own catalogue whose output Korvex cannot name: FFmpeg's exit code,
// and for an image sequence its files, tell how it went; no partial name is ever used.
TEST(MediaRun, OutputsThatAreNotOneKnownFileAreJudgedByFFmpeg) {
  Window w;
  w.folder.writeConfig(
      QStringLiteral("KorvexParameter.cfg"),
      "[after]\nCONV_TYPE=Video\nCONV_ID=1\nLIST_MENU=Option after\nExe=FFMPeg.exe\ninput_format=.mov\n"
      "Parameter=-i \"%1\" \"%2.mp4\" -y\n"
      "[none]\nCONV_TYPE=Video\nCONV_ID=2\nLIST_MENU=No output\nExe=FFMPeg.exe\ninput_format=.mov\n"
      "Parameter=-i \"%1\" -f null -\n"
      "[frames]\nCONV_TYPE=Video\nCONV_ID=3\nLIST_MENU=Frames\nExe=FFMPeg.exe\ninput_format=.mov\n"
      "Parameter=-i \"%1\" -r 2 \"%2_%03d.png\"\n"
      "[late]\nCONV_TYPE=Video\nCONV_ID=4\nLIST_MENU=Frames after the end\nExe=FFMPeg.exe\ninput_format=.mov\n"
      "Parameter=-ss 100 -i \"%1\" \"%2_late_%03d.png\"\n");
  const QString clip = w.folder.path(QStringLiteral("in/clip.mov"));
  ASSERT_TRUE(kxt::makeClip(clip, 2));
  const QString older = w.folder.root() + QStringLiteral("in/clip.mp4");
  kxt::writeFile(older, "an older clip.mp4");
  TForm4& f = w.start();
  const struct {
    const char* convId;
    const char* state;
    const char* log;
    const char* reason;
  } cases[] = {
      {"1", "Finished", "OK    clip.mov", ""},
      {"2", "Finished", "OK    clip.mov", ""},
      {"3", "Finished", "OK    clip.mov → clip_%03d.png", ""},
      {"4", "Skip", "NG    clip.mov", "in/clip_late_%03d.png\nNo file of this sequence was written"},
  };
  for (const auto& c : cases) {
    w.chooseType(w.typeRow(QString::fromLatin1(c.convId)));
    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
    kxt::runToEnd(*f.TabSheet1);
    EXPECT_EQ(w.waitingRows(2), QStringList({QString::fromUtf8(c.state)})) << c.convId;
    EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText().section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.log))
        << c.convId;
    const QString reason = *c.reason ? w.folder.root() + QString::fromUtf8(c.reason) : QString();
    EXPECT_EQ(kxt::cellTip(kxt::ListView2(f.TabSheet1), 0, 2), reason) << c.convId;
  }
  // The option after the output let FFmpeg replace the older file with the new clip.
  EXPECT_NEAR(probeDuration(older), 2.0, 0.2);
  // The frames are there, and nothing under a partial name.
  const QStringList files = filesIn(w.folder.root() + QStringLiteral("in"));
  EXPECT_TRUE(files.contains(QStringLiteral("clip_001.png"))) << files.join(QLatin1Char(' ')).toStdString();
  for (const QString& name : files)
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\Aclip(\\.mov|\\.mp4|_[0-9]{3}\\.png)\\z")).match(name).hasMatch())
        << name.toStdString();
}

TEST(MediaRun, TheSourceItselfIsNeverOverwritten) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/clip.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 1));
  const QByteArray before = kxt::readAll(clip);
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("2")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip"}));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText(), QStringLiteral("NG    clip.mp4"));
  EXPECT_EQ(kxt::readAll(clip), before);
}

TEST(MediaRun, FileDroppedDuringTheRunJoinsItAndOutputGoesToTheUsersFolder) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString first = w.folder.path(QStringLiteral("in/first.wav"));
  const QString second = w.folder.path(QStringLiteral("in/second.wav"));
  ASSERT_TRUE(kxt::makeClip(first, 2, false));
  ASSERT_TRUE(kxt::makeClip(second, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));  // reads at native speed: two seconds
  kxt::raFFMMyContent(f.TabSheet1)->setChecked(true);
  kxt::ediFFMUserPath(f.TabSheet1)->setText(w.folder.root() + QStringLiteral("out/deeper"));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {first});
  QTimer::singleShot(500, [&] { w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {second}); });
  QList<int> positions;
  QStringList labels;
  QObject::connect(kxt::ProgressBar1(f.TabSheet1), &QProgressBar::valueChanged, [&](int v) {
    positions << v;
    labels << QString();
    // The label is written right after the bar.
    QTimer::singleShot(0, [&, i = labels.size() - 1] { labels[i] = kxt::lblPer(f.TabSheet1)->text(); });
  });
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished"}));
  // The bar moved while FFmpeg worked, with the label beside it.
  const qsizetype middle =
      std::find_if(positions.begin(), positions.end(), [](int v) { return v > 0 && v < 100; }) - positions.begin();
  ASSERT_LT(middle, positions.size());
  EXPECT_EQ(labels[middle], QString::number(positions[middle]) + QStringLiteral("%"));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText().split(QLatin1Char('\n')),
            QStringList({"OK    second.wav → second.mp3", "OK    first.wav → first.mp3"}));
  EXPECT_GT(probeDuration(w.folder.root() + QStringLiteral("out/deeper/second.mp3")), 0.5);
  EXPECT_GT(probeDuration(w.folder.root() + QStringLiteral("out/deeper/first.mp3")), 1.5);
}

TEST(MediaRun, ClosingDuringARunLeavesNoFFmpegBehind) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 30, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  int during = 0;
  QTimer::singleShot(1500, [&] {
    during = ffmpegChildren();
    f.close();
  });
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(during, 1);
  EXPECT_TRUE(w.platform.exited);
  EXPECT_EQ(ffmpegChildren(), 0);
  EXPECT_NE(w.waitingRows(2).value(0), QStringLiteral("Finished"));
}

TEST(MediaRun, IdleChoicesAndMessages) {
  Window w;
  TForm4& f = w.start();
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.dialogs.messages, QStringList({"Select Convert Type."}));

  w.chooseType(0);
  const QString clip = w.folder.path(QStringLiteral("a.mp4"));
  kxt::writeFile(clip, "x");
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  ASSERT_EQ(f.TabSheet1->FFMList().size(), 1);
  // Choosing a category while idle empties the waiting list.
  kxt::ComboBox1(f.TabSheet1)->setCurrentIndex(1);
  f.TabSheet1->ComboBox1Change();
  EXPECT_TRUE(f.TabSheet1->FFMList().isEmpty());
  EXPECT_EQ(kxt::rowCount(kxt::ListView2(f.TabSheet1)), 0);
  EXPECT_TRUE(f.TabSheet1->session().SuffixList.isEmpty());  // refilling the type list chooses nothing
  EXPECT_FALSE(f.TabSheet1->session().LExe.isEmpty());       // the last choice stays until the next one
  EXPECT_EQ(f.TabSheet1->session().FGIFState, QStringLiteral("0"));

  // No tool anywhere: the run refuses to start.
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[x]\nCONV_TYPE=A\nCONV_ID=1\nExe=no-such-tool.exe\ninput_format=.mp4\n");
  kxt::ComboBox1(f.TabSheet1)->setCurrentIndex(0);
  f.TabSheet1->ComboBox1Change();
  w.chooseType(0);
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.dialogs.messages.last(), QStringLiteral("FFMpeg Convert Component Is Not Found"));
}

TEST(MediaRun, ANameWithControlCharactersStaysOneLineInTheListAndTheLog) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/line\nbreak\t.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  ASSERT_EQ(f.TabSheet1->FFMList(), QStringList({clip}));
  EXPECT_EQ(w.waitingRows(1), QStringList({w.folder.root() + QStringLiteral("in/line␊break␉.wav")}));
  QString labelDuringRun;
  QObject::connect(kxt::ProgressBar1(f.TabSheet1), &QProgressBar::valueChanged,
                   [&] { labelDuringRun = kxt::lblFN(f.TabSheet1)->text(); });
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText(), QStringLiteral("OK    line␊break␉.wav → line␊break␉.mp3"));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->document()->blockCount(), 1);
  EXPECT_EQ(labelDuringRun, QStringLiteral("[ 1 / 1 ] : line␊break␉.wav"));
  EXPECT_GT(probeDuration(w.folder.root() + QStringLiteral("in/line\nbreak\t.mp3")), 0.5);
}

TEST(MediaRun, TypedOutputFoldersAreTakenFromTheHomeFolder) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/tone.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  kxt::raFFMMyContent(f.TabSheet1)->setChecked(true);
  const QString home = w.platform.home;
  const struct {
    const char* typed;
    QString folder;
  } cases[] = {
      {"~/Videos", home + QStringLiteral("/Videos")},
      {"out", home + QStringLiteral("/out")},
      {"-y", home + QStringLiteral("/-y")},  // never an option of the tool
      {" ~ ", home},
  };
  int row = 0;
  for (const auto& c : cases) {
    kxt::ediFFMUserPath(f.TabSheet1)->setText(QString::fromUtf8(c.typed));
    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
    kxt::runToEnd(*f.TabSheet1);
    EXPECT_EQ(w.waitingRows(2).value(row++), QStringLiteral("Finished")) << c.typed;
    EXPECT_GT(probeDuration(c.folder + QStringLiteral("/tone.mp3")), 0.5) << c.typed;
  }
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("~")));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

TEST(MediaRun, ARowAddedAfterTheListWasEmptiedDuringARunIsLeftWaiting) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString first = w.folder.path(QStringLiteral("in/first.wav"));
  const QString later = w.folder.path(QStringLiteral("in/later.wav"));
  ASSERT_TRUE(kxt::makeClip(first, 2, false));
  ASSERT_TRUE(kxt::makeClip(later, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));  // reads at native speed: two seconds
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {first});
  // While the first file converts, another choice empties the list and a new file comes in.
  // The new row is made again until it takes the memory of the running row, where the
  // allocator allows, so that only the row's own identity tells them apart.
  bool changed = false;
  bool sameAddress = false;
  QObject::connect(kxt::ProgressBar1(f.TabSheet1), &QProgressBar::valueChanged, [&](int v) {
    if (changed || v <= 0 || v >= 100) return;
    changed = true;
    const quint64 running = f.TabSheet1->engine().at(0).id;
    for (int i = 0; i < 100 && !sameAddress; ++i) {
      w.chooseType(w.typeRow(QStringLiteral("1")));
      f.TabSheet1->addToWaitingList(later, true);
      sameAddress = f.TabSheet1->engine().at(0).id == running;
    }
  });
  kxt::runToEnd(*f.TabSheet1);
  ASSERT_TRUE(changed);
  RecordProperty("reusedAddress", sameAddress ? 1 : 0);
  EXPECT_EQ(f.TabSheet1->FFMList(), QStringList({later}));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting..."}));
  EXPECT_FALSE(QFileInfo::exists(w.folder.root() + QStringLiteral("in/later.mp3")));
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_GT(probeDuration(w.folder.root() + QStringLiteral("in/later.mp3")), 0.5);
}

namespace {

// What a run of the shipped type `convId` made of copies of the sources, `atOnce` files side by
// side: the outputs' bytes by name, the log's lines in order of name, and the most files that
// converted at the same time.
struct Converted {
  QMap<QString, QByteArray> outputs;
  QStringList log;
  int most = 0;
};
Converted convertCopies(const QString& convId, const QStringList& sources, const QString& atOnce) {
  Converted c;
  Window w;
  TForm4& f = w.start();
  f.st.GlobalInf->SetFFM_Files_At_Once(atOnce);
  w.chooseType(w.typeRow(convId));
  const QString in = w.folder.path(QStringLiteral("in/"));
  QStringList copies;
  for (const QString& s : sources) {
    copies << in + QFileInfo(s).fileName();
    EXPECT_TRUE(QFile::copy(s, copies.last()));
  }
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), copies);
  QObject::connect(&f.TabSheet1->engine(), &kx::RunEngine::fileStarted,
                   [&] { c.most = qMax(c.most, int(f.TabSheet1->engine().runningIds().size())); });
  kxt::runToEnd(*f.TabSheet1);
  for (const QString& name : filesIn(in))
    if (!copies.contains(in + name)) c.outputs.insert(name, kxt::readAll(in + name));
  c.log = kxt::mLog(f.TabSheet1)->toPlainText().split(QLatin1Char('\n'));
  c.log.sort();
  EXPECT_EQ(w.waitingRows(2), QStringList(sources.size(), QStringLiteral("Finished")));
  EXPECT_TRUE(w.dialogs.messages.isEmpty()) << w.dialogs.messages.join(QLatin1Char('|')).toStdString();
  return c;
}

}  // namespace

// Files converted side by side come out byte for byte as one after the other, each with its
// own log line, whatever order they end in.
TEST(MediaRun, FilesSideBySideGiveTheSameFilesAndLogLinesAsOneAtATime) {
  kxt::ProgramFolder sources(false);
  QStringList sounds, videos;
  for (int i = 0; i < 3; ++i) {
    sounds << sources.path(QStringLiteral("sound %1.wav").arg(i));
    ASSERT_TRUE(kxt::makeClip(sounds.last(), 2 + i, false));
  }
  for (int i = 0; i < 2; ++i) {
    videos << sources.path(QStringLiteral("video %1.mp4").arg(i));
    ASSERT_TRUE(kxt::makeClip(videos.last(), 2 + i));
  }
  const struct {
    const char* convId;
    QStringList files;
    const char* atOnce;
  } runs[] = {{"9", sounds, "3"}, {"1", videos, "2"}};
  for (const auto& r : runs) {
    const Converted one = convertCopies(QString::fromLatin1(r.convId), r.files, QStringLiteral("1"));
    const Converted many = convertCopies(QString::fromLatin1(r.convId), r.files, QString::fromLatin1(r.atOnce));
    EXPECT_EQ(one.most, 1);
    EXPECT_GE(many.most, 2) << r.convId;
    ASSERT_EQ(one.outputs.size(), r.files.size()) << r.convId;
    EXPECT_EQ(many.outputs.keys(), one.outputs.keys()) << r.convId;
    for (const QString& name : one.outputs.keys())
      EXPECT_TRUE(many.outputs.value(name) == one.outputs.value(name)) << name.toStdString();
    EXPECT_EQ(many.log, one.log);
    EXPECT_EQ(one.log.size(), r.files.size());
  }
}

// Two files that write the same output never convert side by side: the one listed later waits
// and writes last, as one file after the other would.
TEST(MediaRun, FilesWithTheSameOutputWaitForEachOther) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString first = w.folder.path(QStringLiteral("in/a/tone.wav"));
  const QString second = w.folder.path(QStringLiteral("in/b/tone.wav"));
  const QString other = w.folder.path(QStringLiteral("in/c/other.wav"));
  ASSERT_TRUE(kxt::makeClip(first, 3, false));
  ASSERT_TRUE(kxt::makeClip(second, 1, false));
  ASSERT_TRUE(kxt::makeClip(other, 1, false));
  TForm4& f = w.start();
  f.st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("3"));
  w.chooseType(w.typeRow(QStringLiteral("1")));
  kxt::raFFMMyContent(f.TabSheet1)->setChecked(true);
  kxt::ediFFMUserPath(f.TabSheet1)->setText(w.folder.root() + QStringLiteral("out"));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {first, second, other});
  const FilesTogether together(f.TabSheet1->engine());
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished", "Finished"}));
  // The second waited for the first to end, and the third, in list order, beside the second.
  EXPECT_EQ(together.seen, QStringList({"tone.wav", "tone.wav", "other.wav+tone.wav"}));
  EXPECT_NEAR(probeDuration(w.folder.root() + QStringLiteral("out/tone.mp3")), 1.0, 0.2);
  EXPECT_EQ(filesIn(w.folder.root() + QStringLiteral("out")), QStringList({"other.mp3", "tone.mp3"}));
}

// During a run the type list is locked as the category box is, so the list the run works
// through keeps its meaning; afterwards a choice empties the list as before. Convert with no
// file waiting says so.
TEST(MediaRun, TheTypeListIsLockedDuringARunAndConvertSaysWhenNothingWaits) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/tone.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  bool lockedDuring = false;
  QObject::connect(&f.TabSheet1->engine(), &kx::RunEngine::fileStarted,
                   [&] { lockedDuring = !kxt::ListView1(f.TabSheet1)->isEnabled(); });
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_TRUE(lockedDuring);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_TRUE(kxt::ListView1(f.TabSheet1)->isEnabled());
  EXPECT_TRUE(w.dialogs.messages.isEmpty());

  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.dialogs.messages,
            QStringList({"No file in the list is waiting to be converted. Add the files to convert."}));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText(), QStringLiteral("OK    tone.wav → tone.mp3"));

  w.chooseType(w.typeRow(QStringLiteral("1")));
  EXPECT_TRUE(f.TabSheet1->FFMList().isEmpty());
  EXPECT_EQ(f.TabSheet1->session().selected.Conv_ID, QStringLiteral("1"));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_EQ(w.dialogs.messages.size(), 1);
}

namespace {

enum class SecondName { Link, BindMount };

// One output reached by two names is written by one file at a time: the last-listed file's
// output, whole, side by side as one at a time.
void convertUnderTwoNames(SecondName how) {
  for (const char* atOnce : {"2", "1"}) {
    Window w;
    kxt::BindMount bind;
    w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
    const QString real = w.folder.path(QStringLiteral("real/"));
    // Named so that a drop lists it last: the shorter file, which side by side would end first.
    const QString second = w.folder.root() + QStringLiteral("zview/");
    if (how == SecondName::Link) {
      ASSERT_TRUE(QFile::link(w.folder.root() + QStringLiteral("real"), w.folder.root() + QStringLiteral("zview")));
    } else {
      QString why;
      if (!bind.mount(real, second, &why))
        GTEST_SKIP() << "cannot bind-mount a folder (needs root): " << qPrintable(why);
    }
    ASSERT_TRUE(kxt::makeClip(real + QStringLiteral("a.wav"), 3, false));
    ASSERT_TRUE(kxt::makeClip(real + QStringLiteral("a.mp4"), 1));
    ASSERT_TRUE(kxt::makeClip(real + QStringLiteral("b.wav"), 2, false));
    TForm4& f = w.start();
    f.st.GlobalInf->SetFFM_Files_At_Once(QString::fromLatin1(atOnce));
    w.chooseType(w.typeRow(QStringLiteral("1")));
    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {real + QStringLiteral("a.wav"), second + QStringLiteral("a.mp4")});
    kxt::runToEnd(*f.TabSheet1);
    EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished"})) << atOnce;
    ASSERT_TRUE(w.waitingRows(1).value(1).endsWith(QStringLiteral("zview/a.mp4")));
    EXPECT_NEAR(probeDuration(real + QStringLiteral("a.mp3")), 1.0, 0.2) << atOnce;

    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {real + QStringLiteral("b.wav"), second + QStringLiteral("b.wav")});
    kxt::runToEnd(*f.TabSheet1);
    EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished", "Finished", "Finished"})) << atOnce;
    EXPECT_NEAR(probeDuration(real + QStringLiteral("b.mp3")), 2.0, 0.2) << atOnce;
    EXPECT_EQ(filesIn(real), QStringList({"a.mp3", "a.mp4", "a.wav", "b.mp3", "b.wav"})) << atOnce;
  }
}

}  // namespace

// A linked folder, or the same file listed under each name.
TEST(MediaRun, TwoNamesOfOneOutputGiveTheLastListedFilesOutput) { convertUnderTwoNames(SecondName::Link); }

// A bind mount shows one folder under two paths that no link resolves to each other.
TEST(MediaRun, AFolderBindMountedElsewhereIsOneFolder) { convertUnderTwoNames(SecondName::BindMount); }

// On a disk that tells names apart without letter case, "A.mp3" and "a.mp3" are one file: the
// files that write them never convert side by side, nor do two sources of that name listed
// from two folders into one output folder. (No such disk can be mounted here: the file
// system's answer is stood in for.)
TEST(MediaRun, OutputsThatDifferOnlyInCaseWaitOnACaseBlindDisk) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString in = w.folder.root() + QStringLiteral("in/");
  const QString out = w.folder.root() + QStringLiteral("out");
  ASSERT_TRUE(kxt::makeClip(w.folder.path(QStringLiteral("in/x/A.wav")), 2, false));
  ASSERT_TRUE(kxt::makeClip(w.folder.path(QStringLiteral("in/y/a.wav")), 1, false));
  ASSERT_TRUE(kxt::makeClip(w.folder.path(QStringLiteral("in/z/other.wav")), 1, false));
  kx::setNamesIgnoreCaseStandIn([](const QString&) { return true; });
  TForm4& f = w.start();
  f.st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("3"));
  w.chooseType(w.typeRow(QStringLiteral("1")));
  kxt::raFFMMyContent(f.TabSheet1)->setChecked(true);
  kxt::ediFFMUserPath(f.TabSheet1)->setText(out);
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(),
         {in + QStringLiteral("x/A.wav"), in + QStringLiteral("y/a.wav"), in + QStringLiteral("z/other.wav")});
  const FilesTogether together(f.TabSheet1->engine());
  kxt::runToEnd(*f.TabSheet1);
  kx::setNamesIgnoreCaseStandIn({});
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished", "Finished"}));
  // The second waited for the first, and the third, in list order, went beside the second.
  EXPECT_EQ(together.seen, QStringList({"A.wav", "a.wav", "a.wav+other.wav"}));
  EXPECT_NEAR(probeDuration(out + QStringLiteral("/A.mp3")), 2.0, 0.2);
  EXPECT_NEAR(probeDuration(out + QStringLiteral("/a.mp3")), 1.0, 0.2);
}

// FFmpeg converts an MP4 cut at half (its index at the front) to where it ends and exits with
// 0: the row finishes, with a note that the source ended early on the row and its log line.
TEST(MediaRun, ACutOffSourceFinishesWithANote) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString cut = w.folder.path(QStringLiteral("in/cut.mp4"));
  const QString whole = w.folder.path(QStringLiteral("in/whole.mp4"));
  ASSERT_TRUE(kxt::makeClip(whole, 2));
  ASSERT_EQ(
      QProcess::execute(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                         QStringLiteral("-i"), QStringLiteral("sine=d=8"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=d=8:s=160x120"),
                         QStringLiteral("-shortest"), QStringLiteral("-movflags"), QStringLiteral("+faststart"), cut}),
      0);
  QFile file(cut);
  ASSERT_TRUE(file.resize(file.size() / 2));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {cut, whole});
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished"}));
  EXPECT_LT(probeDuration(w.folder.root() + QStringLiteral("in/cut.mp3")), 6.0);
  const QAbstractItemView* rows = kxt::ListView2(f.TabSheet1);
  const QString note = kxt::cellTip(rows, 0, 2);
  EXPECT_TRUE(
      note.startsWith(QStringLiteral("The source file ends early (it seems cut off), so the output is "
                                     "shorter than the length the file states.\n")))
      << note.toStdString();
  EXPECT_TRUE(note.endsWith(QStringLiteral("partial file"))) << note.toStdString();
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(kxt::cellTip(rows, 0, column), note);
    EXPECT_EQ(rows->model()->index(0, column).data(Qt::AccessibleDescriptionRole).toString(), note);
  }
  EXPECT_EQ(kxt::cellTip(rows, 1, 2), QString());
  kxt::PageControl2(f.TabSheet1)->setCurrentIndex(1);
  const QStringList log = kxt::mLog(f.TabSheet1)->toPlainText().split(QLatin1Char('\n'));
  const int cutLine = int(log.indexOf(QStringLiteral("OK    cut.mp4 → cut.mp3")));
  ASSERT_GE(cutLine, 0);
  EXPECT_EQ(logToolTip(f, cutLine).toStdString(), note.toStdString());
  EXPECT_EQ(logToolTip(f, 1 - cutLine).toStdString(), "");
}

// A folder made for the run goes when the files side by side that used it were cut off by
// closing the window.
TEST(MediaRun, ClosingDuringARunSideBySideTakesBackTheFolderMadeForIt) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString a = w.folder.path(QStringLiteral("in/a.wav"));
  const QString b = w.folder.path(QStringLiteral("in/b.wav"));
  ASSERT_TRUE(kxt::makeClip(a, 30, false));
  ASSERT_TRUE(kxt::makeClip(b, 30, false));
  TForm4& f = w.start();
  f.st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("2"));
  w.chooseType(w.typeRow(QStringLiteral("3")));
  kxt::raFFMMyContent(f.TabSheet1)->setChecked(true);
  const QString made = w.folder.root() + QStringLiteral("out");
  kxt::ediFFMUserPath(f.TabSheet1)->setText(made + QStringLiteral("/new/sub"));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {a, b});
  // Closed once both files write their partial outputs there.
  bool bothWrote = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (bothWrote || f.TabSheet1->engine().runningIds().size() < 2) return;
    if (QDir(made + QStringLiteral("/new/sub")).entryList(QDir::Files).size() < 2) return;
    bothWrote = true;
    f.close();
  });
  probe.start(50);
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_TRUE(bothWrote);
  EXPECT_TRUE(w.platform.exited);
  EXPECT_FALSE(QFileInfo::exists(made));
  EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(b));
}

// Files that take every processor come before the details of the files still to come: those
// are read once a processor is free again.
TEST(MediaRun, ARunThatTakesEveryProcessorComesBeforeTheDetailsOfFilesStillToCome) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const int cores = QThread::idealThreadCount();
  QStringList first;
  for (int i = 0; i < cores; ++i) {
    first << w.folder.path(QStringLiteral("in/first%1.wav").arg(i));
    ASSERT_TRUE(kxt::makeClip(first.last(), 60, false));
  }
  const QString later = w.folder.path(QStringLiteral("in/later.wav"));
  ASSERT_TRUE(kxt::makeClip(later, 1, false));
  TForm4& f = w.start();
  MediaTab& tab = *f.TabSheet1;
  kx::ReportView* list = kxt::ListView2(&tab);
  f.st.GlobalInf->SetFFM_Files_At_Once(QString::number(cores));
  // Read as fast as they play: the run lasts until it is stopped.
  w.chooseType(w.typeRow(QStringLiteral("3")));
  w.drop(list->viewport(), first);
  ASSERT_TRUE(kxt::waitUntil(
      [&] {
        for (int row = 0; row < cores; ++row)
          if (kxt::cellText(list, row, 3).isEmpty()) return false;
        return true;
      },
      30000));
  tab.btnFFMChangeClick();
  ASSERT_TRUE(kxt::waitUntil([&] { return tab.engine().runningIds().size() == cores; }, 30000));
  w.drop(list->viewport(), {later});
  ASSERT_EQ(kxt::rowCount(list), cores + 1);
  // A reading that started would be done long before this.
  kxt::waitUntil([] { return false; }, 3000);
  EXPECT_TRUE(kxt::cellText(list, cores, 3).isEmpty());
  EXPECT_EQ(tab.engine().runningIds().size(), cores);
  // Stopped: the run ends, and the waiting file's details follow.
  tab.btnFFMChangeClick();
  ASSERT_TRUE(kxt::waitUntil([&] { return !tab.running(); }, 30000));
  EXPECT_TRUE(kxt::waitUntil([&] { return !kxt::cellText(list, cores, 3).isEmpty(); }, 30000));
  EXPECT_EQ(kxt::cellText(list, cores, 2), QStringLiteral("Waiting..."));
}

// Short files: the time left shows once the run has worked a second, though each file ends
// sooner; the end says how many files finished and failed, in the window's language. Side by
// side the running rows show their own percentage.
TEST(MediaRun, TimeLeftOfShortFilesAndASummaryAtTheEnd) {
  const struct {
    const char* language;
    const char* atOnce;
    const char* summary;
  } cases[] = {{"ENU", "1", "[ To MP3 ] Convert Over. 3 finished, 1 failed"}, {"JPN", "2", "完了 3 件、失敗 1 件"}};
  for (const auto& c : cases) {
    Window w(true, QString::fromLatin1(c.language));
    w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
    QStringList files;
    for (const char* name : {"in/a.wav", "in/b.wav", "in/c.wav"}) {
      files << w.folder.path(QString::fromLatin1(name));
      ASSERT_TRUE(kxt::makeClip(files.last(), 1, false));
    }
    files.insert(1, w.folder.path(QStringLiteral("in/broken.wav")));
    kxt::writeFile(files.at(1), "not a sound at all\n");
    TForm4& f = w.start();
    QLabel* lblTimeLeft = f.TabSheet1->findChild<QLabel*>(QStringLiteral("lblTimeLeft"));
    ASSERT_TRUE(lblTimeLeft);
    QLabel* line = kx::controlNamed<QLabel>(f.TabSheet1, "lblTotals");
    f.st.GlobalInf->SetFFM_Files_At_Once(QString::fromLatin1(c.atOnce));
    w.chooseType(w.typeRow(QStringLiteral("1")));
    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), files);
    const QString waitingTotals = line->text();
    // The whole text of the line under the list, when the user sees it: a cut text's tooltip.
    const auto seenLine = [line]() -> QString {
      if (!line->isVisible()) return QStringLiteral("(hidden)");
      return line->toolTip().isEmpty() ? line->text() : line->toolTip();
    };

    const QRegularExpression timeLeft(QStringLiteral("\\A\\d+:\\d\\d left\\z"));
    const QRegularExpression percent(QStringLiteral("\\ARunning\\.\\.\\. \\d+%\\z"));
    bool sawTimeLeft = false;
    QStringList runningStates;
    QStringList linesSeen;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      sawTimeLeft |= timeLeft.match(lblTimeLeft->text()).hasMatch();
      if (!linesSeen.contains(seenLine())) linesSeen << seenLine();
      for (const QString& state : w.waitingRows(2))
        if (state.startsWith(QLatin1String("Running")) && !runningStates.contains(state)) runningStates << state;
    });
    probe.start(20);
    kxt::runToEnd(*f.TabSheet1);
    probe.stop();

    // Dropped in name order: a, b, broken, c.
    EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished", "Skip", "Finished"})) << c.language;
    if (QByteArray(c.atOnce) == "1") {
      EXPECT_TRUE(sawTimeLeft);
      EXPECT_EQ(runningStates, QStringList({"Running..."}));
      EXPECT_EQ(kxt::lblFN(f.TabSheet1)->text(), QString::fromUtf8(c.summary));
    } else {
      EXPECT_FALSE(runningStates.isEmpty());
      for (const QString& state : runningStates) EXPECT_TRUE(percent.match(state).hasMatch()) << state.toStdString();
      EXPECT_TRUE(kxt::lblFN(f.TabSheet1)->text().endsWith(QString::fromUtf8(c.summary)))
          << kxt::lblFN(f.TabSheet1)->text().toStdString();
    }
    EXPECT_TRUE(lblTimeLeft->text().isEmpty());

    // The user sees the file being converted, by name, and then the summary, in the line under
    // the list; the hidden label keeps its own texts.
    const QRegularExpression fileLine(QStringLiteral("\\A\\[ \\d / 4 \\] : (a|b|c|broken)\\.wav\\z"));
    EXPECT_FALSE(linesSeen.filter(fileLine).isEmpty()) << linesSeen.join(u'|').toStdString();
    EXPECT_EQ(seenLine(), kxt::lblFN(f.TabSheet1)->text());
    EXPECT_TRUE(line->text().endsWith(QString::fromUtf8(c.summary).right(8))) << line->text().toStdString();
    // The summary stays beside a chosen row's reason, whole in its tooltip, and gives way when
    // the list changes.
    kxt::ListView2(f.TabSheet1)->setCurrentIndex(f.TabSheet1->session().list().index(2, 0));
    EXPECT_EQ(seenLine(), kxt::lblFN(f.TabSheet1)->text());
    EXPECT_LT(line->width(), 300);
    f.TabSheet1->session().removeAt(3);
    EXPECT_NE(seenLine(), kxt::lblFN(f.TabSheet1)->text());
    EXPECT_NE(seenLine(), waitingTotals);
  }
}
