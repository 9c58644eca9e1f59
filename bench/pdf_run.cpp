// Renders the same ten small PDFs once through Korvex's real PDF run (offscreen window) and
// once by calling pdftocairo directly with the same arguments, several rounds, and prints
// the medians: Korvex's wall time less its two 1 s pauses per PDF against the direct calls,
// and Korvex's own CPU time as a share of pdftocairo's.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "app/TForm4.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfTab.h"
#include "widgets/Dialogs.h"

namespace {

// Ten PDFs of four pages each; Korvex's time is reduced by 10 × 2.0 = 20 s of pauses per round.
constexpr int kFiles = 10;
constexpr int kPages = 4;
constexpr double kPauseSeconds = 2.0;  // the run's two pauses per PDF

// Writes an A4 PDF of the given number of pages, each with 40 lines of text and one ellipse, in
// the writer's device units. Returns false if the painter cannot start or if end() fails.
bool makePdf(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&writer);
  if (!p.isActive()) return false;
  for (int page = 1; page <= pages; ++page) {
    // The writer begins with one page already open, so a new page is added only before pages 2 and
    // later.
    if (page > 1) writer.newPage();
    p.setFont(QFont(QStringLiteral("Sans"), 14));
    for (int line = 0; line < 40; ++line)
      p.drawText(200, 300 + line * 240,
                 QStringLiteral("Page %1, line %2: the quick brown fox jumps").arg(page).arg(line));
    p.drawEllipse(QRect(2000, 2000, 3000, 3000));
  }
  return p.end();
}

// All three streams go to the null device, so nothing collects in buffers. Returns true only when
// the tool finished with exit code 0.
bool run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The number of rounds defaults to 3 here, with a floor of 1.
  const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
  QTemporaryDir tmp;
  const QString prog = tmp.path() + QStringLiteral("/prog/");
  QDir().mkpath(prog + QStringLiteral("ConvertConfig"));
  QDir().mkpath(tmp.path() + QStringLiteral("/in"));
  QStringList pdfs;
  for (int i = 0; i < kFiles; ++i) {
    const QString pdf = tmp.path() + QStringLiteral("/in/doc%1.pdf").arg(i);
    if (!makePdf(pdf, kPages)) {
      std::fprintf(stderr, "could not make the PDFs\n");
      return 1;
    }
    pdfs << pdf;
  }
  // The tool is looked up only under prog/ConvertConfig, and the same path is used for every
  // round's direct calls.
  const QString tool = kx::findPdfTool(prog + QStringLiteral("ConvertConfig/"));

  kxb::BenchPlatform platform(prog);
  kx::Dialogs dialogs;
  std::vector<double> ratio, ownCpuShare, korvexWall, directWall;
  for (int round = 0; round < rounds; ++round) {
    TForm4 form(platform, dialogs, QStringList());
    PdfTab* tab = form.TabSheet2;
    for (const QString& pdf : pdfs) tab->addPdf(pdf);

    const double self0 = kx::ownCpuSeconds(), children0 = kx::childrenCpuSeconds();
    QElapsedTimer t;
    t.start();
    tab->btnPdfChangeClick();
    // The wall time is read right after the click returns, and the pause time is taken off it
    // below.
    const double wall = double(t.nsecsElapsed()) / 1e9;
    const double self = kx::ownCpuSeconds() - self0, children = kx::childrenCpuSeconds() - children0;
    // Any of the ten rows whose third column does not read "Finished" is reported on stderr, but
    // the round is still counted.
    for (int i = 0; i < kFiles; ++i)
      if (tab->pdfListView->topLevelItem(i)->text(2) != QLatin1String("Finished"))
        std::fprintf(stderr, "row %d not finished\n", i);

    // The direct output goes to direct0 through direct9, each with the file prefix "page", as PNG
    // at 300 dpi.
    const QString direct = tmp.path() + QStringLiteral("/direct");
    t.restart();
    for (int i = 0; i < kFiles; ++i) {
      QDir().mkpath(direct + QString::number(i));
      run(tool, kx::pdftocairoArguments(kx::PdfImageType::Png, 300, pdfs[i],
                                        direct + QString::number(i) + QStringLiteral("/page")));
    }
    const double directSeconds = double(t.nsecsElapsed()) / 1e9;
    // For example, 30.0 s − 20 s = 10.0 s; against 8.0 s direct, the ratio is 1.25.
    const double korvex = wall - kFiles * kPauseSeconds;
    korvexWall.push_back(korvex);
    directWall.push_back(directSeconds);
    ratio.push_back(korvex / directSeconds);
    ownCpuShare.push_back(self / children * 100);
    std::printf("round %d: korvex %.3f s (+%.0f s pauses), direct %.3f s, korvex cpu %.3f s, pdftocairo cpu %.3f s\n",
                round + 1, korvex, kFiles * kPauseSeconds, directSeconds, self, children);
    for (int i = 0; i < kFiles; ++i) {
      // Korvex's output directories in/docN and the direct directories are emptied, so every round
      // renders into empty directories.
      QDir(tmp.path() + QStringLiteral("/in/doc%1").arg(i)).removeRecursively();
      QDir(direct + QString::number(i)).removeRecursively();
    }
  }
  std::printf("median wall: korvex %.3f s, direct %.3f s, ratio %.3f\n", kxb::median(korvexWall),
              kxb::median(directWall), kxb::median(ratio));
  std::printf("median korvex cpu / pdftocairo cpu: %.2f %%\n", kxb::median(ownCpuShare));
  return 0;
}
