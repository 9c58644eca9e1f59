#include "util/TimeLeft.h"

#include <algorithm>
#include <cmath>

#include "util/RunEngine.h"

namespace kx {

std::optional<double> timeLeft(const RunClock& clock) {
  if (clock.running.empty()) return std::nullopt;
  double rates = 0;
  int settled = 0;
  for (const RunningWork& w : clock.running)
    if (w.rate > 0 && w.seconds >= kSettleSeconds) {
      rates += w.rate;
      ++settled;
    }
  if (settled == 0) return std::nullopt;
  // A file without a settled rate of its own, and every file still to come, goes at the
  // average of the settled ones.
  const double averageRate = rates / settled;
  auto sizeOf = [&clock](double size) { return size >= 0 ? size : clock.averageSize; };
  const double pause = std::max(0.0, clock.pauseSeconds);

  // Each slot is free once its running file and the pause after it are over; a slot that
  // works on nothing now is free at once.
  std::vector<double> freeAt(size_t(std::max<int>(clock.filesAtOnce, int(clock.running.size()))), 0.0);
  for (size_t i = 0; i < clock.running.size(); ++i) {
    const RunningWork& w = clock.running[i];
    const double size = sizeOf(w.size);
    if (size < 0) return std::nullopt;
    const double rate = w.rate > 0 && w.seconds >= kSettleSeconds ? w.rate : averageRate;
    freeAt[i] = std::max(0.0, size - w.done) / rate + pause;
  }
  // The files still to come go in list order to the slot that is free first, as the run
  // hands them out.
  for (const double waiting : clock.waiting) {
    const double size = sizeOf(waiting);
    if (size < 0) return std::nullopt;
    double& first = *std::min_element(freeAt.begin(), freeAt.end());
    first += size / averageRate + pause;
  }
  return *std::max_element(freeAt.begin(), freeAt.end());
}

RunClock runClock(const RunEngine& engine, const std::function<RunningWork(quint64)>& workOf) {
  RunClock clock;
  clock.filesAtOnce = engine.filesAtOnce();
  // Side by side the slots do not pause.
  clock.pauseSeconds = clock.filesAtOnce > 1 ? 0 : engine.pauseAfterFile().count() / 1000.0;
  for (const quint64 id : engine.runningIds()) clock.running.push_back(workOf(id));
  double known = 0;
  int sized = 0;
  for (int i = 0; i < engine.count(); ++i) {
    const RunItem& item = engine.at(i);
    if (item.state == RowState::Waiting) clock.waiting.push_back(item.size);
    if (item.size >= 0) {
      known += item.size;
      ++sized;
    }
  }
  if (sized > 0) clock.averageSize = known / sized;
  return clock;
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
