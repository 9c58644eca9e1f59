#include "run/TimeLeft.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kx {

std::optional<FileCost> learnFileCost(const RunClock& clock) {
  struct Seen {
    double done, seconds, rate, load;
  };
  std::vector<Seen> seen;
  for (const EndedWork& e : clock.ended) seen.push_back({e.done, e.seconds, e.rate, e.unitLoad});
  for (const RunningWork& w : clock.running) seen.push_back({w.done, w.seconds, w.rate, w.unitLoad});

  FileCost cost;
  // The fixed part: the time a file took beyond its tool's own work, where the tool tells how
  // fast it worked. The middle one, so one slow start does not count for every file.
  std::vector<double> fixed;
  for (const Seen& s : seen)
    if (s.rate > 0 && s.done > 0 && s.seconds > 0)
      fixed.push_back(std::clamp(s.seconds - s.done / s.rate, 0.0, s.seconds));
  if (!fixed.empty()) {
    std::nth_element(fixed.begin(), fixed.begin() + long(fixed.size() / 2), fixed.end());
    cost.perFile = fixed[fixed.size() / 2];
  }

  // The unit part: each file's time beyond the fixed part over its work, weighed by that work (a
  // file that got nothing done yet adds its time and no work).
  double sw = 0, swx = 0, swy = 0, swxx = 0, swxy = 0;
  double lowest = std::numeric_limits<double>::max(), highest = 0;
  for (const Seen& s : seen) {
    if (s.done < 0 || s.seconds <= 0) continue;
    const double w = s.done;
    const double x = std::max(0.0, s.load);
    const double wy = std::max(0.0, s.seconds - std::min(cost.perFile, s.seconds));
    sw += w;
    swx += w * x;
    swy += wy;
    swxx += w * x * x;
    swxy += x * wy;
    if (w > 0) {
      lowest = std::min(lowest, x);
      highest = std::max(highest, x);
    }
  }
  if (sw <= 0) return std::nullopt;
  if (highest > 1.3 * lowest + 1e-9) {
    // Files of different loads were seen: the line through them, neither part below nothing.
    const double mx = swx / sw, my = swy / sw;
    double slope = (swxy / sw - mx * my) / (swxx / sw - mx * mx);
    double base = my - slope * mx;
    if (slope < 0) {
      slope = 0;
      base = my;
    } else if (base < 0) {
      base = 0;
      slope = swxy / swxx;
    }
    cost.perUnit = base;
    cost.perLoad = slope;
  } else {
    // One load so far: a unit costs in proportion to its load and the part every unit has.
    const double k = swy / (swx + kLoadOfAnyUnit * sw);
    cost.perUnit = k * kLoadOfAnyUnit;
    cost.perLoad = k;
  }
  return cost;
}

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
  const std::optional<FileCost> cost = learnFileCost(clock);
  if (!cost) return std::nullopt;
  auto sizeOf = [&clock](double size) { return size >= 0 ? size : clock.averageSize; };

  // Each running file's rest and each waiting file's cost, in the time of one slot.
  std::vector<double> running, waiting;
  for (const RunningWork& w : clock.running) {
    const double size = sizeOf(w.size);
    if (size < 0) return std::nullopt;
    const double startLeft = std::max(0.0, cost->perFile - w.seconds);
    running.push_back(startLeft + std::max(0.0, size - w.done) * cost->unitSeconds(w.unitLoad));
  }
  for (size_t i = 0; i < clock.waiting.size(); ++i) {
    const double size = sizeOf(clock.waiting[i]);
    if (size < 0) return std::nullopt;
    waiting.push_back(cost->seconds(size, i < clock.waitingLoad.size() ? clock.waitingLoad[i] : 0) + pause);
  }
  if (clock.sharedSlots && clock.filesAtOnce > 1) {
    // The files share the processors: the fewer run, the faster each goes, so the run takes the
    // work of them all over its slots (their costs were learnt with the slots full).
    const double work =
        std::accumulate(running.begin(), running.end(), 0.0) + std::accumulate(waiting.begin(), waiting.end(), 0.0);
    return work / clock.filesAtOnce;
  }
  // Each slot goes at its own pace: the files to come go in list order to the slot free first
  // (a slot free once its file and its pause are over).
  const size_t busy = clock.running.size() + clock.pausing.size();
  std::vector<double> freeAt(std::max(size_t(std::max(1, clock.filesAtOnce)), busy), 0.0);
  size_t slot = 0;
  for (const double rest : running) freeAt[slot++] = rest + pause;
  for (const double left : clock.pausing) freeAt[slot++] = std::max(0.0, left);
  for (const double next : waiting) *std::min_element(freeAt.begin(), freeAt.end()) += next;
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
