#include "run/TimeLeft.h"

#include <algorithm>
#include <cmath>

namespace kx {

std::optional<double> runTimeLeft(const RunClock& clock) {
  const double pause = std::max(0.0, clock.pauseSeconds);
  if (clock.running.empty() && clock.waiting.empty()) {
    if (clock.pausing.empty()) return std::nullopt;
    return std::max(0.0, *std::max_element(clock.pausing.begin(), clock.pausing.end()));
  }
  double done = 0;
  double worked = 0;
  for (const EndedWork& e : clock.ended) {
    done += std::max(0.0, e.done);
    worked += std::max(0.0, e.seconds);
  }
  for (const RunningWork& w : clock.running) {
    done += std::max(0.0, w.done);
    worked += std::max(0.0, w.seconds);
  }
  // The run's own time where it is told; else the longest a file was worked on.
  double runTime = clock.elapsed;
  for (const RunningWork& w : clock.running) runTime = std::max(runTime, w.seconds);
  if (done <= 0 || worked <= 0 || runTime < kFirstRateSeconds) return std::nullopt;
  // Work per second in one slot; the files side by side each go at it.
  const double rate = done / worked;
  auto sizeOf = [&clock](double size) { return size >= 0 ? size : clock.averageSize; };

  const size_t busy = clock.running.size() + clock.pausing.size();
  std::vector<double> freeAt(std::max(size_t(std::max(1, clock.filesAtOnce)), busy), 0.0);
  size_t slot = 0;
  for (const RunningWork& w : clock.running) {
    const double size = sizeOf(w.size);
    if (size < 0) return std::nullopt;
    freeAt[slot++] = std::max(0.0, size - w.done) / rate + pause;
  }
  for (const double left : clock.pausing) freeAt[slot++] = std::max(0.0, left);
  for (const double waiting : clock.waiting) {
    const double size = sizeOf(waiting);
    if (size < 0) return std::nullopt;
    *std::min_element(freeAt.begin(), freeAt.end()) += size / rate + pause;
  }
  return *std::max_element(freeAt.begin(), freeAt.end());
}

QString timeLeftText(double seconds) {
  const qint64 whole = qint64(std::ceil(std::max(0.0, seconds)));
  const qint64 h = whole / 3600;
  const qint64 m = whole / 60 % 60;
  const qint64 s = whole % 60;
  const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
  if (h == 0) return QString::number(m) + QLatin1Char(':') + ss;
  return QString::number(h) + QLatin1Char(':') + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) +
         QLatin1Char(':') + ss;
}

QString timeLeftLabel(double seconds, const QString& words) {
  const QString time = timeLeftText(seconds);
  const QString w = words.trimmed().isEmpty() ? QStringLiteral("left") : words;
  if (w.contains(QLatin1String("%1"))) return QString(w).replace(QLatin1String("%1"), time);
  return time + QLatin1Char(' ') + w;
}

}  // namespace kx
