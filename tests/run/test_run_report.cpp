#include <gtest/gtest.h>

#include "run/RunNotice.h"
#include "run/RunProgress.h"
#include "util/ProgressParser.h"

using namespace kx;

TEST(RunProgress, ShareIsTheFilesDonePlusTheRunningPartsOverTheFilesOfTheRun) {
  const struct {
    int done;
    QList<double> running;
    int waiting;
    double share;
    int shownWaiting;
  } cases[] = {
      {0, {}, 0, 0, 0},                // nothing to do
      {0, {0}, 3, 0, 3},               // the first of four begins
      {0, {0.5}, 1, 0.25, 1},          // half of the first of two
      {1, {0.5}, 0, 0.75, 0},          // half of the last of two
      {2, {}, 0, 1, 0},                // all done
      {1, {1.5}, 2, 0.5, 2},           // a part above one counts as one
      {1, {-0.2}, 2, 0.25, 2},         // below zero as zero
      {3, {}, 1, 0.75, 1},             // between two files
      {1, {0.5, 0.25}, 1, 0.4375, 1},  // two files side by side
      {-1, {0}, -2, 0, 0},             // counts below zero count as none
  };
  for (const auto& c : cases) {
    const RunShare s = runShare(c.done, c.running, c.waiting);
    EXPECT_DOUBLE_EQ(s.share, c.share) << c.done << " " << c.running.size() << " " << c.waiting;
    EXPECT_EQ(s.waiting, c.shownWaiting) << c.done << " " << c.waiting;
  }
}

TEST(RunProgress, FractionsOfAMediaFileAndOfAPdf) {
  const struct {
    int32_t duration;
    int32_t time;
    double fraction;
  } media[] = {{0, 500, 0}, {1000, 0, 0}, {1000, 250, 0.25}, {12345, 12345, 1}, {1000, 1200, 1}, {-5, 3, 0}};
  for (const auto& c : media) {
    DurationAndTime s;
    s.iDuration = c.duration;
    s.iTime = c.time;
    EXPECT_DOUBLE_EQ(progressFraction(s), c.fraction) << c.duration << " " << c.time;
  }
  const struct {
    int done;
    int count;
    double fraction;
  } pages[] = {{0, 12, 0}, {3, 12, 0.25}, {12, 12, 1}, {13, 12, 1}, {4, 0, 0}};
  for (const auto& c : pages) EXPECT_DOUBLE_EQ(pageFraction(c.done, c.count), c.fraction) << c.done << "/" << c.count;
}

TEST(RunProgress, ThrottleSendsAFewUpdatesASecondAndHoldsTheRest) {
  using D = ProgressThrottle::Decision;
  ProgressThrottle throttle(250);
  const struct {
    qint64 now;
    double share;
    int waiting;
    D decision;
    qint64 due;
  } steps[] = {
      {0, 0, 3, D::Send, 250},      // the first update
      {100, 0.1, 3, D::Hold, 250},  // too soon: held until the interval is over
      {249, 0.2, 3, D::Hold, 250},  // still too soon
      {250, 0.2, 3, D::Send, 500},  // the interval is over
      {260, 0.2, 3, D::Drop, 500},  // what was sent last
      {270, 0.3, 2, D::Hold, 500},  // a new file, too soon as well
      {400, 0.2, 3, D::Drop, 500},  // back to what was sent last: nothing is held any more
      {700, 0.2, 3, D::Drop, 500},  // unchanged, however late
      {700, 0.4, 2, D::Send, 950},  // new, and late enough
  };
  for (const auto& s : steps) {
    EXPECT_EQ(throttle.offer(s.now, {s.share, s.waiting}), s.decision) << s.now;
    EXPECT_EQ(throttle.dueMs(), s.due) << s.now;
  }
  // A new run: its first update goes whatever came before.
  throttle.reset();
  EXPECT_EQ(throttle.offer(710, {0.4, 2}), D::Send);
}

TEST(RunNotice, TabNameAndCountsInTheLanguageFilesTexts) {
  const struct {
    const char* caption;
    int finished;
    int failed;
    const char* title;
    const char* body;
    const char* summary;
    const char* text;
  } cases[] = {
      {"    Video / Audio    ", 2, 1, "%1: finished", "Finished: %1, failed: %2", "Video / Audio: finished",
       "Finished: 2, failed: 1"},
      {"    PDF / 画像変換    ", 3, 0, "%1：処理が終わりました", "完了：%1件、失敗：%2件",
       "PDF / 画像変換：処理が終わりました", "完了：3件、失敗：0件"},
      // Texts the language file leaves empty are taken in English.
      {"    Scrambleパラメタ    ", 0, 4, "", "", "Scrambleパラメタ: finished", "Finished: 0, failed: 4"},
      // The counts may come in any order; a missing one is simply not shown.
      {"Tab", 5, 6, "Done", "%2 failed of %1 files", "Done", "6 failed of 5 files"},
      // One pass: what a name brings in is never replaced again.
      {"A %2 tab", 1, 2, "%1 / %2", "%1 %2", "A %2 tab / ", "1 2"},
      // The caption as shown: "&&" shows one "&", a single "&" marks a key and is not shown.
      {"  Exit && &Go  ", 1, 0, "%1", "%1", "Exit & Go", "1"},
      // The ideographic space is no blank: it stays.
      {"\u3000Tab\u3000", 1, 0, "[%1]", "%1", "[\u3000Tab\u3000]", "1"},
  };
  for (const auto& c : cases) {
    const NoticeTexts n = runEndNotice(QString::fromUtf8(c.caption), c.finished, c.failed, QString::fromUtf8(c.title),
                                       QString::fromUtf8(c.body));
    EXPECT_EQ(n.summary, QString::fromUtf8(c.summary)) << c.caption;
    EXPECT_EQ(n.body, QString::fromUtf8(c.text)) << c.caption;
  }
}
