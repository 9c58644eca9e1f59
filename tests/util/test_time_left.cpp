#include <gtest/gtest.h>

#include <cmath>

#include "util/TimeLeft.h"

using namespace kx;

TEST(TimeLeft, WorkLeftOverTheRateOfTheRunningFiles) {
  const struct {
    const char* what;
    RunClock clock;
    double seconds;  // -1: no estimate yet
  } cases[] = {
      {"half of a 60 s file at twice its speed", {{{60, 30, 2, 5}}, {}, 60, 1, 0, {}, {}, 0}, 15},
      {"nothing before the rate settles", {{{60, 3, 2, 1.5}}, {}, 60, 1, 0, {}, {}, 0}, -1},
      {"nothing while the rate is unknown", {{{60, 0, 0, 10}}, {}, 60, 1, 0, {}, {}, 0}, -1},
      {"a waiting file of known length", {{{60, 30, 2, 5}}, {40}, 60, 1, 0, {}, {}, 0}, 35},
      {"a waiting file of unknown length counts as the average", {{{60, 30, 2, 5}}, {-1, -1}, 50, 1, 0, {}, {}, 0}, 65},
      {"a running file of unknown length counts as the average", {{{-1, 10, 1, 5}}, {}, 30, 1, 0, {}, {}, 0}, 20},
      {"unknown lengths and no average yet", {{{-1, 10, 1, 5}}, {}, -1, 1, 0, {}, {}, 0}, -1},
      {"a pause after every file in its slot", {{{10, 0, 1, 3}}, {10, 10}, 10, 1, 2, {}, {}, 0}, 36},
      // Two slots at 1x each, free after 10 s and a pause; each then takes one waiting file.
      {"two files side by side", {{{20, 10, 1, 3}, {20, 10, 1, 3}}, {10, 10}, 20, 2, 2, {}, {}, 0}, 24},
      // The third file runs alone after the first two: no shorter for the slot left idle.
      {"the last file alone", {{{30, 3, 1, 3}, {30, 3, 1, 3}}, {30}, 30, 2, 2, {}, {}, 0}, 61},
      // The slot that frees first takes the waiting file.
      {"the waiting file goes to the slot free first",
       {{{100, 10, 1, 3}, {10, 9, 4, 3}}, {20}, 55, 2, 0, {}, {}, 0},
       90},
      {"a slot working on nothing now takes a file at once", {{{10, 0, 1, 3}}, {5}, 10, 2, 1, {}, {}, 0}, 11},
      // A file that has just started is counted at the settled files' rate.
      {"a new file at the others' rate", {{{20, 10, 2, 3}, {20, 0, 9, 0.5}}, {}, 20, 2, 0, {}, {}, 0}, 10},
      {"a file past its end has nothing left", {{{10, 12, 1, 12}}, {}, 10, 1, 0, {}, {}, 0}, 0},
  };
  for (const auto& c : cases) {
    const std::optional<double> left = timeLeft(c.clock);
    if (c.seconds < 0) {
      EXPECT_FALSE(left.has_value()) << c.what;
    } else {
      ASSERT_TRUE(left.has_value()) << c.what;
      EXPECT_NEAR(*left, c.seconds, 1e-9) << c.what;
    }
  }
  EXPECT_FALSE(timeLeft(RunClock{}).has_value());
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
