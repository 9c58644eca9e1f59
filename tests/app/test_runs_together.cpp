#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

#include "pdf/PdfRules.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"
#include "support/WindowHarness.h"

using kxt::Window;

namespace {

// Live processes whose parent is this test process and whose command is `name`.
int childrenNamed(const QByteArray& name) {
  int n = 0;
  const QString self = QString::number(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    const QByteArray stat = kxt::readAll(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || !stat.contains("(" + name + ")")) continue;
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    if (f.size() > 1 && f[0] != "Z" && QString::fromLatin1(f[1]) == self) ++n;
  }
  return n;
}

// Watches one list of a run every 20 ms: when its tool stops running and when each row turns
// "Running..." (with its percentage side by side) and "Finished", and whether the other tab's run was working at that
// moment.
struct RowWatch {
  RowWatch(QAbstractItemView* list, QByteArray tool, std::function<bool()> otherRunning)
      : list_(list), tool_(std::move(tool)), otherRunning_(std::move(otherRunning)) {}
  void poll(qint64 now) {
    const int tools = childrenNamed(tool_);
    if (toolsBefore_ > 0 && tools == 0) toolEnded = now;
    toolsBefore_ = tools;
    for (int i = 0; i < kxt::rowCount(list_); ++i) {
      const QString state = kxt::cellText(list_, i, 2);
      if (state.startsWith(QLatin1String("Running...")) && !started.contains(i)) started[i] = now;
      if (state == QLatin1String("Finished") && !finished.contains(i)) {
        finished[i] = now;
        finishedAfterTool[i] = now - toolEnded;
        otherWorking[i] = otherRunning_();
      }
    }
  }
  QAbstractItemView* list_;
  QByteArray tool_;
  std::function<bool()> otherRunning_;
  int toolsBefore_ = 0;
  qint64 toolEnded = 0;
  QMap<int, qint64> started, finished, finishedAfterTool;
  QMap<int, bool> otherWorking;
};

struct TwoRuns {
  TwoRuns() {
    f = &w.start();
    w.chooseType(w.typeRow(QStringLiteral("9")));  // audio -> MP3
    f->finishTabs();
    kxt::raPdf150(f->TabSheet2)->setChecked(true);
    media =
        std::make_unique<RowWatch>(kxt::ListView2(f->TabSheet1), "ffmpeg", [this] { return f->TabSheet2->running(); });
    pdf = std::make_unique<RowWatch>(kxt::pdfListView(f->TabSheet2), "pdftocairo",
                                     [this] { return f->TabSheet1->running(); });
    clock.start();
    QObject::connect(&probe, &QTimer::timeout, [this] {
      media->poll(clock.elapsed());
      pdf->poll(clock.elapsed());
    });
    probe.start(20);
  }
  void addClips(int n, double seconds) {
    for (int i = 0; i < n; ++i) {
      const QString clip = w.folder.path(QStringLiteral("in/clip%1.wav").arg(i));
      ASSERT_TRUE(kxt::makeClip(clip, seconds, false));
      f->TabSheet1->addToWaitingList(clip, true);
    }
  }
  void addPdfs(int n, int pages) {
    for (int i = 0; i < n; ++i) {
      const QString pdf = w.folder.path(QStringLiteral("docs/doc%1.pdf").arg(i));
      ASSERT_TRUE(kxt::makePdf(pdf, pages, 595, 842));
      f->TabSheet2->addPdf(pdf);
    }
  }
  bool bothOver(int timeoutMs) {
    const bool over = kxt::waitUntil([&] { return !f->TabSheet1->running() && !f->TabSheet2->running(); }, timeoutMs);
    // The last row may turn "Finished" in the same turn of the event loop as its run ends,
    // before the watch's next look.
    media->poll(clock.elapsed());
    pdf->poll(clock.elapsed());
    return over;
  }
  Window w;
  TForm4* f = nullptr;
  std::unique_ptr<RowWatch> media, pdf;
  QElapsedTimer clock;
  QTimer probe;
};

}  // namespace

// Either run goes on from the event loop: a file's row turns "Finished" as soon as its tool
// has ended and its output is checked, and the next file follows after its pause, whatever the
// other tab's run does meanwhile.
TEST(RunsTogether, APdfRunStartedDuringAMediaRunHoldsNothingUp) {
  TwoRuns t;
  // One clip after the other, each with its pause.
  t.f->st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("1"));
  t.addClips(2, 2);
  // One PDF after the other, each with its second on show and its pause: the PDF run lasts at
  // least twelve seconds, well past the media run's six.
  t.f->st.GlobalInf->SetPDF_Files_At_Once(QStringLiteral("1"));
  t.addPdfs(6, 12);
  // Read at their own speed, the clips take two seconds each.
  t.f->TabSheet1->session().selected.Parameter = QStringLiteral(R"(-re -i "%1" "%2.mp3")");
  t.f->TabSheet1->btnFFMChangeClick();
  ASSERT_TRUE(kxt::waitUntil([&] { return childrenNamed("ffmpeg") > 0; }, 30000));
  t.f->TabSheet2->btnPdfChangeClick();
  ASSERT_TRUE(t.bothOver(300000));

  EXPECT_EQ(t.w.waitingRows(2), QStringList({"Finished", "Finished"}));
  ASSERT_EQ(t.media->finished.size(), 2);
  for (int row : {0, 1}) {
    EXPECT_LT(t.media->finishedAfterTool.value(row), 1500) << row;
    EXPECT_TRUE(t.media->otherWorking.value(row)) << row;
  }
  // The second clip waits for the first one's pause of two seconds, and no longer.
  EXPECT_GE(t.media->started.value(1) - t.media->finished.value(0), 1900);
  EXPECT_LT(t.media->started.value(1) - t.media->finished.value(0), 3500);
  EXPECT_EQ(t.pdf->finished.size(), 6);
}

TEST(RunsTogether, AMediaRunStartedDuringAPdfRunHoldsNothingUp) {
  TwoRuns t;
  // One PDF after the other, each with its second on show and its pause.
  t.f->st.GlobalInf->SetPDF_Files_At_Once(QStringLiteral("1"));
  t.addPdfs(2, 30);
  t.addClips(1, 1);
  // FFmpeg also reads a pipe that nothing is written into until the PDF run has ended: the
  // media run lasts longer than the PDF run however fast the machine is.
  const QString pipe = t.w.folder.path(QStringLiteral("pipe.wav"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString lastWords = t.w.folder.path(QStringLiteral("last words.wav"));
  ASSERT_TRUE(kxt::makeClip(lastWords, 0.2, false));
  t.f->TabSheet1->session().selected.Parameter =
      QStringLiteral(R"(-i "%1" -i ")") + pipe + QStringLiteral(R"(" -map 0:a "%2.mp3")");
  t.f->TabSheet2->btnPdfChangeClick();
  ASSERT_TRUE(kxt::waitUntil([&] { return childrenNamed("pdftocairo") > 0; }, 30000));
  t.f->TabSheet1->btnFFMChangeClick();
  ASSERT_TRUE(kxt::waitUntil([&] { return !t.f->TabSheet2->running(); }, 300000));
  EXPECT_TRUE(t.f->TabSheet1->running());
  {
    // FFmpeg holds the pipe open for reading by now, so this opens at once.
    QFile writer(pipe);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write(kxt::readAll(lastWords));
  }
  ASSERT_TRUE(t.bothOver(300000));

  ASSERT_EQ(t.pdf->finished.size(), 2);
  for (int row : {0, 1}) {
    // The pages are checked and moved, and stay on show a second, before the row turns.
    EXPECT_LT(t.pdf->finishedAfterTool.value(row), 3000) << row;
    EXPECT_TRUE(t.pdf->otherWorking.value(row)) << row;
  }
  EXPECT_GE(t.pdf->started.value(1) - t.pdf->finished.value(0), 900);
  EXPECT_EQ(t.w.waitingRows(2), QStringList({"Finished"}));
}

namespace {
const QRegularExpression kTimeLeft(QStringLiteral("^\\d+:\\d\\d left$"));
}  // namespace

// Stop ends FFmpeg at once: what it wrote goes, the files it worked on are waiting again, the
// tab is back to its waiting state, and the PDF run beside it goes on to its end.
TEST(RunsTogether, StopOnTheMediaTabEndsItsFilesAndLeavesThePdfRunAlone) {
  TwoRuns t;
  t.f->st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("2"));
  t.addClips(3, 30);
  t.addPdfs(2, 20);
  MediaTab* media = t.f->TabSheet1;
  QPushButton* button = kxt::btnFFMChange(media);
  const QString caption = button->text();
  t.f->TabSheet1->session().selected.Parameter = QStringLiteral(R"(-re -i "%1" "%2.mp3")");
  t.f->TabSheet2->btnPdfChangeClick();
  button->click();
  ASSERT_TRUE(kxt::waitUntil([&] { return childrenNamed("ffmpeg") == 2; }, 30000));
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));
  EXPECT_TRUE(button->isEnabled());
  // The time left shows once the rate has settled.
  QLabel* timeLeft = media->findChild<QLabel*>(QStringLiteral("lblTimeLeft"));
  ASSERT_TRUE(kxt::waitUntil([&] { return kTimeLeft.match(timeLeft->text()).hasMatch(); }, 15000))
      << timeLeft->text().toStdString();
  ASSERT_TRUE(t.f->TabSheet2->running());

  button->click();
  EXPECT_FALSE(media->running());
  EXPECT_EQ(t.w.waitingRows(2), QStringList({"Waiting...", "Waiting...", "Waiting..."}));
  // The tools end without the window waiting for them, and what they wrote goes once they have.
  EXPECT_TRUE(kxt::waitUntil([&] { return childrenNamed("ffmpeg") == 0; }, 20000));
  // Only the sources are left: no partial output, no log line of a file that never ended.
  const QStringList sources({"clip0.wav", "clip1.wav", "clip2.wav"});
  EXPECT_TRUE(kxt::waitUntil(
      [&] { return QDir(t.w.folder.root() + QStringLiteral("in")).entryList(QDir::Files) == sources; }, 20000));
  EXPECT_EQ(QDir(t.w.folder.root() + QStringLiteral("in")).entryList(QDir::Files), sources);
  EXPECT_TRUE(kxt::mLog(media)->toPlainText().isEmpty());
  EXPECT_EQ(button->text(), caption);
  EXPECT_TRUE(button->isEnabled() && kxt::btnFFMDelete(media)->isEnabled() && kxt::ComboBox1(media)->isEnabled());
  EXPECT_EQ(media->session().FGIFState, QStringLiteral("0"));
  EXPECT_TRUE(timeLeft->text().isEmpty());
  EXPECT_TRUE(kxt::ProgressBar1(media)->isHidden());
  EXPECT_TRUE(t.f->TabSheet2->running());

  ASSERT_TRUE(t.bothOver(300000));
  EXPECT_EQ(t.pdf->finished.size(), 2);
  EXPECT_TRUE(t.w.dialogs.messages.isEmpty());
}

// Stop ends the renderers at once and the working folder goes; the PDF that was rendering is
// waiting again, and the media run beside it goes on to its end.
TEST(RunsTogether, StopOnThePdfTabEndsItsRenderersAndLeavesTheMediaRunAlone) {
  TwoRuns t;
  kxt::raPdf300(t.f->TabSheet2)->setChecked(true);
  t.addPdfs(2, 80);
  t.addClips(1, 20);
  PdfTab* pdf = t.f->TabSheet2;
  QPushButton* button = kxt::btnPdfChange(pdf);
  const QString caption = button->text();
  t.f->TabSheet1->session().selected.Parameter = QStringLiteral(R"(-re -i "%1" "%2.mp3")");
  t.f->TabSheet1->btnFFMChangeClick();
  button->click();
  ASSERT_TRUE(kxt::waitUntil([&] { return childrenNamed("pdftocairo") > 0; }, 30000));
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));
  QLabel* timeLeft = pdf->findChild<QLabel*>(QStringLiteral("lblTimeLeft"));
  ASSERT_TRUE(kxt::waitUntil([&] { return kTimeLeft.match(timeLeft->text()).hasMatch(); }, 15000))
      << timeLeft->text().toStdString();
  // Side by side a rendering row shows its own percentage (the other may wait for a renderer).
  const QStringList shown = kxt::columnTexts(kxt::pdfListView(pdf), 2);
  ASSERT_TRUE(shown.filter(QRegularExpression(QStringLiteral("^Running\\.\\.\\. \\d+%$"))).size() >= 1)
      << shown.join(QLatin1Char('|')).toStdString();

  button->click();
  EXPECT_FALSE(pdf->running());
  // The renderers end without the window waiting for them; the working folder goes once they have.
  EXPECT_TRUE(kxt::waitUntil([&] { return childrenNamed("pdftocairo") == 0; }, 20000));
  const QString workFolder = kx::pdfWorkPaths(t.f->st.strCurrentPath).workFolder;
  EXPECT_TRUE(kxt::waitUntil([&] { return !QFileInfo::exists(workFolder); }, 20000));
  QStringList states;
  for (int i = 0; i < 2; ++i) states << kxt::cellText(kxt::pdfListView(pdf), i, 2);
  EXPECT_EQ(states, QStringList({"Waiting...", "Waiting..."}));
  EXPECT_EQ(QDir(t.w.folder.root() + QStringLiteral("docs")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList({"doc0.pdf", "doc1.pdf"}));
  EXPECT_EQ(button->text(), caption);
  EXPECT_TRUE(button->isEnabled() && kxt::btnPdfDelete(pdf)->isEnabled());
  EXPECT_TRUE(kxt::lblTotalProgress(pdf)->text().isEmpty());
  EXPECT_TRUE(timeLeft->text().isEmpty());
  EXPECT_TRUE(t.f->TabSheet1->running());

  ASSERT_TRUE(t.bothOver(300000));
  EXPECT_EQ(t.w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_TRUE(t.w.dialogs.messages.isEmpty());
}

// Esc stops the run of the tab in front as its Stop button does, and only that one.
TEST(RunsTogether, EscStopsTheRunOfTheTabInFront) {
  TwoRuns t;
  t.addClips(2, 30);
  MediaTab* media = t.f->TabSheet1;
  media->session().selected.Parameter = QStringLiteral(R"(-re -i "%1" "%2.mp3")");
  const QString caption = kxt::btnFFMChange(media)->text();
  media->btnFFMChangeClick();
  ASSERT_TRUE(kxt::waitUntil([&] { return childrenNamed("ffmpeg") > 0; }, 30000));
  QApplication::setActiveWindow(t.f);
  // The PDF tab in front has no run: Esc leaves the media run alone.
  t.f->PageControl1->setCurrentIndex(1);
  QTest::keyClick(t.f, Qt::Key_Escape);
  EXPECT_TRUE(media->running());
  t.f->PageControl1->setCurrentIndex(0);
  QTest::keyClick(t.f, Qt::Key_Escape);
  EXPECT_FALSE(media->running());
  // The tools end without the window waiting for them.
  EXPECT_TRUE(kxt::waitUntil([&] { return childrenNamed("ffmpeg") == 0; }, 10000));
  EXPECT_EQ(t.w.waitingRows(2), QStringList({"Waiting...", "Waiting..."}));
  EXPECT_EQ(kxt::btnFFMChange(media)->text(), caption);
  // With no run, Esc does nothing.
  QTest::keyClick(t.f, Qt::Key_Escape);
  EXPECT_FALSE(media->running());
  EXPECT_TRUE(t.w.dialogs.messages.isEmpty());
}
