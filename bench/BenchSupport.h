#pragma once

// What the benchmarks share: a platform over one temporary folder, generated inputs, a probe of
// the event loop, medians and the report lines (the processor times come from the platform layer).
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/Platform.h"

namespace kxb {

class BenchPlatform : public kx::Platform {
 public:
  explicit BenchPlatform(QString dir) : dir_(std::move(dir)) {}
  QString programDir() const override { return dir_; }
  QString driveRoot() const override { return dir_; }
  QString languageName() const override { return QStringLiteral("ENU"); }
  bool findProcess(const QString&) const override { return false; }
  QString showRequestSocket() const override { return dir_ + QStringLiteral("korvex.show"); }
  void exitNow(int) override {}

 private:
  QString dir_;
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One figure against its target, e.g. "PDF run, 100 pages: 0.55 x bare (target <= 0.60) met".
inline void report(const char* what, double value, const char* unit, double target, bool ok) {
  std::printf("%-58s %8.3f %-10s target %-8.3g %s\n", what, value, unit, target, ok ? "met" : "MISSED");
}

// The longest time between two ticks of a 5 ms timer: how long the event loop was busy elsewhere.
class GapProbe {
 public:
  GapProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      worstMs_ = std::max(worstMs_, double(clock_.nsecsElapsed()) / 1e6);
      clock_.restart();
    });
  }
  void start() {
    worstMs_ = 0;
    clock_.start();
    timer_.start();
  }
  // The worst gap in milliseconds since start.
  double stop() {
    worstMs_ = std::max(worstMs_, double(clock_.nsecsElapsed()) / 1e6);
    timer_.stop();
    return worstMs_;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double worstMs_ = 0;
};

// An A4 PDF whose pages hold lines of text and a few shapes, so the renderer has real work.
inline bool makePdf(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&writer);
  if (!p.isActive()) return false;
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) writer.newPage();
    p.setFont(QFont(QStringLiteral("Sans"), 14));
    for (int line = 0; line < 24; ++line)
      p.drawText(200, 300 + line * 400,
                 QStringLiteral("Page %1, line %2: the quick brown fox jumps").arg(page).arg(line));
    p.setBrush(QColor(40 * (page % 6), 90, 160));
    p.drawEllipse(QRect(2000, 2000, 3000, 3000));
    p.drawRect(QRect(5200, 6000, 2500, 1800));
  }
  return p.end();
}

// Runs a program to its end with its output dropped; true when it exited with 0.
inline bool runQuietly(const QString& program, const QStringList& args) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace kxb
