// Shows the PDF tab on a real display with two 30-page PDFs dropped on it, runs it, and has
// a screenshot taken during the run and one after it: pdf_window_demo SHOT_COMMAND OUT_DIR.
// SHOT_COMMAND gets the image path as its last argument (e.g. "import -window root").
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>

#include "BenchSupport.h"
#include "app/TForm4.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"
#include "widgets/Dialogs.h"

namespace {

// Writes an A4 PDF of the given number of pages, each showing "Page N" centred in 40 pt type.
// Returns false if the painter cannot start or if end() fails.
bool makePdf(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&writer);
  if (!p.isActive()) return false;
  p.setFont(QFont(QStringLiteral("Sans"), 40));
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) writer.newPage();
    p.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, QStringLiteral("Page %1").arg(page));
  }
  return p.end();
}

// Pending events are processed first so the window shows its latest state. The command is then
// split as a shell would, the image path is appended as its last argument, and it runs to
// completion; its exit status is not checked.
void shoot(const QString& command, const QString& file) {
  QApplication::processEvents();
  QStringList args = QProcess::splitCommand(command);
  const QString program = args.takeFirst();
  QProcess::execute(program, args << file);
  std::printf("screenshot %s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Both the screenshot command and the output directory are required, or the program exits with
  // 2.
  if (argc < 3) return 2;
  const QString shot = QString::fromLocal8Bit(argv[1]);
  const QString outDir = QString::fromLocal8Bit(argv[2]);
  QTemporaryDir tmp;
  const QString prog = tmp.path() + QStringLiteral("/prog/");
  QDir().mkpath(prog + QStringLiteral("ConvertConfig"));
  const QString docs = tmp.path() + QStringLiteral("/docs/");
  QDir().mkpath(docs);
  // The file names also name the output directories counted at the end (docs/Annual Report,
  // docs/Handbook).
  const QStringList pdfs{docs + QStringLiteral("Annual Report.pdf"), docs + QStringLiteral("Handbook.pdf")};
  for (const QString& pdf : pdfs)
    if (!makePdf(pdf, 30)) return 1;

  kxb::BenchPlatform platform(prog);
  kx::Dialogs dialogs;
  TForm4 form(platform, dialogs, QStringList());
  form.show();
  // Index 1 shows the PDF tab, so the drop and the screenshots see it.
  form.PageControl1->setCurrentIndex(1);
  PdfTab* tab = form.TabSheet2;

  // After 500 ms, a drag-enter and then a drop carrying both files are sent to the list's
  // viewport, as a real drag delivers them, and then Convert is clicked.
  QTimer::singleShot(500, [&] {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : pdfs) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(kxt::pdfListView(tab)->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(kxt::pdfListView(tab)->viewport(), &drop);
    kxt::btnPdfChange(tab)->click();
  });
  bool during = false;
  QTimer probe;
  // Every 10 ms this checks whether to take the one "during" shot: only while the first of the two
  // PDFs runs and the page label reads "PageCount : k" with k from 5 to 25. The third
  // space-separated field of "PageCount : 12" is "12". `during` keeps it to one shot.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const QString page = kxt::lblPageProgress(tab)->text();
    if (during || !kxt::lblTotalProgress(tab)->text().startsWith(QStringLiteral("[ 1 / 2 ]")) ||
        !page.startsWith(QStringLiteral("PageCount : ")))
      return;
    const int k = page.section(QLatin1Char(' '), 2, 2).toInt();
    if (k < 5 || k > 25) return;
    during = true;
    shoot(shot, outDir + QStringLiteral("/pdf-during.png"));
  });
  probe.start(10);
  QTimer done;
  // The run counts as done once Convert is enabled again and the total label reads "PDF Convert
  // Over."; the timer then stops, so the code below runs only once.
  QObject::connect(&done, &QTimer::timeout, [&] {
    if (!kxt::btnPdfChange(tab)->isEnabled() ||
        kxt::lblTotalProgress(tab)->text() != QStringLiteral("PDF Convert Over."))
      return;
    done.stop();
    // After 300 ms for the window to draw its end state, the last shot is taken, the images in
    // each PDF's output directory are counted, and the program quits.
    QTimer::singleShot(300, [&] {
      shoot(shot, outDir + QStringLiteral("/pdf-after.png"));
      for (const QString& f : {QStringLiteral("Annual Report"), QStringLiteral("Handbook")})
        std::printf("%s: %lld images\n", qPrintable(f), qlonglong(QDir(docs + f).entryList(QDir::Files).size()));
      app.quit();
    });
  });
  done.start(50);
  return app.exec();
}
