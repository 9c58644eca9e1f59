#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "run/TimeLeftEstimator.h"

using namespace kx;

namespace {

// FFmpeg's speed while it converted a 40 s clip (H.264 and AAC, 640×360), as recorded from its
// progress every half second on this kind of machine: a fast start while the encoder fills its
// buffers, then a swinging 1.3x to 5x.
const double kRecordedSpeed[] = {0.10, 6.30, 5.80, 1.90, 1.58, 2.05, 1.73, 1.25, 1.90, 1.86, 2.23,
                                 2.83, 1.73, 2.09, 1.79, 2.00, 2.32, 1.85, 2.10, 2.20, 5.40, 4.50,
                                 2.80, 2.60, 2.28, 1.36, 4.50, 3.70, 1.73, 1.53, 3.00};
// A short sound conversion: a third of a second to start, then forty times as fast as playing.
const double kShortSpeed[] = {0, 40};

struct Profile {
  const double* speeds;
  int count;
  int steadyFrom;  // a file longer than the recording goes on from here, round and round
  double speedAt(double seconds) const {
    int i = int(seconds / 0.5);
    if (i >= count) i = steadyFrom + (i - steadyFrom) % (count - steadyFrom);
    return speeds[i];
  }
};
const Profile kRecorded{kRecordedSpeed, int(std::size(kRecordedSpeed)), 4};
const Profile kShort{kShortSpeed, 2, 1};

struct Look {
  double at;
  RunClock clock;
};

// A run as the engine makes it, on a stand-in clock: the files in list order, `atOnce` side
// by side, a pause after each in its slot; every file goes at the recorded speeds from its start.
// Gives a look at the run every half second and, in *end, when it ended.
std::vector<Look> simulateRun(const std::vector<double>& sizes, int atOnce, double pause, const Profile& profile,
                              bool pausesKnown, double* end) {
  struct Slot {
    int file = -1;
    double worked = 0;
    double done = 0;
    double pauseLeft = 0;
  };
  std::vector<Slot> lanes(static_cast<size_t>(atOnce));
  std::vector<EndedWork> ended;
  size_t next = 0;
  const double step = 0.01;
  std::vector<Look> looks;
  auto take = [&](Slot& s) {
    if (next < sizes.size()) s = {int(next++), 0, 0, 0};
  };
  for (Slot& s : lanes) take(s);
  for (int tick = 1;; ++tick) {
    const double now = tick * step;
    bool busy = false;
    for (Slot& s : lanes) {
      if (s.file >= 0) {
        s.done += profile.speedAt(s.worked) * step;
        s.worked += step;
        if (s.done >= sizes[size_t(s.file)]) {
          ended.push_back({sizes[size_t(s.file)], s.worked});
          s = {-1, 0, 0, pause};
        }
      } else if (s.pauseLeft > 0) {
        s.pauseLeft -= step;
        if (s.pauseLeft <= 1e-9) {
          s.pauseLeft = 0;
          take(s);
        }
      }
      busy = busy || s.file >= 0 || s.pauseLeft > 0;
    }
    if (!busy && next >= sizes.size()) {
      *end = now;
      return looks;
    }
    if (tick % 50 == 0) {
      RunClock c;
      c.filesAtOnce = atOnce;
      c.pauseSeconds = pause;
      c.elapsed = now;
      c.ended = ended;
      for (const Slot& s : lanes) {
        if (s.file >= 0) c.running.push_back({sizes[size_t(s.file)], s.done, s.done / s.worked, s.worked});
        if (s.file < 0 && s.pauseLeft > 0 && pausesKnown) c.pausing.push_back(s.pauseLeft);
      }
      c.waiting.assign(sizes.begin() + long(next), sizes.end());
      c.averageSize = 0;
      for (const double size : sizes) c.averageSize += size / double(sizes.size());
      looks.push_back({now, c});
    }
  }
}

struct Accuracy {
  double firstShown = -1;  // run time when the first estimate showed
  double at10 = 0;         // the error at 10 % of the run, as a share of the true time left
  // The worst error from 30 % of the run on, while a tenth of the run or 5 s, the more, is left;
  // in the time after that a share says little, and the worst error there is in seconds.
  double from30 = 0;
  double last = 0;
};

Accuracy measure(const std::vector<Look>& looks, double end) {
  TimeLeftEstimator estimator;
  Accuracy a;
  bool at10Done = false;
  for (const Look& look : looks) {
    const std::optional<double> shown = estimator.update(look.clock, look.at);
    if (!shown) continue;
    if (a.firstShown < 0) a.firstShown = look.at;
    const double truth = end - look.at;
    const double error = std::abs(*shown - truth) / truth;
    if (!at10Done && look.at >= 0.1 * end) {
      a.at10 = error;
      at10Done = true;
    }
    const double tail = std::max(5.0, 0.1 * end);
    if (look.at >= 0.3 * end && truth >= tail) a.from30 = std::max(a.from30, error);
    if (truth < tail) a.last = std::max(a.last, std::abs(*shown - truth));
  }
  return a;
}

}  // namespace

TEST(TimeLeftEstimate, TheWholeRunsRateOverTheKnownSizesOfAllItsFiles) {
  const struct {
    const char* what;
    RunClock clock;
    double seconds;  // -1: none
  } cases[] = {
      // 30 of 60 s done in 15 s: 2 s of media a second; 30 s rest and a 40 s file.
      {"a waiting file of known length", {{{60, 30, 0, 15}}, {40}, 50, 1, 0, {}, {}, 15}, 35},
      // The ended files count: 30 + 10 of media in 10 + 10 s.
      {"the ended files give the rate", {{{60, 10, 0, 10}}, {20}, 40, 1, 1, {{30, 10}}, {}, 25}, 25 + 1 + 10 + 1},
      {"a waiting file of unknown size counts as the average", {{{60, 30, 0, 15}}, {-1}, 40, 1, 0, {}, {}, 15}, 35},
      {"nothing before the first second", {{{60, 1, 2, 0.5}}, {}, 60, 1, 0, {}, {}, 0.5}, -1},
      {"nothing before any work is done", {{{60, 0, 0, 3}}, {}, 60, 1, 0, {}, {}, 3}, -1},
      // Short files: a second of the run, 0.4 s of it worked, 1.5 s of sound done: 3.75 a second.
      {"short files after the first second of the run",
       {{{1.5, 0, 0, 0.1}}, {1.5}, 1.5, 1, 0.5, {{1.5, 0.3}}, {}, 1},
       0.4 + 0.5 + 0.4 + 0.5},
      // Two lanes: one pausing 1.5 s more, one with 10 s of media left at 2x.
      {"a slot in its pause takes the next file after it", {{{20, 10, 2, 5}}, {4}, 20, 2, 2, {}, {1.5}, 10}, 5 + 2},
      {"in the pause after the last file, the pause left", {{}, {}, 20, 2, 2, {{20, 10}}, {1.25, 0.5}, 12}, 1.25},
      {"in the pause after the last file, unknown", {{}, {}, 20, 1, 2, {{20, 10}}, {}, 12}, -1},
  };
  for (const auto& c : cases) {
    const std::optional<double> left = runTimeLeft(c.clock);
    if (c.seconds < 0) {
      EXPECT_FALSE(left.has_value()) << c.what;
    } else {
      ASSERT_TRUE(left.has_value()) << c.what;
      EXPECT_NEAR(*left, c.seconds, 1e-9) << c.what;
    }
  }
}

// Each file costs a fixed part (the tool's start and end: its time beyond the work it reports at
// its own rate) and a part per unit, heavier for heavier units (the megapixels of a picture);
// files side by side that share the processors take their work over the slots.
TEST(TimeLeftEstimate, EachFileAtItsOwnCost) {
  auto clockOf = [](std::vector<EndedWork> ended, std::vector<double> waiting, std::vector<double> loads) {
    RunClock c;
    c.ended = std::move(ended);
    c.waiting = std::move(waiting);
    c.waitingLoad = std::move(loads);
    c.averageSize = 1;
    c.elapsed = 10;
    return c;
  };
  RunClock shared;
  shared.running = {{10, 5, 0, 5}};
  shared.averageSize = 10;
  shared.elapsed = 5;
  shared.filesAtOnce = 2;
  shared.sharedSlots = true;
  RunClock ownPace = shared;
  ownPace.sharedSlots = false;
  const struct {
    const char* what;
    RunClock clock;
    double seconds;
  } cases[] = {
      // 0.7 s beyond 0.5 s and 2.5 s at 4 units a second; then 0.25 s a unit. At the run's plain
      // rate (12 units in 4.4 s) the three would take 2.2 s.
      {"short files count their start", clockOf({{2, 1.2, 4}, {10, 3.2, 4}}, {2, 2, 2}, {}), 3 * (0.7 + 2 * 0.25)},
      // One load seen: a unit costs in proportion to its load and the part every unit has.
      {"a smaller picture after a big one", clockOf({{10, 10, 1, 0.9}}, {10}, {0.1}), 10 * (0.1 + 0.1)},
      // 1 s a unit at 0.9, 0.3 s at 0.1: the line through them gives 0.65 s at 0.5.
      {"pictures of two sizes seen", clockOf({{10, 10, 1, 0.9}, {10, 3, 10.0 / 3, 0.1}}, {10}, {0.5}), 6.5},
      {"sound after pictures costs no picture", clockOf({{10, 10, 1, 0.9}, {10, 3, 10.0 / 3, 0.1}}, {10}, {0}),
       10 * (0.3 - 0.875 * 0.1)},
      {"a file alone among slots that share", shared, 2.5},
      {"a file alone among slots of their own pace", ownPace, 5},
  };
  for (const auto& c : cases) {
    const std::optional<double> left = runTimeLeft(c.clock);
    ASSERT_TRUE(left.has_value()) << c.what;
    EXPECT_NEAR(*left, c.seconds, 1e-9) << c.what;
  }
}

TEST(TimeLeftEstimate, RightFromTheFirstSecondForAListFromShortToLong) {
  const struct {
    const char* what;
    std::vector<double> sizes;
    int atOnce;
    double pause;
    const Profile* profile;
    double at10;    // the error allowed at 10 % of the run
    double from30;  // and from 30 % on
  } runs[] = {
      {"six clips, two at once", {20, 35, 50, 65, 75, 90}, 2, 2, &kRecorded, 0.25, 0.15},
      {"six clips, one at a time", {20, 35, 50, 65, 75, 90}, 1, 2, &kRecorded, 0.25, 0.15},
      {"twelve clips, three at once", {5, 10, 15, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 3, 2, &kRecorded, 0.25, 0.15},
      {"six short sound files", {1.2, 1.3, 1.5, 1.6, 1.8, 1.9}, 1, 2, &kShort, 0.25, 0.15},
      {"six short sound files, two at once", {1.2, 1.3, 1.5, 1.6, 1.8, 1.9}, 2, 2, &kShort, 0.25, 0.15},
  };
  for (const bool pausesKnown : {true, false})
    for (const auto& r : runs) {
      double end = 0;
      const std::vector<Look> looks = simulateRun(r.sizes, r.atOnce, r.pause, *r.profile, pausesKnown, &end);
      const Accuracy a = measure(looks, end);
      std::printf(
          "%-36s pauses %-5s run %6.1f s  first shown %4.1f s  error at 10%% %4.1f%%  from 30%% %4.1f%%  at the end "
          "%3.1f s\n",
          r.what, pausesKnown ? "known" : "not", end, a.firstShown, a.at10 * 100, a.from30 * 100, a.last);
      // The first look after a second of the run shows it.
      EXPECT_GT(a.firstShown, 0) << r.what;
      EXPECT_LE(a.firstShown, 1.0) << r.what;
      EXPECT_LE(a.at10, r.at10) << r.what;
      EXPECT_LE(a.from30, r.from30) << r.what;
      EXPECT_LE(a.last, 1.0) << r.what;
    }
}

TEST(TimeLeftEstimate, SmoothedAgainstSwingingFiguresButNewWorkCountsAtOnce) {
  // One 100 s file at 2x, looked at every half second.
  auto clockAt = [](double t, double speedNow) {
    RunClock c;
    c.running = {{100, 2 * t, speedNow, t}};
    c.averageSize = 100;
    c.elapsed = t;
    return c;
  };
  TimeLeftEstimator estimator;
  for (double t = 1; t <= 10; t += 0.5) estimator.update(clockAt(t, 2), t);
  const double before = *estimator.shown();
  EXPECT_NEAR(before, 40, 1e-6);
  // The position leaps 19 s ahead for a moment (the tool's figures swing): the raw estimate
  // would drop by 9.5 s, the shown time moves by the half second passed and a small part of it.
  RunClock swing = clockAt(10.5, 2);
  swing.running[0].done += 19;
  const double raw = *runTimeLeft(swing);
  const double shown = *estimator.update(swing, 10.5);
  const double follow = 1 - std::exp(-0.5 / TimeLeftEstimator::kFollowSeconds);
  EXPECT_GT(before - raw, 9.5) << "the raw estimate drops";
  EXPECT_NEAR(shown, (before - 0.5) + follow * (raw - (before - 0.5)), 1e-9);
  EXPECT_LT(std::abs(shown - (before - 0.5)), 0.2 * std::abs(raw - (before - 0.5)));
  // The figures come back: the shown time is back near the truth within a few looks.
  double t = 11;
  for (; t <= 20; t += 0.5) estimator.update(clockAt(t, 2), t);
  EXPECT_NEAR(*estimator.shown(), 50 - (t - 0.5), 1.0);
  // A 60 s file joins: 30 s more at once.
  RunClock joined = clockAt(t, 2);
  joined.waiting = {60};
  EXPECT_NEAR(*estimator.update(joined, t), *runTimeLeft(joined), 1e-9);
  EXPECT_NEAR(*estimator.shown(), 50 - t + 30, 1e-6);
}

TEST(TimeLeftEstimate, CountsDownInThePauseAfterTheLastFile) {
  for (const bool pausesKnown : {true, false}) {
    TimeLeftEstimator estimator;
    RunClock c;
    c.running = {{10, 9, 2, 4.5}};
    c.pauseSeconds = 2;
    c.averageSize = 10;
    c.elapsed = 4.5;
    ASSERT_NEAR(*estimator.update(c, 4.5), 0.5 + 2, 1e-9);
    // The file ended; only its slot's pause is left.
    c.running.clear();
    c.ended = {{10, 5}};
    double last = *estimator.shown();
    for (double t = 5.0; t <= 6.5 + 1e-9; t += 0.5) {
      c.elapsed = t;
      c.pausing = pausesKnown ? std::vector<double>{7 - t} : std::vector<double>{};
      const double shown = *estimator.update(c, t);
      EXPECT_LT(shown, last) << t;
      EXPECT_NEAR(shown, 7 - t, 1e-6) << t;
      last = shown;
    }
  }
}
