#include <gtest/gtest.h>

#include "run/FollowedFile.h"
#include "run/RunProgress.h"

using namespace kx;

// The labels follow the newest running file; when it ends they take the newest still running
// with that file's own texts, and the last file's texts stay once none runs.
TEST(FollowedFile, TheNewestRunningFileWithItsOwnTexts) {
  FollowedFile f;
  f.started(1);
  EXPECT_TRUE(f.set(1, 0, QStringLiteral("[ 1 / 3 ] : a")));
  f.started(2);
  EXPECT_FALSE(f.set(1, 1, QStringLiteral("Size : 1 MB")));
  EXPECT_TRUE(f.set(2, 0, QStringLiteral("[ 2 / 3 ] : b")));
  EXPECT_EQ(f.text(0), QStringLiteral("[ 2 / 3 ] : b"));
  EXPECT_EQ(f.text(1), QString());
  // A file that is not followed ends: nothing changes.
  f.started(3);
  EXPECT_FALSE(f.ended(1));
  EXPECT_EQ(f.followed(), 3u);
  // The followed one ends: the newest still running, with its own texts.
  EXPECT_TRUE(f.ended(3));
  EXPECT_EQ(f.followed(), 2u);
  EXPECT_EQ(f.text(0), QStringLiteral("[ 2 / 3 ] : b"));
  // The last one ends: its texts stay.
  EXPECT_FALSE(f.ended(2));
  EXPECT_EQ(f.text(0), QStringLiteral("[ 2 / 3 ] : b"));
  f.clear();
  EXPECT_EQ(f.followed(), 0u);
  EXPECT_EQ(f.text(0), QString());
}

TEST(RunUnits, TheRunsWorkDoneAndAllOfIt) {
  RunClock clock;
  clock.ended = {{12, 3}, {2, 1}};                 // a PDF of 12 pages, one that failed after 2
  clock.running = {{10, 4, 0, 1}, {-1, 1, 0, 1}};  // one of unknown size counts as the average
  clock.waiting = {5, -1};
  clock.averageSize = 8;
  const RunUnits units = runUnits(clock);
  EXPECT_EQ(units.done, 12 + 2 + 4 + 1);
  EXPECT_EQ(units.all, 12 + 2 + 10 + 8 + 5 + 8);
  EXPECT_EQ(runUnits(RunClock{}).all, 0);
}
