#include <gtest/gtest.h>

#include <cmath>

#include "run/TimeLeft.h"

using namespace kx;

// The run's rate here is its work done over the time worked: 1 unit a second unless a case says.
TEST(TimeLeft, WorkLeftAtTheRunsRate) {
  const struct {
    const char* what;
    RunClock clock;
    double seconds;  // -1: no estimate yet
  } cases[] = {
      {"half of a 60 s file at twice its speed", {{{60, 30, 0, 15}}, {}, 60, 1, 0, {}, {}, 15}, 15},
      {"nothing before the first second of work", {{{60, 0.5, 0, 0.5}}, {}, 60, 1, 0, {}, {}, 0.5}, -1},
      {"nothing while no work is done", {{{60, 0, 0, 10}}, {}, 60, 1, 0, {}, {}, 10}, -1},
      {"a waiting file of known length", {{{60, 30, 0, 15}}, {40}, 60, 1, 0, {}, {}, 15}, 35},
      {"a waiting file of unknown length counts as the average",
       {{{60, 30, 0, 15}}, {-1, -1}, 50, 1, 0, {}, {}, 15},
       65},
      {"a running file of unknown length counts as the average", {{{-1, 10, 0, 10}}, {}, 30, 1, 0, {}, {}, 10}, 20},
      {"unknown lengths and no average yet", {{{-1, 10, 0, 10}}, {}, -1, 1, 0, {}, {}, 10}, -1},
      {"a pause after every file in its slot", {{{10, 5, 0, 5}}, {10, 10}, 10, 1, 2, {}, {}, 5}, 31},
      // Two slots, free after 10 s and a pause; each then takes one waiting file.
      {"two files side by side", {{{20, 10, 0, 10}, {20, 10, 0, 10}}, {10, 10}, 20, 2, 2, {}, {}, 10}, 24},
      // The third file runs alone after the first two: no shorter for the slot left idle.
      {"the last file alone", {{{30, 3, 0, 3}, {30, 3, 0, 3}}, {30}, 30, 2, 2, {}, {}, 3}, 61},
      // The slot that frees first takes the waiting file.
      {"the waiting file goes to the slot free first",
       {{{100, 10, 0, 10}, {10, 9, 0, 9}}, {20}, 55, 2, 0, {}, {}, 10},
       90},
      {"a slot working on nothing now takes a file at once", {{{10, 2, 0, 2}}, {5}, 10, 2, 1, {}, {}, 2}, 9},
      // A file that has just begun goes at the rate the run has shown so far.
      {"a new file at the run's rate", {{{20, 10, 0, 10}, {20, 0, 9, 0}}, {}, 20, 2, 0, {}, {}, 10}, 20},
      {"a file past its end has nothing left", {{{10, 12, 0, 12}}, {}, 10, 1, 0, {}, {}, 12}, 0},
      // The files that ended count for the rate: 20 units in 10 s.
      {"the ended files' rate", {{{40, 0.5, 0, 0.25}}, {}, 40, 1, 0, {{19.5, 9.75}}, {}, 12}, 19.75},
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
  EXPECT_FALSE(runTimeLeft(RunClock{}).has_value());
}

TEST(TimeLeft, ShownAsMinutesAndSecondsOrHoursWithTheLanguagesWords) {
  const struct {
    double seconds;
    const char* text;
  } times[] = {{0, "0:00"},     {0.2, "0:01"},     {59, "0:59"},      {59.5, "1:00"},           {65, "1:05"},
               {3599, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"}, {36000 + 59, "10:00:59"}, {-4, "0:00"}};
  for (const auto& t : times) EXPECT_EQ(timeLeftText(t.seconds), QString::fromUtf8(t.text)) << t.seconds;

  EXPECT_EQ(timeLeftLabel(65, QStringLiteral("left")), QStringLiteral("1:05 left"));
  EXPECT_EQ(timeLeftLabel(65, QString()), QStringLiteral("1:05 left"));
  EXPECT_EQ(timeLeftLabel(65, QStringLiteral("残り %1")), QStringLiteral("残り 1:05"));
  EXPECT_EQ(timeLeftLabel(65, QStringLiteral("%1 남음")), QStringLiteral("1:05 남음"));
}
