/*
 * End-to-end tests that drive the converter window through the Window harness. Each test starts
 * the form, picks a conversion type row, drops files onto the waiting list and clicks the convert
 * button. It then checks the waiting list's status column, the log, the labels, the progress bar
 * and the files ffprobe can read back. The checks placed right after btnFFMChangeClick rely on the
 * click returning only once the run is over, while timers and signals set up before it still fire
 * during the run. The log puts its newest line on top, so its lines run in the reverse of the
 * order the files were handled.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTimer>

#include <unistd.h>

#include "gui/WindowHarness.h"

using kxt::Window;

namespace {

// Seconds of audio FFmpeg reads from a file, or -1.
double probeDuration(const QString& path) {
  // Asks ffprobe for the container's duration alone, printed as a bare CSV value, for example
  // "2.000000", which gives 2.0.
  QProcess p;
  p.start(QStringLiteral("ffprobe"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
           QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
  // A hang past 30 seconds, a nonzero exit or output that is not a number all give -1, which every
  // caller treats as failing its lower bound or nearness check.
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
    // The stat line is "pid (comm) state ppid ...", and the command may itself hold spaces or ')'.
    // Searching from the last ')' therefore finds where the fixed fields begin.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || !stat.contains("(ffmpeg)")) continue;
    // After the ") " gap, field 0 is the state and field 1 is the parent pid. Zombies ("Z") are
    // not counted, so an ffmpeg that has exited but has not yet been reaped does not show as
    // running.
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    if (f.size() > 1 && f[0] != "Z" && QString::fromLatin1(f[1]) == self) ++n;
  }
  return n;
}

// Three types picked by CONV_ID. Type 1 makes MP3 from .mp4 or .wav. Type 2 writes "%2.mp4", the
// source's own name. Type 3 passes -re, so FFmpeg reads at native speed and a clip of n seconds
// takes about n seconds.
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
  // Row "7" comes from the default catalogue, because this test writes none.
  const int row = w.typeRow(QStringLiteral("7"));  // Video -> MP3
  ASSERT_GE(row, 0);
  w.chooseType(row);
  ASSERT_EQ(f.st.FFMList, QStringList({clip}));  // the start file stays queued

  bool sawRunning = false;
  QTimer probe;
  // Polls every 20 ms to catch the run while it is under way: the button is disabled and FGIFState
  // is "2". FGIFState reads "3" once the run has finished.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    sawRunning |= !f.TabSheet1->btnFFMChange->isEnabled() && f.st.FGIFState == QLatin1String("2");
  });
  probe.start(20);
  f.TabSheet1->btnFFMChangeClick();

  const QString target = w.folder.root() + QStringLiteral("videos/my clip.mp3");
  EXPECT_NEAR(probeDuration(target), 2.0, 0.2);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_EQ(f.TabSheet1->mLog->toPlainText(), QStringLiteral("OK    my clip.mp4 → my clip.mp3"));
  EXPECT_TRUE(sawRunning);
  EXPECT_EQ(f.TabSheet1->lblPer->text(), QStringLiteral(""));
  EXPECT_EQ(f.st.FGIFState, QStringLiteral("3"));
  EXPECT_TRUE(f.TabSheet1->btnFFMChange->isEnabled() && f.TabSheet1->ComboBox1->isEnabled());
  EXPECT_TRUE(f.TabSheet1->ProgressBar1->isHidden());
  EXPECT_EQ(f.TabSheet1->lblFN->text(), QStringLiteral("[ Video → MP3 (sound track) ] Convert Over."));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());

  // A second click converts nothing again.
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(f.TabSheet1->mLog->toPlainText(), QStringLiteral("OK    my clip.mp4 → my clip.mp3"));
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
  // The shell opens the old target on descriptor 3 and then execs sleep, which inherits the
  // descriptor. held.mp3 stays open until holder is killed.
  holder.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; exec sleep 60"),
                                           w.folder.root() + QStringLiteral("in/held.mp3")});
  ASSERT_TRUE(holder.waitForStarted());

  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(f.TabSheet1->ListView2->viewport(), {broken, good, vanished, held});
  ASSERT_EQ(f.st.FFMList.size(), 4);
  // Removed after the drop, so the file is queued but gone by the time its turn comes.
  QFile::remove(vanished);
  QTest::qWait(300);  // the holder has the target open by now
  f.TabSheet1->btnFFMChangeClick();
  holder.kill();
  holder.waitForFinished();

  // Rows keep the drop order: broken, good, vanished, held. Only good converts, and an existing
  // target held open keeps its old bytes.
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Finished", "Skip", "Skip"}));
  EXPECT_EQ(f.TabSheet1->mLog->toPlainText().split(QLatin1Char('\n')),
            QStringList({"NG    vanished.mp4", "NG    held.mp4", "OK    good.mp4 → good.mp3", "NG    broken.mp4"}));
  EXPECT_EQ(kxt::readAll(w.folder.root() + QStringLiteral("in/held.mp3")), QByteArray("old target"));
  EXPECT_TRUE(f.TabSheet1->btnFFMChange->isEnabled());
}

TEST(MediaRun, TheSourceItselfIsNeverOverwritten) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/clip.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 1));
  const QByteArray before = kxt::readAll(clip);
  TForm4& f = w.start();
  // Type 2's target would be the source itself, so the file is skipped and its bytes must stay
  // unchanged.
  w.chooseType(w.typeRow(QStringLiteral("2")));
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip"}));
  EXPECT_EQ(f.TabSheet1->mLog->toPlainText(), QStringLiteral("NG    clip.mp4"));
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
  f.TabSheet1->raFFMMyContent->setChecked(true);
  // The nested out/deeper folder does not exist yet, so the run has to create it.
  f.TabSheet1->ediFFMUserPath->setText(w.folder.root() + QStringLiteral("out/deeper"));
  w.drop(f.TabSheet1->ListView2->viewport(), {first});
  // first.wav takes about two seconds with -re, so a drop at 500 ms falls inside the run. The file
  // still converts, and its log line ends up above first's.
  QTimer::singleShot(500, [&] { w.drop(f.TabSheet1->ListView2->viewport(), {second}); });
  QList<int> positions;
  QStringList labels;
  QObject::connect(f.TabSheet1->ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
    positions << v;
    labels << QString();
    // The label is written right after the bar.
    QTimer::singleShot(0, [&, i = labels.size() - 1] { labels[i] = f.TabSheet1->lblPer->text(); });
  });
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished"}));
  // The bar moved while FFmpeg worked, with the label beside it.
  const qsizetype middle =
      std::find_if(positions.begin(), positions.end(), [](int v) { return v > 0 && v < 100; }) - positions.begin();
  ASSERT_LT(middle, positions.size());
  EXPECT_EQ(labels[middle], QString::number(positions[middle]) + QStringLiteral("%"));
  EXPECT_EQ(f.TabSheet1->mLog->toPlainText().split(QLatin1Char('\n')),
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
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  int during = 0;
  // At 1.5 s the 30-second clip is still converting, so exactly one ffmpeg child should exist just
  // before the close.
  QTimer::singleShot(1500, [&] {
    during = ffmpegChildren();
    f.close();
  });
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(during, 1);
  EXPECT_TRUE(w.platform.exited);
  // Counted again after the click returns: closing must have ended the child, not left it running
  // or unreaped.
  EXPECT_EQ(ffmpegChildren(), 0);
  EXPECT_NE(w.waitingRows(2).value(0), QStringLiteral("Finished"));
}

TEST(MediaRun, IdleChoicesAndMessages) {
  Window w;
  TForm4& f = w.start();
  f.TabSheet1->btnFFMChangeClick();
  // Clicking with no type chosen only shows a message.
  EXPECT_EQ(w.dialogs.messages, QStringList({"Select Convert Type."}));

  w.chooseType(0);
  const QString clip = w.folder.path(QStringLiteral("a.mp4"));
  kxt::writeFile(clip, "x");
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  ASSERT_EQ(f.st.FFMList.size(), 1);
  // Choosing a category while idle empties the waiting list.
  f.TabSheet1->ComboBox1->setCurrentIndex(1);
  // While idle, changing the category empties the waiting list and its rows. It also clears the
  // suffixes of the type list and sets FGIFState back to "0".
  f.TabSheet1->ComboBox1Change();
  EXPECT_TRUE(f.st.FFMList.isEmpty());
  EXPECT_EQ(f.TabSheet1->ListView2->topLevelItemCount(), 0);
  EXPECT_TRUE(f.st.SuffixList.isEmpty());  // refilling the type list chooses nothing
  EXPECT_FALSE(f.st.LExe.isEmpty());       // the last choice stays until the next one
  EXPECT_EQ(f.st.FGIFState, QStringLiteral("0"));

  // No tool anywhere: the run refuses to start.
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[x]\nCONV_TYPE=A\nCONV_ID=1\nExe=no-such-tool.exe\ninput_format=.mp4\n");
  f.TabSheet1->ComboBox1->setCurrentIndex(0);
  f.TabSheet1->ComboBox1Change();
  w.chooseType(0);
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(w.dialogs.messages.last(), QStringLiteral("FFMpeg Convert Component Is Not Found"));
}

TEST(MediaRun, ANameWithControlCharactersStaysOneLineInTheListAndTheLog) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/line\nbreak\t.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(f.TabSheet1->ListView2->viewport(), {clip});
  ASSERT_EQ(f.st.FFMList, QStringList({clip}));
  // The list shows a line break as ␊ and a tab as ␉, while the file on disk keeps its real name,
  // as the final probe confirms.
  EXPECT_EQ(w.waitingRows(1), QStringList({w.folder.root() + QStringLiteral("in/line␊break␉.wav")}));
  QString labelDuringRun;
  QObject::connect(f.TabSheet1->ProgressBar1, &QProgressBar::valueChanged,
                   [&] { labelDuringRun = f.TabSheet1->lblFN->text(); });
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_EQ(f.TabSheet1->mLog->toPlainText(), QStringLiteral("OK    line␊break␉.wav → line␊break␉.mp3"));
  // A single block proves the escaped name did not split the log entry.
  EXPECT_EQ(f.TabSheet1->mLog->document()->blockCount(), 1);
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
  f.TabSheet1->raFFMMyContent->setChecked(true);
  const QString home = w.platform.home;
  // Typed output folders and where the output must land. A path starting with "~" or a relative
  // path is taken from home. Blanks around the text are trimmed, so " ~ " means home itself.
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
    f.TabSheet1->ediFFMUserPath->setText(QString::fromUtf8(c.typed));
    // Each case drops the same clip again, which adds a new row, so case k's result sits in row k.
    w.drop(f.TabSheet1->ListView2->viewport(), {clip});
    f.TabSheet1->btnFFMChangeClick();
    EXPECT_EQ(w.waitingRows(2).value(row++), QStringLiteral("Finished")) << c.typed;
    EXPECT_GT(probeDuration(c.folder + QStringLiteral("/tone.mp3")), 0.5) << c.typed;
  }
  // "~" must never be created literally in the working folder.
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
  w.drop(f.TabSheet1->ListView2->viewport(), {first});
  // While the first file converts, another choice empties the list and a new file comes in.
  // The new row is made again until it takes the memory of the running row, where the
  // allocator allows, so that only the row's own identity tells them apart.
  bool changed = false;
  bool sameAddress = false;
  // Runs once, at the first position strictly between 0 and 100. Choosing type 1 empties the list
  // under the running row and adds later.wav, repeating up to 100 times until the new row has the
  // running row's address.
  QObject::connect(f.TabSheet1->ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
    if (changed || v <= 0 || v >= 100) return;
    changed = true;
    QTreeWidgetItem* running = f.TabSheet1->ListView2->topLevelItem(0);
    for (int i = 0; i < 100 && !sameAddress; ++i) {
      w.chooseType(w.typeRow(QStringLiteral("1")));
      f.TabSheet1->addToWaitingList(later, true);
      sameAddress = f.TabSheet1->ListView2->topLevelItem(0) == running;
    }
  });
  f.TabSheet1->btnFFMChangeClick();
  ASSERT_TRUE(changed);
  // Records whether the address was actually reused, since the checks below have to pass either
  // way.
  RecordProperty("reusedAddress", sameAddress ? 1 : 0);
  EXPECT_EQ(f.st.FFMList, QStringList({later}));
  // The row added mid-run is neither converted nor marked Finished by the run that was already
  // going.
  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting..."}));
  EXPECT_FALSE(QFileInfo::exists(w.folder.root() + QStringLiteral("in/later.mp3")));
  // A fresh click converts the row that was left waiting.
  f.TabSheet1->btnFFMChangeClick();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_GT(probeDuration(w.folder.root() + QStringLiteral("in/later.mp3")), 0.5);
}
