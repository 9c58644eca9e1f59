// Korvex's media and PDF runs in its real window, shown on the display, against a minimal window
// (bare_run_window) running the bare tools with the same argument lists one after another and
// pausing as long as Korvex's run does. The rounds alternate, Korvex then bare, and the medians
// of the per-round ratios are printed with their targets: wall time (less the pauses; for media
// files side by side, the pauses of one slot, as the slots pause at the same time), the
// window process's own processor time, and its event loop's worst gap.
// bench_runs ROUNDS BARE_RUN_WINDOW [details]: "details" measures only the lists' details of files
// added at once. KORVEX_BENCH_ONLY (a comma list of clips, sounds, big, small, short, tiny, stop,
// details, thousand, medium) runs only those parts, for a quick look at one figure. "thousand"
// adds a 1,000-page PDF; "medium" mounts a stick while the disk service (a stand-in on a bus of
// the bench's own) answers two seconds late; both measure the window's worst event-loop gap.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "BenchSupport.h"
#include "app/ApplicationSetup.h"
#include "app/TForm4.h"
#include "config/SettingsFile.h"
#include "media/ConversionCommand.h"
#include "media/MediaTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"
#ifdef KORVEX_UDISKS_STANDIN
#include "support/UDisksStandIn.h"
#endif
#include "run/RunEngine.h"
#include "util/TextRules.h"
#include "widgets/Dialogs.h"

namespace {

constexpr int kClips = 10;
constexpr int kSounds = 10;
constexpr int kSmallPdfs = 10;
constexpr int kShortSounds = 40;     // of 3 s each
constexpr int kTinyPdfs = 40;        // of 2 pages each
constexpr double kMediaPause = 2.0;  // after every file
constexpr double kPdfPause = 2.0;    // per PDF: after its pages are moved, and after the PDF

// A message would stop the run behind a modal box: it is printed instead.
class BenchDialogs : public kx::Dialogs {
 public:
  void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
};

// One side of one round.
struct Run {
  double wall = 0;   // seconds, pauses left out
  double whole = 0;  // seconds from Convert to the run's end, everything included
  double cpu = 0;    // the window's own process
  double tools = 0;  // the tools it ran
  double gap = 0;    // milliseconds
};

// The rounds of one comparison.
struct Series {
  std::vector<Run> korvex, bare;
  std::vector<double> ratio(double Run::*field) const { return ratio(field, field); }
  std::vector<double> ratio(double Run::*ours, double Run::*theirs) const {
    std::vector<double> r;
    for (size_t i = 0; i < korvex.size() && i < bare.size(); ++i) r.push_back(korvex[i].*ours / bare[i].*theirs);
    return r;
  }
  double worstKorvexGap() const {
    double worst = 0;
    for (const Run& r : korvex) worst = std::max(worst, r.gap);
    return worst;
  }
};

void copyTree(const QString& from, const QString& to) {
  for (QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    const QString file = it.next();
    const QString target = to + file.mid(from.size());
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::copy(file, target);
  }
}

// Lets the window draw what changed before a run starts, as it has when a user clicks.
void settle() {
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
}

// A Korvex run started by `click`; `pauses` seconds of built-in pauses are left out of its time.
Run runKorvex(const std::function<void()>& click, const kx::RunEngine& engine, double pauses) {
  settle();
  kxb::GapProbe probe;
  const double cpu0 = kx::ownCpuSeconds(), tools0 = kx::childrenCpuSeconds();
  QElapsedTimer clock;
  clock.start();
  probe.start();
  click();
  // The run goes on from the event loop until its end.
  if (engine.running()) {
    QEventLoop loop;
    QObject::connect(&engine, &kx::RunEngine::runEnded, &loop, &QEventLoop::quit);
    loop.exec();
  }
  Run r;
  r.gap = probe.stop();
  r.whole = double(clock.nsecsElapsed()) / 1e9;
  r.wall = r.whole - pauses;
  r.cpu = kx::ownCpuSeconds() - cpu0;
  r.tools = kx::childrenCpuSeconds() - tools0;
  return r;
}

// The minimal window running these argument lists (program first), pausing after each.
Run runBare(const QString& bareWindow, const QString& listFile, const QList<QStringList>& lists, double pause,
            int atOnce = 1) {
  QJsonArray json;
  for (const QStringList& l : lists) json.append(QJsonArray::fromStringList(l));
  QFile f(listFile);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(QJsonDocument(json).toJson());
  f.close();
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(bareWindow, {listFile, QString::number(pause), QString::number(atOnce)});
  p.waitForFinished(-1);
  const QStringList v = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char(' '));
  if (p.exitCode() != 0 || v.size() < 8) std::fprintf(stderr, "the bare run failed\n");
  const double wall = v.value(1).toDouble();
  return {wall, wall, v.value(3).toDouble(), v.value(5).toDouble(), v.value(7).toDouble()};
}

void printRound(const char* name, int round, const Run& k, const Run& b) {
  std::printf("  %-22s round %d: korvex %7.3f s cpu %6.3f s gap %5.1f ms | bare %7.3f s cpu %6.3f s gap %5.1f ms\n",
              name, round, k.wall, k.cpu, k.gap, b.wall, b.cpu, b.gap);
}

bool allFinished(QAbstractItemView* list, int column) {
  for (int i = 0; i < kxt::rowCount(list); ++i)
    if (kxt::cellText(list, i, column) != QLatin1String("Finished")) {
      std::fprintf(stderr, "row %d: %s\n", i, qPrintable(kxt::cellText(list, i, column)));
      return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kx::prepareApplication();
  QApplication app(argc, argv);
  kx::applicationCreated();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_runs ROUNDS BARE_RUN_WINDOW [details]\n");
    return 2;
  }
  const int rounds = qMax(1, atoi(argv[1]));
  const QString bareWindow = QString::fromLocal8Bit(argv[2]);
  const bool onlyDetails = argc > 3 && std::string(argv[3]) == "details";
  const QStringList only = qEnvironmentVariable("KORVEX_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
  auto runs = [&](const char* part) { return only.isEmpty() || only.contains(QLatin1String(part)); };

  QTemporaryDir tmp;
  const QString prog = tmp.path() + QStringLiteral("/prog/");
  copyTree(QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig"), prog + QStringLiteral("ConvertConfig"));
  const QString in = tmp.path() + QStringLiteral("/in/");
  const QString bareOut = tmp.path() + QStringLiteral("/bare/");
  const QString listFile = tmp.path() + QStringLiteral("/lists.json");
  QDir().mkpath(in);
  QStringList clips, sounds, smallPdfs;
  for (int i = 0; i < kClips; ++i) {
    clips << in + QStringLiteral("clip%1.mp4").arg(i);
    if (!kxb::runQuietly(QStringLiteral("ffmpeg"),
                         {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=5", "-f",
                          "lavfi", "-i", "sine=frequency=440:duration=5", "-pix_fmt", "yuv420p", clips.last()}))
      return std::fprintf(stderr, "could not make the clips\n"), 1;
  }
  for (int i = 0; i < kSounds; ++i) {
    sounds << in + QStringLiteral("sound%1.wav").arg(i);
    if (!kxb::runQuietly(QStringLiteral("ffmpeg"),
                         {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=30", sounds.last()}))
      return std::fprintf(stderr, "could not make the sound files\n"), 1;
  }
  QStringList shortSounds, tinyPdfs;
  for (int i = 0; i < kShortSounds; ++i) {
    shortSounds << in + QStringLiteral("short%1.wav").arg(i);
    if (!kxb::runQuietly(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                    "sine=frequency=440:duration=3", shortSounds.last()}))
      return std::fprintf(stderr, "could not make the short sound files\n"), 1;
  }
  const QString bigPdf = in + QStringLiteral("big.pdf");
  bool made = kxb::makePdf(bigPdf, 100);
  for (int i = 0; i < kSmallPdfs; ++i) {
    smallPdfs << in + QStringLiteral("doc%1.pdf").arg(i);
    made = made && kxb::makePdf(smallPdfs.last(), 4);
  }
  for (int i = 0; i < kTinyPdfs; ++i) {
    tinyPdfs << in + QStringLiteral("tiny%1.pdf").arg(i);
    made = made && kxb::makePdf(tinyPdfs.last(), 2);
  }
  const QString thousandPdf = in + QStringLiteral("thousand.pdf");
  if (runs("thousand") && !onlyDetails) made = made && kxb::makePdf(thousandPdf, 1000);
  if (!made) return std::fprintf(stderr, "could not make the PDFs\n"), 1;

    // The disk service Korvex reaches is the stand-in: set up before the window looks for one.
#ifdef KORVEX_UDISKS_STANDIN
  std::unique_ptr<kxt::UDisksStandIn> disks;
  if (runs("medium") && !onlyDetails) {
    disks = std::make_unique<kxt::UDisksStandIn>();
    if (!disks->ok()) return std::fprintf(stderr, "could not start the disk service stand-in\n"), 1;
  }
#endif

  kxb::BenchPlatform platform(prog);
  BenchDialogs dialogs;
  TForm4 form(platform, dialogs, QStringList());
  form.show();
  for (QElapsedTimer t; !t.isValid() || (t.elapsed() < 5000 && !form.windowHandle()->isExposed());) {
    if (!t.isValid()) t.start();
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  MediaTab* media = form.TabSheet1;
  PdfTab* pdf = form.TabSheet2;

  // The media runs: H.264 on every clip, MP3 from every sound file; the bare side runs the same
  // argument lists one after the other.
  QTreeWidget* types = kxt::ListView1(media);
  auto chooseType = [&](const QString& convId) {
    for (int i = 0; i < types->topLevelItemCount(); ++i)
      if (types->topLevelItem(i)->text(3) == convId) types->setCurrentItem(types->topLevelItem(i));
    return media->session().selected.Parameter;
  };
  const QString ffmpeg =
      kx::findConversionTool(prog + QStringLiteral("ConvertConfig/FFMPeg_Linux64"), QStringLiteral("FFMPeg.exe"));
  auto mediaLists = [&](const QStringList& sources, const QString& templ) {
    QList<QStringList> lists;
    for (const QString& c : sources)
      lists << (QStringList{ffmpeg} +
                kx::conversionArguments(templ, c, kx::outputBase(in, kx::bareName(kx::extractFileName(c)))));
    return lists;
  };
  const QList<QStringList> clipLists = mediaLists(clips, chooseType(QStringLiteral("1")));
  const QList<QStringList> soundLists = mediaLists(sounds, chooseType(QStringLiteral("9")));
  const QList<QStringList> shortSoundLists = mediaLists(shortSounds, chooseType(QStringLiteral("9")));
  auto removeMediaOutput = [&] {
    for (const QString& c : clips) QFile::remove(c.chopped(4) + QStringLiteral("_h264.mp4"));
    for (const QString& c : sounds + shortSounds) QFile::remove(c.chopped(4) + QStringLiteral(".mp3"));
  };
  // `atOnce` files side by side ("AUTO" as the settings file's default); each slot pauses
  // after each of its files, so the pauses of one slot are left out of the time.
  auto runMedia = [&](const QString& convId, const QStringList& sources, const QString& atOnce) {
    form.PageControl1->setCurrentIndex(0);
    chooseType(convId);
    form.st.GlobalInf->SetFFM_Files_At_Once(atOnce);
    const int files = kx::filesAtOnce(atOnce, QThread::idealThreadCount());
    for (const QString& c : sources) media->addToWaitingList(c, true);
    // Side by side the slots do not pause.
    const int turns = files > 1 ? 0 : int(sources.size());
    const Run r = runKorvex([&] { media->btnFFMChangeClick(); }, media->engine(), kMediaPause * turns);
    allFinished(kxt::ListView2(media), 2);
    media->btnFFMClearClick();
    removeMediaOutput();
    return r;
  };
  const int filesAtOnce = kx::filesAtOnce(QStringLiteral("AUTO"), QThread::idealThreadCount());

  // The PDF runs: one pdftocairo per PDF for the bare side.
  const QString tool = kx::findPdfTool(prog + QStringLiteral("ConvertConfig/"));
  auto pdfLists = [&](const QStringList& pdfs, int dpi) {
    QList<QStringList> lists;
    for (int i = 0; i < pdfs.size(); ++i) {
      QDir().mkpath(bareOut + QString::number(i));
      lists << (QStringList{tool} + kx::pdftocairoArguments(kx::PdfImageType::Png, dpi, pdfs[i],
                                                            bareOut + QString::number(i) + QStringLiteral("/page")));
    }
    return lists;
  };
  auto removePdfOutput = [&] {
    for (QDirIterator it(in, QDir::Dirs | QDir::NoDotAndDotDot); it.hasNext();) QDir(it.next()).removeRecursively();
    QDir(bareOut).removeRecursively();
  };
  auto runPdfs = [&](const QStringList& pdfs, QRadioButton* dpi, int processes,
                     const QString& atOnce = QStringLiteral("1")) {
    form.PageControl1->setCurrentIndex(1);
    dpi->setChecked(true);
    pdf->session().renderProcesses = processes;
    form.st.GlobalInf->SetPDF_Files_At_Once(atOnce);
    const bool oneAtATime = kx::filesAtOnce(atOnce, QThread::idealThreadCount()) == 1;
    for (const QString& p : pdfs) pdf->addPdf(p);
    const Run r = runKorvex([&] { pdf->btnPdfChangeClick(); }, pdf->engine(), oneAtATime ? kPdfPause * pdfs.size() : 0);
    allFinished(kxt::pdfListView(pdf), 2);
    pdf->btnPdfClearClick();
    removePdfOutput();
    return r;
  };
  const int cores = pdf->session().renderProcesses;

  // The same files side by side, against the bare tool as many at once without pauses: what
  // running them together can give on this machine at all.
  Series mediaRun, mediaSideRun, mediaSideBare, soundSideRun, soundSideBare, bigRun, smallRun, smallOneRun;
  Series shortSoundBare, tinyPdfOneBare, tinyPdfAtOnceBare;
  std::vector<double> stopGaps, detailGaps, pageGaps, thousandGaps, mediumGaps;
  // Fifty files join each list at once: the window's worst event-loop gap from the drop until
  // every row shows its details (ffprobe in the background; the PDFs counted one per turn).
  auto measureDetails = [&](int round) {
    auto detailsGap = [&](const QStringList& files, QAbstractItemView* list, int column,
                          const std::function<void(const QString&)>& add, double* seconds) {
      kxb::GapProbe probe;
      QElapsedTimer took;
      probe.start();
      took.start();
      for (const QString& file : files) add(file);
      auto filled = [&] {
        for (int i = 0; i < kxt::rowCount(list); ++i)
          if (kxt::cellText(list, i, column).isEmpty()) return false;
        return kxt::rowCount(list) == files.size();
      };
      while (!filled() && took.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 20);
      *seconds = double(took.elapsed()) / 1000;
      if (!filled()) std::fprintf(stderr, "details missing after %.1f s\n", *seconds);
      return probe.stop();
    };
    {
      form.PageControl1->setCurrentIndex(0);
      double seconds = 0;
      detailGaps.push_back(detailsGap(
          clips + sounds + shortSounds.mid(0, 30), kxt::ListView2(media), 6,
          [&](const QString& f) { media->addToWaitingList(f, true); }, &seconds));
      std::printf("  %-22s round %d: worst gap %5.1f ms, all read in %.1f s\n", "Details of 50 files", round,
                  detailGaps.back(), seconds);
      media->btnFFMClearClick();
      form.PageControl1->setCurrentIndex(1);
      pageGaps.push_back(detailsGap(
          tinyPdfs + smallPdfs, kxt::pdfListView(pdf), 3, [&](const QString& f) { pdf->addPdf(f); }, &seconds));
      std::printf("  %-22s round %d: worst gap %5.1f ms, all counted in %.1f s\n", "Pages of 50 PDFs", round,
                  pageGaps.back(), seconds);
      pdf->btnPdfClearClick();
    }
  };
  // A PDF of a thousand pages joins the list: the worst gap until its pages show.
  auto measureThousand = [&](int round) {
    form.PageControl1->setCurrentIndex(1);
    kxb::GapProbe probe;
    QElapsedTimer took;
    probe.start();
    took.start();
    pdf->addPdf(thousandPdf);
    QAbstractItemView* list = kxt::pdfListView(pdf);
    while (kxt::cellText(list, 0, 3).isEmpty() && took.elapsed() < 120000)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    thousandGaps.push_back(probe.stop());
    std::printf("  %-22s round %d: worst gap %5.1f ms, %s pages counted in %.2f s\n", "A 1,000-page PDF", round,
                thousandGaps.back(), qPrintable(kxt::cellText(list, 0, 3)), double(took.elapsed()) / 1000);
    pdf->btnPdfClearClick();
  };
  // A stick is mounted while the disk service answers two seconds late; the user presses the
  // recognition button meanwhile: the worst gap until Korvex has heard of the stick.
  auto measureMedium = [&](int round) {
#ifdef KORVEX_UDISKS_STANDIN
    form.PageControl1->setCurrentIndex(2);
    PackagingTab* packaging = form.TabSheet6;
    const QString name = QStringLiteral("stick%1").arg(round);
    const QString stick = tmp.path() + QStringLiteral("/media/") + name;
    QDir().mkpath(stick);
    disks->addDrive(name, true, true, QStringLiteral("usb"));
    disks->addFilesystem(name + QStringLiteral("p1"), name, QString());
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    disks->delay(2000);
    kxb::GapProbe probe;
    QElapsedTimer took;
    probe.start();
    took.start();
    disks->mount(name + QStringLiteral("p1"), stick);
    qint64 pressed = -1000;
    while (!platform.removableDrives().contains(stick + QLatin1Char('/')) && took.elapsed() < 30000) {
      if (took.elapsed() - pressed >= 250) {
        packaging->btnUsbTypeCheckClick();
        pressed = took.elapsed();
      }
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    mediumGaps.push_back(probe.stop());
    std::printf("  %-22s round %d: worst gap %5.1f ms, the stick known after %.1f s\n", "Medium, slow service", round,
                mediumGaps.back(), double(took.elapsed()) / 1000);
    disks->delay(0);
    disks->remove(name + QStringLiteral("p1"));
    disks->remove(name);
#else
    Q_UNUSED(round);
    std::fprintf(stderr, "no disk service stand-in in this build\n");
#endif
  };
  std::printf(
      "Rounds (Korvex's window shown; Korvex's time without its pauses; %d cores for the PDF ranges, "
      "%d media files at once):\n",
      cores, filesAtOnce);
  for (int round = 1; round <= rounds; ++round) {
    if (onlyDetails) {
      measureDetails(round);
      continue;
    }
    if (runs("clips")) {
      mediaRun.korvex.push_back(runMedia(QStringLiteral("1"), clips, QStringLiteral("1")));
      mediaSideRun.korvex.push_back(runMedia(QStringLiteral("1"), clips, QStringLiteral("AUTO")));
      mediaRun.bare.push_back(runBare(bareWindow, listFile, clipLists, kMediaPause));
      mediaSideRun.bare.push_back(mediaRun.bare.back());
      removeMediaOutput();
      mediaSideBare.korvex.push_back(mediaSideRun.korvex.back());
      mediaSideBare.bare.push_back(runBare(bareWindow, listFile, clipLists, 0, filesAtOnce));
      removeMediaOutput();
      printRound("media, 10 clips", round, mediaRun.korvex.back(), mediaRun.bare.back());
      printRound("  the same, side by side", round, mediaSideRun.korvex.back(), mediaSideRun.bare.back());
      printRound("  against bare, same at once", round, mediaSideBare.korvex.back(), mediaSideBare.bare.back());
    }

    if (runs("sounds")) {
      soundSideRun.korvex.push_back(runMedia(QStringLiteral("9"), sounds, QStringLiteral("AUTO")));
      soundSideRun.bare.push_back(runBare(bareWindow, listFile, soundLists, kMediaPause));
      removeMediaOutput();
      soundSideBare.korvex.push_back(soundSideRun.korvex.back());
      soundSideBare.bare.push_back(runBare(bareWindow, listFile, soundLists, 0, filesAtOnce));
      removeMediaOutput();
      printRound("sound, 10 WAV to MP3", round, soundSideRun.korvex.back(), soundSideRun.bare.back());
      printRound("  against bare, same at once", round, soundSideBare.korvex.back(), soundSideBare.bare.back());
    }

    if (runs("big")) {
      // As the settings' default has it (AUTO): what a user waits, no pause after the PDF.
      bigRun.korvex.push_back(runPdfs({bigPdf}, kxt::raPdf150(pdf), cores, QStringLiteral("AUTO")));
      bigRun.bare.push_back(runBare(bareWindow, listFile, pdfLists({bigPdf}, 150), kPdfPause));
      removePdfOutput();
      printRound("PDF 100 pages 150 dpi", round, bigRun.korvex.back(), bigRun.bare.back());
    }

    if (runs("small")) {
      smallRun.korvex.push_back(runPdfs(smallPdfs, kxt::raPdf300(pdf), cores));
      smallRun.bare.push_back(runBare(bareWindow, listFile, pdfLists(smallPdfs, 300), kPdfPause));
      removePdfOutput();
      smallOneRun.korvex.push_back(runPdfs(smallPdfs, kxt::raPdf300(pdf), 1));
      smallOneRun.bare.push_back(smallRun.bare.back());
      printRound("PDF 10x4 pages 300 dpi", round, smallRun.korvex.back(), smallRun.bare.back());
      printRound("  the same, one process", round, smallOneRun.korvex.back(), smallOneRun.bare.back());
    }

    if (runs("short")) {
      // Many short files, side by side as the settings' default has it, everything included.
      shortSoundBare.korvex.push_back(runMedia(QStringLiteral("9"), shortSounds, QStringLiteral("AUTO")));
      shortSoundBare.bare.push_back(runBare(bareWindow, listFile, shortSoundLists, 0, filesAtOnce));
      removeMediaOutput();
      printRound("40 WAV 3 s to MP3", round, shortSoundBare.korvex.back(), shortSoundBare.bare.back());
    }

    if (runs("tiny")) {
      tinyPdfOneBare.korvex.push_back(runPdfs(tinyPdfs, kxt::raPdf150(pdf), cores, QStringLiteral("AUTO")));
      tinyPdfOneBare.bare.push_back(runBare(bareWindow, listFile, pdfLists(tinyPdfs, 150), 0));
      removePdfOutput();
      tinyPdfAtOnceBare.korvex.push_back(tinyPdfOneBare.korvex.back());
      tinyPdfAtOnceBare.bare.push_back(runBare(bareWindow, listFile, pdfLists(tinyPdfs, 150), 0, cores));
      removePdfOutput();
      printRound("40 PDFs 2 pages 150 dpi", round, tinyPdfOneBare.korvex.back(), tinyPdfOneBare.bare.back());
      printRound("  against bare as many at once", round, tinyPdfAtOnceBare.korvex.back(),
                 tinyPdfAtOnceBare.bare.back());
    }

    if (runs("stop")) {
      // Stop while four FFmpegs run: the window's worst event-loop gap until they are gone.
      form.PageControl1->setCurrentIndex(0);
      chooseType(QStringLiteral("9"));
      form.st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("4"));
      const QString saved = media->session().selected.Parameter;
      media->session().selected.Parameter = QStringLiteral(R"(-re -i "%1" "%2.mp3")");
      for (const QString& c : sounds.mid(0, 4)) media->addToWaitingList(c, true);
      media->btnFFMChangeClick();
      QElapsedTimer wait;
      wait.start();
      while (media->engine().runningIds().size() < 4 && wait.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
      QApplication::processEvents(QEventLoop::AllEvents, 500);
      kxb::GapProbe probe;
      probe.start();
      media->btnFFMChangeClick();
      QEventLoop loop;
      QTimer::singleShot(2500, &loop, &QEventLoop::quit);
      loop.exec();
      stopGaps.push_back(probe.stop());
      media->session().selected.Parameter = saved;
      media->btnFFMClearClick();
      removeMediaOutput();
      std::printf("  %-22s round %d: worst gap %5.1f ms\n", "Stop of 4 FFmpegs", round, stopGaps.back());
    }

    if (runs("details")) measureDetails(round);
    if (runs("thousand")) measureThousand(round);
    if (runs("medium")) measureMedium(round);
  }

  auto reportDetails = [&] {
    for (const auto& [name, gaps] : {std::pair{"Details of 50 media files added at once: worst gap", &detailGaps},
                                     {"Pages of 50 PDFs added at once: worst gap", &pageGaps}}) {
      double worst = 0;
      for (const double g : *gaps) worst = std::max(worst, g);
      kxb::report(name, worst, "ms", 50, worst <= 50);
    }
  };
  if (onlyDetails) {
    std::printf("\n");
    reportDetails();
    return 0;
  }
  std::printf("\nMedians of the per-round ratios, Korvex / bare:\n");
  struct Line {
    const char* name;
    const Series& s;
    double wallTarget;
    // Against a bare side without pauses only the time compares: its window idles less.
    bool timeOnly = false;
  };
  const Line lines[] = {{"PDF run, one 100-page PDF at 150 dpi", bigRun, 0.6},
                        {"PDF run, 10 PDFs of 4 pages at 300 dpi", smallRun, 1.0},
                        {"PDF run in one process, 10 PDFs of 4 pages", smallOneRun, 1.02},
                        {"media run, 10 clips to H.264, one at a time", mediaRun, 1.02},
                        {"media run, 10 clips to H.264, side by side", mediaSideRun, 0.65},
                        {"media run, 10 WAV to MP3, side by side", soundSideRun, 0.6},
                        {"10 clips to H.264 side by side, against bare as many at once", mediaSideBare, 1.05, true},
                        {"10 WAV to MP3 side by side, against bare as many at once", soundSideBare, 1.05, true}};
  for (const Line& l : lines) {
    if (l.s.korvex.empty()) continue;
    const double wall = kxb::median(l.s.ratio(&Run::wall));
    kxb::report((std::string(l.name) + ": time").c_str(), wall, "x", l.wallTarget, wall <= l.wallTarget);
  }
  // What a user waits: from Convert to the run's end with everything included.
  const struct {
    const char* name;
    const Series& s;
    double target;
  } whole[] = {{"10 clips side by side, all included, against bare as many at once", mediaSideBare, 1.1},
               {"10 clips one at a time, all included, against bare one after the other", mediaRun, 100},
               {"40 WAV 3 s to MP3, all included, against bare as many at once", shortSoundBare, 1.15},
               {"40 PDFs of 2 pages, all included, against bare one after the other", tinyPdfOneBare, 0.6},
               {"40 PDFs of 2 pages, all included, against bare as many at once", tinyPdfAtOnceBare, 100},
               {"one 100-page PDF, all included, against one bare pdftocairo", bigRun, 0.55},
               {"10 PDFs of 4 pages one at a time, all included", smallRun, 100}};
  for (const auto& w : whole) {
    if (w.s.korvex.empty()) continue;
    const double r = kxb::median(w.s.ratio(&Run::whole, &Run::wall));
    kxb::report((std::string(w.name) + ": time").c_str(), r, "x", w.target, r <= w.target);
  }
  double worstStop = 0;
  for (const double g : stopGaps) worstStop = std::max(worstStop, g);
  if (!stopGaps.empty())
    kxb::report("Stop of four running FFmpegs: worst event-loop gap", worstStop, "ms", 50, worstStop <= 50);
  if (!detailGaps.empty()) reportDetails();
  for (const auto& [name, gaps] : {std::pair{"A 1,000-page PDF added: worst event-loop gap", &thousandGaps},
                                   {"A stick mounted, the disk service 2 s late: worst event-loop gap", &mediumGaps}}) {
    if (gaps->empty()) continue;
    double worst = 0;
    for (const double g : *gaps) worst = std::max(worst, g);
    kxb::report(name, worst, "ms", 50, worst <= 50);
  }
  for (const Line& l : lines) {
    if (l.timeOnly || l.s.korvex.empty()) continue;
    const double cpu = kxb::median(l.s.ratio(&Run::cpu));
    kxb::report((std::string(l.name) + ": own CPU").c_str(), cpu, "x", 1.5, cpu <= 1.5);
  }
  for (const Line& l : lines) {
    if (l.timeOnly || l.s.korvex.empty()) continue;
    const double worst = l.s.worstKorvexGap();
    const double gap = kxb::median(l.s.ratio(&Run::gap));
    kxb::report((std::string(l.name) + ": worst gap, any round").c_str(), worst, "ms", 50, worst <= 50);
    kxb::report((std::string(l.name) + ": worst gap").c_str(), gap, "x", 1.5, gap <= 1.5);
  }
  return 0;
}
