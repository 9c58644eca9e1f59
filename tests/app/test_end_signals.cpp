#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <signal.h>
#include <unistd.h>

#include "config/ListState.h"
#include "config/SettingsLocation.h"
#include "config/StateSlot.h"
#include "media/ConversionCommand.h"
#include "pdf/PdfRules.h"
#include "platform/TerminationSignals.h"
#include "support/KeptListsFile.h"
#include "support/WindowHarness.h"
#include "widgets/OfferBar.h"

using namespace kx;
using kxt::readState;
using kxt::stateFile;

namespace {

const QByteArray kCatalogue =
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=Slow copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" \"%2_out.wav\"\n";

// Every file or folder under `root` that a run writes under a partial name.
QStringList partialNames(const QString& root) {
  QStringList found;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileName().contains(QLatin1String(".korvex-part"))) found << path;
  }
  return found;
}

struct Ended {
  QProcess::ExitStatus status = QProcess::NormalExit;
  int code = -1;
  QByteArray errors;
};

// Sends the signals to the child one after the other and waits for its end.
Ended sendAndWait(QProcess& child, const QList<int>& numbers) {
  for (const int number : numbers) ::kill(static_cast<pid_t>(child.processId()), number);
  Ended e;
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished(30000);
    e.errors = "still running after the signals\n";
  }
  e.status = child.exitStatus();
  e.code = child.exitCode();
  e.errors += child.readAllStandardError();
  return e;
}

const char* signalName(int number) { return number == SIGTERM ? "SIGTERM" : number == SIGHUP ? "SIGHUP" : "?"; }

}  // namespace

// The program takes the signals on its event loop, and lets them go again.
TEST(EndSignals, TakenOnTheEventLoopAndLetGoAgain) {
  for (const int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalName(number));
    struct sigaction before {};
    ::sigaction(number, nullptr, &before);
    {
      TerminationSignals taken;
      ASSERT_TRUE(taken.taken());
      EXPECT_FALSE(taken.came());
      int received = 0;
      QObject::connect(&taken, &TerminationSignals::received, [&] { ++received; });
      ::raise(number);
      // Reported from the event loop, never inside the handler.
      EXPECT_EQ(received, 0);
      EXPECT_TRUE(kxt::waitUntil([&] { return received > 0; }, 30000));
      EXPECT_TRUE(taken.came());
      // A second object takes nothing while the first one does.
      TerminationSignals second;
      EXPECT_FALSE(second.taken());
    }
    struct sigaction after {};
    ::sigaction(number, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
  }
}

// SIGTERM or SIGHUP during a media run ends the program as closing the window does: FFmpeg
// ends, its partial output goes, the lists are kept, and the next start offers the files that
// were not converted. A second signal while the program ends lets that ending go on.
TEST(EndSignals, AMediaRunEndsWithoutLeftoversAndItsListIsOfferedAgain) {
  const QList<QList<int>> cases = {{SIGTERM}, {SIGHUP}, {SIGTERM, SIGTERM}, {SIGHUP, SIGTERM}};
  for (const QList<int>& numbers : cases) {
    QString trace;
    for (const int n : numbers) trace += QLatin1String(signalName(n)) + QLatin1Char(' ');
    SCOPED_TRACE(trace.toStdString());
    kxt::Window w;
    w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
    const QString first = w.folder.path(QStringLiteral("in/first.wav"));
    const QString second = w.folder.path(QStringLiteral("in/second.wav"));
    ASSERT_TRUE(kxt::makeClip(first, 30, false));
    ASSERT_TRUE(kxt::makeClip(second, 30, false));
    const QString target = w.folder.root() + QStringLiteral("in/first_out.wav");
    const QString partial = partialOutputPath(target);

    QProcess child;
    child.start(QStringLiteral(KORVEX_END_SIGNALS_CHILD), {QStringLiteral("media"), w.folder.programDir(),
                                                           w.folder.driveRoot(), QStringLiteral("3"), first, second});
    ASSERT_TRUE(child.waitForStarted());
    const QString file = stateFile(w);
    // Signalled once FFmpeg writes and the state file records what it writes.
    const bool writing = kxt::waitUntil(
        [&] {
          return (QFileInfo(partial).size() > 0 &&
                  readState(file).leftovers.contains({LeftoverKind::PartialFile, partial})) ||
                 child.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(writing && child.state() == QProcess::Running) << child.readAllStandardError().constData();
    const Ended ended = sendAndWait(child, numbers);
    EXPECT_EQ(ended.status, QProcess::NormalExit) << ended.errors.constData();
    EXPECT_EQ(ended.code, 0) << ended.errors.constData();
    EXPECT_FALSE(ended.errors.contains("run ended")) << ended.errors.constData();
    EXPECT_FALSE(ended.errors.contains("message")) << ended.errors.constData();

    // Nothing of the cut-off run is left, and nothing is left for the next start to remove.
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(partialNames(w.folder.root()), QStringList());
    const ListState kept = readState(file);
    EXPECT_TRUE(kept.leftovers.isEmpty());
    ASSERT_EQ(kept.media.rows.size(), 2);

    TForm4& f = w.start();
    ASSERT_NE(f.offerBar, nullptr);
    EXPECT_EQ(f.offerBar->line(), QStringLiteral("2 files from last time were not converted."));
    f.offerBar->restoreButton()->click();
    EXPECT_EQ(kxt::columnTexts(kxt::ListView2(f.TabSheet1), 1).size(), 2);
    EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting...", "Waiting..."}));
  }
}

// SIGTERM while pdftocairo renders: the renderers end, the working folder under the drive root
// goes with the pages rendered so far, no partial page folder is left, and the PDF is offered
// again at the next start.
TEST(EndSignals, APdfRunEndsWithoutItsWorkingFolderAndItsListIsOfferedAgain) {
  kxt::Window w;
  const QString pdf = w.folder.path(QStringLiteral("docs/big.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 40, 300, 400));
  const QString out = w.folder.root() + QStringLiteral("out");
  QDir().mkpath(out);
  const PdfWorkPaths work = pdfWorkPaths(w.folder.driveRoot());
  const QString workFolder = QDir::cleanPath(work.workFolder);
  const auto rendered = [&] {
    QDirIterator it(workFolder, QDir::Files, QDirIterator::Subdirectories);
    int pages = 0;
    while (it.hasNext())
      if (it.next().endsWith(QLatin1String(".png"))) ++pages;
    return pages;
  };

  QProcess child;
  child.start(QStringLiteral(KORVEX_END_SIGNALS_CHILD),
              {QStringLiteral("pdf"), w.folder.programDir(), w.folder.driveRoot(), out, pdf});
  ASSERT_TRUE(child.waitForStarted());
  const bool rendering =
      kxt::waitUntil([&] { return rendered() > 0 || child.state() == QProcess::NotRunning; }, 120000);
  ASSERT_TRUE(rendering && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  const Ended ended = sendAndWait(child, {SIGTERM});
  EXPECT_EQ(ended.status, QProcess::NormalExit) << ended.errors.constData();
  EXPECT_EQ(ended.code, 0) << ended.errors.constData();
  EXPECT_FALSE(ended.errors.contains("run ended")) << ended.errors.constData();
  EXPECT_FALSE(ended.errors.contains("message")) << ended.errors.constData();

  EXPECT_FALSE(QFileInfo::exists(workFolder));
  EXPECT_EQ(partialNames(w.folder.root()), QStringList());
  EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  const ListState kept = readState(stateFile(w));
  EXPECT_TRUE(kept.leftovers.isEmpty());

  TForm4& f = w.start();
  ASSERT_NE(f.offerBar, nullptr);
  EXPECT_EQ(f.offerBar->line(), QStringLiteral("1 files from last time were not converted."));
  f.offerBar->restoreButton()->click();
  EXPECT_EQ(kxt::columnTexts(kxt::pdfListView(f.TabSheet2), 2), QStringList({"Waiting..."}));
}

// An ending that hangs never keeps the one who sent the signal waiting: after the program's
// deadline the signal ends the process as it would without the program's handling.
TEST(EndSignals, AnEndingThatHangsIsEndedByTheSignal) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 30, false));
  const QString partial = partialOutputPath(w.folder.root() + QStringLiteral("in/long_out.wav"));

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVEX_HANG_AT_EXIT"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.start(QStringLiteral(KORVEX_END_SIGNALS_CHILD),
              {QStringLiteral("media"), w.folder.programDir(), w.folder.driveRoot(), QStringLiteral("3"), clip});
  ASSERT_TRUE(child.waitForStarted());
  const bool writing =
      kxt::waitUntil([&] { return QFileInfo(partial).size() > 0 || child.state() == QProcess::NotRunning; }, 60000);
  ASSERT_TRUE(writing && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  const Ended ended = sendAndWait(child, {SIGTERM});
  EXPECT_EQ(ended.status, QProcess::CrashExit) << ended.errors.constData();
  EXPECT_EQ(ended.code, SIGTERM) << ended.errors.constData();
  EXPECT_FALSE(ended.errors.contains("run ended")) << ended.errors.constData();
}
