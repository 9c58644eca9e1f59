/*
 * Runs whole PdfJob conversions with the real pdftocairo through kxt::runJob and checks the output
 * folder and page names, the progress labels, the reasons given when a PDF cannot be done, and
 * that the working folder is left empty. One test holds the only renderer of a shared
 * RendererBudget. It shows a job waiting, reporting holding(true), and going on with
 * holding(false) once the renderer is given back. The last test drives RendererBudget alone:
 * grants in order of asking, cancelling a waiting asker, partial grants and an ask made from
 * inside a grant.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>

#include <atomic>
#include <memory>

#include "pdf/PdfJob.h"
#include "pdf/RendererBudget.h"
#include "support/JobRun.h"
#include "support/PdfInfoReader.h"
#include "support/TestSupport.h"

using namespace kx;
using kxt::filesIn;
using kxt::runJob;

namespace {

using kxt::PdfInfoReader;

}  // namespace

TEST(PdfJob, RendersEveryPageIntoAFolderNamedAfterThePdf) {
  kxt::ProgramFolder folder(false);
  const QString pdf = folder.path(QStringLiteral("docs/Report.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 3));
  const PdfWorkPaths work = pdfWorkPaths(folder.driveRoot());
  QDir().mkpath(work.workFolder);
  PdfInfoReader reader;
  auto withName = std::make_shared<std::atomic<bool>>(false);
  // The same PDF is converted twice, first without the name prefix and then with it. The second
  // run finds docs/Report taken and so writes to docs/Report_1, as the checks after the loop show.
  for (const bool named : {false, true}) {
    withName->store(named);
    PdfJob job(pdf, 0, 2, {QStringLiteral("pdftocairo"), PdfImageType::Png, 72, 2, {}}, {{}, withName}, reader, work,
               false);
    QStringList totals;
    QObject::connect(&job, &PdfJob::totalLabel, [&](const QString& t) { totals << t; });
    const JobEnd end = runJob(job);
    EXPECT_TRUE(end.ok) << end.reason.toStdString();
    // The total label shows index 0 as 1 of 2, then Processing..., and is cleared at the end.
    EXPECT_EQ(totals, QStringList({"[ 1 / 2 ] : Report.pdf", "Processing...", ""}));
    // Nothing of the file stays in the working folder.
    EXPECT_TRUE(QDir(work.workFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  }
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("docs/Report")), QStringList({"001.png", "002.png", "003.png"}));
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("docs/Report_1")),
            QStringList({"Report-001.png", "Report-002.png", "Report-003.png"}));
}

TEST(PdfJob, APdfThatCannotBeDoneSaysWhy) {
  kxt::ProgramFolder folder(false);
  const QString damaged = folder.path(QStringLiteral("docs/Damaged.pdf"));
  kxt::writeFile(damaged, "%PDF-1.4 cut off");
  const PdfWorkPaths work = pdfWorkPaths(folder.driveRoot());
  QDir().mkpath(work.workFolder);
  PdfInfoReader reader;
  const PdfRenderSettings render{QStringLiteral("pdftocairo"), PdfImageType::Png, 72, 1, {}};
  {
    PdfJob job(damaged, 0, 1, render, {}, reader, work, false);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok);
    // A damaged PDF fails only this job, so endsRun is false.
    EXPECT_FALSE(end.endsRun);
    EXPECT_EQ(end.reason, QStringLiteral("The PDF is damaged or is not a PDF.\n") + damaged);
  }
  {
    // Another copy of Korvex works in the folder: nothing can be done in this run.
    PdfJob job(damaged, 0, 1, render, {}, reader, work, true);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok);
    // With the last constructor argument true the job fails before reading the PDF, and the
    // failure ends the whole run.
    EXPECT_TRUE(end.endsRun);
    EXPECT_EQ(end.reason, QStringLiteral("PDFToImageTmp.pdf is InUsing!"));
  }
  // Neither failure leaves an output folder next to the PDF.
  EXPECT_FALSE(QFileInfo::exists(folder.root() + QStringLiteral("docs/Damaged")));
}

// A PDF whose renderers are all taken waits its turn and says so; it renders once one is
// given back. The test holds the only renderer, so the order is certain.
TEST(PdfJob, APdfWaitsForAFreeRendererAndSaysSo) {
  kxt::ProgramFolder folder(false);
  const QString pdf = folder.path(QStringLiteral("docs/Wait.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 2));
  const PdfWorkPaths work = pdfWorkPaths(folder.driveRoot());
  QDir().mkpath(work.workFolder);
  PdfInfoReader reader;
  auto budget = std::make_shared<RendererBudget>(1);
  // The test takes the budget's only renderer with a grant that does nothing, so the job must
  // queue behind it.
  budget->ask(1, [](int) {});
  PdfRenderSettings render{QStringLiteral("pdftocairo"), PdfImageType::Png, 72, 2, {}};
  render.budget = budget;
  PdfJob job(pdf, 0, 1, render, {{}, std::make_shared<std::atomic<bool>>(false)}, reader, work, false);
  QList<bool> held;
  bool done = false;
  JobEnd end;
  QObject::connect(&job, &RunJob::holding, [&](bool waits) { held << waits; });
  QObject::connect(&job, &RunJob::finished, [&](const JobEnd& e) {
    end = e;
    done = true;
  });
  job.start();
  ASSERT_TRUE(kxt::waitUntil([&] { return !held.isEmpty(); }, 30000));
  EXPECT_EQ(held, QList<bool>({true}));
  EXPECT_EQ(budget->inUse(), 1);  // only the test's
  // A predicate that is never true makes waitUntil just wait 300 ms, time in which the job must
  // not finish.
  kxt::waitUntil([] { return false; }, 300);
  EXPECT_FALSE(done);

  budget->giveBack(1);
  ASSERT_TRUE(kxt::waitUntil([&] { return done; }, 60000));
  EXPECT_TRUE(end.ok) << end.reason.toStdString();
  // After the give-back the job reports holding(false) and renders both pages.
  EXPECT_EQ(held, QList<bool>({true, false}));
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("docs/Wait")), QStringList({"001.png", "002.png"}));
}

TEST(RendererBudget, PdfsSideBySideNeverHaveMoreRenderersThanItHolds) {
  RendererBudget budget(2);
  QStringList granted;
  auto ask = [&](const char* name, int wanted) {
    return budget.ask(wanted, [&granted, name](int n) { granted << QStringLiteral("%1 %2").arg(name).arg(n); });
  };
  // A long PDF takes both; the next ones wait their turn, in order.
  ask("long", 2);
  ask("short", 1);
  // ask returns an id; cancel with it takes stopped out of the queue, so it is never granted.
  const quint64 stopped = ask("stopped", 2);
  ask("last", 2);
  EXPECT_EQ(granted, QStringList({"long 2"}));
  EXPECT_EQ(budget.inUse(), 2);
  budget.cancel(stopped);
  // Each renderer that ends frees its core for the next asker, which gets what is free.
  budget.giveBack(1);
  EXPECT_EQ(granted, QStringList({"long 2", "short 1"}));
  budget.giveBack(1);
  // last asked for 2 but gets the 1 renderer that is free, so inUse stays at the budget's 2.
  EXPECT_EQ(granted, QStringList({"long 2", "short 1", "last 1"}));
  EXPECT_EQ(budget.inUse(), 2);
  budget.giveBack(2);
  EXPECT_EQ(budget.inUse(), 0);
  EXPECT_EQ(budget.most(), 2);
  // An asker served at once may ask again from inside its grant.
  budget.ask(5, [&](int n) {
    granted << QStringLiteral("big %1").arg(n);
    budget.ask(1, [&](int m) { granted << QStringLiteral("inner %1").arg(m); });
  });
  // The ask for 5 is granted 2, all the budget holds. The inner ask finds nothing free and is
  // queued rather than served inside the outer grant; only the next giveBack serves it.
  EXPECT_EQ(granted.mid(3), QStringList({"big 2"}));
  budget.giveBack(1);
  EXPECT_EQ(granted.mid(3), QStringList({"big 2", "inner 1"}));
  EXPECT_LE(budget.most(), 2);
}
