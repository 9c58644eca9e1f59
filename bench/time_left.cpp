// How far the time left that Korvex shows is from the real remaining time, on real mixed batches
// run by the media and PDF sessions with the real tools: clips of 2 to 40 s at 240p, 480p and
// 720p in mixed order to H.264 and to MP3, and PDFs of 2 to 80 pages to JPEG. The shown text is
// read as the user reads it, every 100 ms; once a run has ended, its samples nearest 10 %, 30 %
// and 60 % of its real time are compared with the time that was really left.
// bench_time_left [ROUNDS]; KORVEX_BENCH_ONLY (a comma list of mp4, mp3, pdf) runs only those.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "media/MediaSession.h"
#include "pdf/PdfSession.h"
#include "support/PdfInfoReader.h"
#include "support/SessionFolder.h"

namespace {

struct Sample {
  double at = 0;     // seconds since the run started
  double shown = 0;  // the time left shown then
};

// Seconds in a shown "m:ss left" or "h:mm:ss left"; -1 when none is shown.
double shownSeconds(const QString& text) {
  static const QRegularExpression time(QStringLiteral("(?:(\\d+):)?(\\d+):(\\d\\d)"));
  const QRegularExpressionMatch m = time.match(text);
  if (!m.hasMatch()) return -1;
  return m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
}

// Runs the session's list to its end, sampling what it shows; the samples and the run's time.
template <typename Session>
std::pair<std::vector<Sample>, double> sampleRun(Session& session) {
  std::vector<Sample> samples;
  QString shown;
  auto c = QObject::connect(&session, &Session::timeLeft, [&](const QString& text) { shown = text; });
  bool ended = false;
  auto e = QObject::connect(&session.engine(), &kx::RunEngine::runEnded, [&] { ended = true; });
  QElapsedTimer clock;
  clock.start();
  const kx::SessionStart start = session.start();
  if (!start.started) {
    std::fprintf(stderr, "the run did not start: %s\n", qPrintable(start.message));
    return {};
  }
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const double s = shownSeconds(shown);
    if (s >= 0) samples.push_back({clock.elapsed() / 1000.0, s});
    if (qEnvironmentVariableIsSet("KORVEX_BENCH_TRACE")) {
      const kx::RunClock c = session.engine().clock();
      const std::optional<double> raw = kx::runTimeLeft(c);
      std::fprintf(stderr, "%6.2f shown %5.1f raw %5.1f pause %.1f slots %d running", clock.elapsed() / 1000.0, s,
                   raw.value_or(-1), c.pauseSeconds, c.filesAtOnce);
      for (const auto& w : c.running)
        std::fprintf(stderr, " [%.1f/%.1f %.2fs r%.2f]", w.done, w.size, w.seconds, w.rate);
      std::fprintf(stderr, " waiting %zu ended", c.waiting.size());
      for (const auto& e : c.ended) std::fprintf(stderr, " [%.1f %.2fs]", e.done, e.seconds);
      std::fprintf(stderr, "\n");
    }
  });
  probe.start(100);
  while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double total = clock.elapsed() / 1000.0;
  QObject::disconnect(c);
  QObject::disconnect(e);
  return {samples, total};
}

// The shown time against the real one at a share of the run: shown / real, 0 when nothing showed.
double ratioAt(const std::vector<Sample>& samples, double total, double share) {
  const double at = total * share;
  const Sample* best = nullptr;
  for (const Sample& s : samples)
    if (!best || std::abs(s.at - at) < std::abs(best->at - at)) best = &s;
  if (!best || std::abs(best->at - at) > 1.0) return 0;
  return best->shown / std::max(0.5, total - best->at);
}

void reportRun(const char* what, const std::vector<std::vector<double>>& ratios, double seconds) {
  const double shares[] = {0.1, 0.3, 0.6};
  const double targets[] = {0.25, 0.15, 0.15};
  std::printf("%s (a run of %.1f s):\n", what, seconds);
  for (size_t i = 0; i < 3; ++i) {
    const double r = kxb::median(ratios[i]);
    char line[120];
    std::snprintf(line, sizeof line, "  shown / real time left at %2.0f %%", shares[i] * 100);
    kxb::report(line, r, "x", targets[i], r > 0 && std::abs(r - 1) <= targets[i]);
  }
}

bool makeClip(const QString& path, int seconds, int height, bool sound) {
  QStringList args{
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(height * 16 / 9).arg(height).arg(seconds)};
  if (sound) args << QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
  args << QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path};
  return kxb::runQuietly(QStringLiteral("ffmpeg"), args);
}

}  // namespace

int main(int argc, char** argv) {
  // The PDFs are drawn with Qt's painter, which wants fonts: a display of no screen does.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 1;
  const QStringList only = qEnvironmentVariable("KORVEX_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
  auto runs = [&](const char* part) { return only.isEmpty() || only.contains(QLatin1String(part)); };

  kxt::SessionFolder s;
  s.state.GlobalInf->SetFFM_Files_At_Once(qEnvironmentVariable("KORVEX_BENCH_AT_ONCE", QStringLiteral("1")));
  // Mixed in the order a folder of holiday clips has: the big ones first, then small and short.
  const struct {
    int seconds, height;
  } clips[] = {{20, 720}, {30, 720}, {5, 480}, {40, 240}, {8, 720}, {2, 240},  {25, 480},
               {3, 480},  {12, 240}, {6, 720}, {15, 480}, {2, 720}, {35, 240}, {4, 480}};
  QStringList clipFiles;
  for (size_t i = 0; i < std::size(clips); ++i) {
    clipFiles << s.folder.path(
        QStringLiteral("clips/clip%1_%2p.mp4").arg(i, 2, 10, QLatin1Char('0')).arg(clips[i].height));
    if (!makeClip(clipFiles.last(), clips[i].seconds, clips[i].height, i != 5))
      return std::fprintf(stderr, "could not make the clips\n"), 1;
  }
  const int pages[] = {80, 6, 24, 2, 50, 12, 4, 36};
  QStringList pdfs;
  for (size_t i = 0; i < std::size(pages); ++i) {
    pdfs << s.folder.path(QStringLiteral("docs/doc%1.pdf").arg(i));
    if (!kxt::makePdf(pdfs.last(), pages[i], 595, 842)) return std::fprintf(stderr, "could not make the PDFs\n"), 1;
  }

  const auto waitForDetails = [](const kx::WorkList& list) {
    QElapsedTimer t;
    t.start();
    const auto known = [&list] {
      for (int i = 0; i < list.count(); ++i)
        if (list.at(i).units < 0) return false;
      return true;
    };
    while (!known() && t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  };

  const struct {
    const char* part;
    const char* title;
    const char* typeId;
  } mediaRuns[] = {{"mp4", "14 mixed clips to H.264", "1"}, {"mp3", "14 mixed clips to MP3", "7"}};
  for (const auto& m : mediaRuns) {
    if (!runs(m.part)) continue;
    std::vector<std::vector<double>> ratios(3);
    double seconds = 0;
    for (int round = 0; round < rounds; ++round) {
      kx::MediaSession session(s.state, s.platform);
      session.readParameterData(QStringLiteral("ALL"));
      int type = -1;
      for (size_t i = 0; i < session.types().size(); ++i)
        if (session.types()[i].Conv_ID.trimmed() == QLatin1String(m.typeId)) type = int(i);
      if (!session.chooseType(type)) return std::fprintf(stderr, "no type %s\n", m.typeId), 1;
      for (const QString& clip : clipFiles) session.add(clip, false);
      waitForDetails(session.list());
      const auto [samples, total] = sampleRun(session);
      for (size_t i = 0; i < 3; ++i) ratios[i].push_back(ratioAt(samples, total, std::array{0.1, 0.3, 0.6}[i]));
      seconds = total;
      for (int i = 0; i < session.list().count(); ++i) QFile::remove(session.list().at(i).output);
    }
    reportRun(m.title, ratios, seconds);
  }
  if (runs("pdf")) {
    std::vector<std::vector<double>> ratios(3);
    double seconds = 0;
    for (int round = 0; round < rounds; ++round) {
      kxt::PdfInfoReader reader;
      kx::PdfSession session(s.state, s.platform, reader);
      session.renderProcesses = QThread::idealThreadCount();
      kx::PdfChoice choice;
      choice.type = kx::PdfImageType::Jpeg;
      choice.dpi = 300;
      session.setChoice(choice);
      for (const QString& pdf : pdfs) session.add(pdf);
      waitForDetails(session.list());
      const auto [samples, total] = sampleRun(session);
      for (size_t i = 0; i < 3; ++i) ratios[i].push_back(ratioAt(samples, total, std::array{0.1, 0.3, 0.6}[i]));
      seconds = total;
      for (const QString& pdf : pdfs)
        QDir(QFileInfo(pdf).absolutePath() + QLatin1Char('/') + QFileInfo(pdf).completeBaseName()).removeRecursively();
    }
    reportRun("8 PDFs of 2 to 80 pages to JPEG", ratios, seconds);
  }
  return 0;
}
