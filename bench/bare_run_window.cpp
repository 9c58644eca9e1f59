// The least a window can do to run the tools: a plain widget with a progress bar that runs the
// argument lists of a JSON file ([[program, argument, ...], ...]) through QProcess, AT_ONCE of
// them side by side (default 1: one after another), reading and dropping their output, and
// waits PAUSE seconds after each as Korvex's run does (with more than one at once, give 0).
// Prints the wall time from the first start to the last end less the pauses, its own and the
// tools' processor time, and its event loop's worst gap:
//   bare_run_window LISTS.json PAUSE [AT_ONCE]  ->  "wall 12.345 cpu 0.123 tools 23.456 gap 7.8"
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchSupport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const int pauseMs = int(std::atof(argv[2]) * 1000);
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 2;
  const QJsonArray lists = QJsonDocument::fromJson(file.readAll()).array();
  if (lists.isEmpty()) return 2;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare run"));
  auto* bar = new QProgressBar(&window);
  bar->setRange(0, int(lists.size()));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(bar);
  window.resize(400, 60);
  window.show();

  const int atOnce = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  std::vector<std::unique_ptr<QProcess>> lanes;
  kxb::GapProbe probe;
  QElapsedTimer clock, pause;
  double paused = 0;  // seconds, as long as the pauses really lasted
  double cpu0 = 0, tools0 = 0;
  int next = 0;
  int ended = 0;
  bool failed = false;
  auto finish = [&] {
    const double gap = probe.stop();
    const double wall = double(clock.nsecsElapsed()) / 1e9 - paused;
    std::printf("wall %.3f cpu %.3f tools %.3f gap %.1f\n", wall, kx::ownCpuSeconds() - cpu0,
                kx::childrenCpuSeconds() - tools0, gap);
    app.exit(failed ? 1 : 0);
  };
  auto startNext = [&](QProcess& process) {
    QStringList args = lists.at(next++).toVariant().toStringList();
    const QString program = args.takeFirst();
    process.start(program, args);
  };
  for (int i = 0; i < atOnce; ++i) {
    lanes.push_back(std::make_unique<QProcess>());
    QProcess* process = lanes.back().get();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(process, &QProcess::readyRead, [process] { process->readAll(); });
    QObject::connect(process, &QProcess::finished, [&, process](int code, QProcess::ExitStatus status) {
      failed |= code != 0 || status != QProcess::NormalExit;
      bar->setValue(++ended);
      pause.start();
      QTimer::singleShot(pauseMs, Qt::PreciseTimer, [&, process] {
        if (atOnce == 1) paused += double(pause.nsecsElapsed()) / 1e9;
        if (next < lists.size()) return startNext(*process);
        if (ended == lists.size()) finish();
      });
    });
  }
  // Starts once the window is up, as a run started from a shown window does.
  QTimer::singleShot(300, [&] {
    cpu0 = kx::ownCpuSeconds();
    tools0 = kx::childrenCpuSeconds();
    probe.start();
    clock.start();
    for (const auto& lane : lanes)
      if (next < lists.size()) startNext(*lane);
  });
  return app.exec();
}
