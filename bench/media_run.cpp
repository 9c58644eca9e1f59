// Converts the same ten short clips once through Korvex's real run (offscreen window) and once
// by calling FFmpeg directly with the same arguments, several rounds, and prints the medians.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "app/TForm4.h"
#include "media/ConversionCommand.h"
#include "media/MediaTab.h"
#include "util/TextRules.h"
#include "widgets/Dialogs.h"

namespace {

// The ten clips are converted by both sides each round, and Korvex's time is reduced by kFiles ×
// kPauseSeconds: 10 × 2.0 = 20 s.
constexpr int kFiles = 10;
constexpr double kPauseSeconds = 2.0;  // the run's pause after every file

// Starts the program with input from the null device and stdout and stderr merged into one
// channel, then blocks with no timeout until it ends. Returns true only when it finished with exit
// code 0, and false if it failed to start.
bool run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(-1)) return false;
  // The merged output is read and dropped.
  p.readAll();
  return p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The first argument sets the number of rounds, with a floor of 1 (atoi on text gives 0, which
  // becomes 1); without it there are 5.
  const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
  QTemporaryDir tmp;
  const QString prog = tmp.path() + QStringLiteral("/prog/");
  // The three settings files go into prog/ConvertConfig, the directory handed to BenchPlatform
  // below.
  QDir().mkpath(prog + QStringLiteral("ConvertConfig"));
  for (const char* f : {"KorvexParameter.cfg", "Korvex_eng.cfg", "Korvex_Language_eng.cfg"})
    QFile::copy(QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig/") + QString::fromUtf8(f),
                prog + QStringLiteral("ConvertConfig/") + QString::fromUtf8(f));
  QStringList clips;
  // Each clip is a 3 s test pattern (640x360, 25 fps) with a 440 Hz tone; if any clip cannot be
  // made, the program exits with 1.
  for (int i = 0; i < kFiles; ++i) {
    const QString clip = tmp.path() + QStringLiteral("/in/clip%1.mp4").arg(i);
    QDir().mkpath(tmp.path() + QStringLiteral("/in"));
    if (!run(QStringLiteral("ffmpeg"),
             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=3", "-f", "lavfi", "-i",
              "sine=frequency=440:duration=3", "-pix_fmt", "yuv420p", clip})) {
      std::fprintf(stderr, "could not make the clips\n");
      return 1;
    }
    clips << clip;
  }

  kxb::BenchPlatform platform(prog);
  kx::Dialogs dialogs;
  std::vector<double> overhead, ownCpuShare, korvexWall, directWall;
  for (int round = 0; round < rounds; ++round) {
    // A new form is built each round and destroyed at the end of the iteration, so no list or
    // state carries over between rounds.
    TForm4 form(platform, dialogs, QStringList());
    MediaTab* media = form.TabSheet1;
    QTreeWidget* types = media->ListView1;
    // This selects the row whose fourth column reads "1". If several rows match, the last one
    // stays current, and its Parameter becomes the template for the direct calls.
    for (int i = 0; i < types->topLevelItemCount(); ++i)
      if (types->topLevelItem(i)->text(3) == QLatin1String("1")) types->setCurrentItem(types->topLevelItem(i));
    const QString templ = media->selected.Parameter;
    for (const QString& c : clips) media->addToWaitingList(c, true);

    const double self0 = kx::ownCpuSeconds(), children0 = kx::childrenCpuSeconds();
    QElapsedTimer t;
    t.start();
    // The wall time is read as soon as this call returns and the pauses are subtracted from it, so
    // the call is taken to span the whole run.
    media->btnFFMChangeClick();
    const double wall = double(t.nsecsElapsed()) / 1e9;
    // These child-process CPU figures cover the FFmpeg processes the run started during the click.
    const double self = kx::ownCpuSeconds() - self0, children = kx::childrenCpuSeconds() - children0;

    const QString ffmpeg =
        kx::findConversionTool(prog + QStringLiteral("ConvertConfig/FFMPeg_Linux64"), QStringLiteral("FFMPeg.exe"));
    t.restart();
    // For each clip, the output Korvex wrote at the same base path is deleted first, so the direct
    // call starts with no output file in place, as the run did.
    for (const QString& c : clips) {
      const QString base = kx::outputBase(kx::extractFilePath(c), kx::bareName(kx::extractFileName(c)));
      QFile::remove(base + QStringLiteral("_h264.mp4"));
      run(ffmpeg, kx::conversionArguments(templ, c, base));
    }
    const double direct = double(t.nsecsElapsed()) / 1e9;
    // For example, a wall of 35.0 s gives a Korvex time of 15.0 s; against a direct time of 12.0 s
    // the overhead is (15 − 12) / 12 × 100 = 25 %.
    const double korvex = wall - kFiles * kPauseSeconds;
    korvexWall.push_back(korvex);
    directWall.push_back(direct);
    overhead.push_back((korvex - direct) / direct * 100);
    // For example, 0.3 s of Korvex CPU against 30 s of FFmpeg CPU gives 1 %.
    ownCpuShare.push_back(self / children * 100);
    std::printf("round %d: korvex %.2f s (+%.0f s pauses), direct %.2f s, korvex cpu %.3f s, ffmpeg cpu %.2f s\n",
                round + 1, korvex, kFiles * kPauseSeconds, direct, self, children);
    // chopped(4) removes ".mp4", so clip3.mp4 leads to clip3_h264.mp4 being deleted.
    for (const QString& c : clips) QFile::remove(c.chopped(4) + QStringLiteral("_h264.mp4"));
  }
  // Each median is taken over its own series, so the median overhead need not match the overhead
  // between the two median walls.
  std::printf("median wall: korvex %.2f s, direct %.2f s, overhead %.2f %%\n", kxb::median(korvexWall),
              kxb::median(directWall), kxb::median(overhead));
  std::printf("median korvex cpu / ffmpeg cpu: %.2f %%\n", kxb::median(ownCpuShare));
  return 0;
}
