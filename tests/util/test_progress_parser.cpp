/*
 * Tests how the conversion tool's console output is parsed. Line ends are normalised to CRLF,
 * Duration and time= values are read as hundredths of a second, and the two become a percentage
 * that never moves back. A value that cannot be read leaves the previous one in place. Values cut
 * at a chunk boundary and real ffmpeg output are both covered.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "util/ConsoleChunks.h"
#include "util/ProgressParser.h"
#include "util/ToolProcess.h"

using namespace kx;

TEST(Progress, NormalisesEveryLineEnd) {
  // Each lone CR or LF becomes CRLF, and a final CRLF is added. An empty string stays empty.
  EXPECT_EQ(normaliseLineEnds(QStringLiteral("a\rb\nc\r\nd")), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
  EXPECT_EQ(normaliseLineEnds(QString()), QString());
}

// The Before fields seed the state, so each case shows which value survives when nothing valid is
// read. For example, 00:01:23.45 is (1·60 + 23)·100 + 45 = 8345, and 01:00:00.01 is 360000 + 1.
TEST(Progress, DurationAndTimeTable) {
  const struct {
    const char* chunk;
    int32_t durationBefore, timeBefore;
    int32_t duration, time;
  } cases[] = {
      // Hundredths of a second: hours, minutes and seconds counted as such.
      {"  Duration: 00:01:23.45, start: 0.000000, bitrate: 1 kb/s\r\n", 0, 0, 8345, 0},
      {"  DURATION   : 00:00:02.00, x\r\n", 0, 0, 200, 0},
      {"  Duration: N/A, start: 0\r\n", 0, 0, 0, 0},
      {"frame=1 time=00:00:59.00 bitrate=1\r\nframe=2 time=00:01:00.00 bitrate=1\r\n", 8345, 0, 8345, 5900},
      {"size=9kB time=00:01:19.50 bitrate=1\r\n", 7950, 0, 7950, 7950},
      {"size=9kB time=01:00:00.01 bitrate=1\r\n", 0, 0, 0, 360001},
      {"size=1kB time=-00:00:00.06 bitrate=1\r\n", 100, 0, 100, -6},
      {"    creation_time   : 2024-01-01T00:00:00.000000Z\r\n", 0, 77, 0, 77},
      {"size=1kB time=00:00:0", 100, 50, 100, 50},
      {"size=1kB time=N/A bitrate=N/A\r\n", 100, 50, 100, 50},
      {"  Duration: 99:59:59.99, s\r\n", 0, 0, 35999999, 0},
      {"  Duration: 999999:59:59.99, s\r\n", 5, 0, 5, 0},
      {"  Duration: -00:00:01.00, s\r\n", 5, 0, 5, 0},
      {"Duration: 00:00:01.00 no comma\r\n", 9, 0, 9, 0},
      {"Time=00:00:01.00 x\r\n", 0, 3, 0, 3},
      // Letters whose lower case is longer ("İ" lower-cases to two code units) stand before the word.
      {"Input #0, mov, from '/İİİİİİİİ/clip.mp4':\r\n  Duration: 01:23:45.67, start: 0.0\r\n", 0, 0, 502567, 0},
      {"from 'İ.mp4':\r\n  DuRaTiOn: 00:00:03.00, s\r\nframe=1 time=00:00:01.50 bitrate=1\r\n", 0, 0, 300, 150},
      {"from 'İİİİ duration x.mp4':\r\n  Duration: 00:00:03.00, s\r\n", 7, 0, 7, 0},
  };
  // Only the first time= of a chunk is read, so 59.00 gives 5900 although 01:00.00 follows. A
  // negative time is kept, but a negative, oversized or comma-less Duration is ignored. The
  // Duration word matches in any letter case, while time= must be lower case. When the word
  // duration appears first inside a file name, the earlier value stays.
  for (const auto& c : cases) {
    DurationAndTime s{c.durationBefore, c.timeBefore};
    GetDurationAndTime(QString::fromUtf8(c.chunk), s);
    EXPECT_EQ(s.iDuration, c.duration) << c.chunk;
    EXPECT_EQ(s.iTime, c.time) << c.chunk;
  }
}

// Progress is rounded, not truncated: 6000/7950 is 75.5%, shown as 75%. 359999/360000 is shown as
// 100, and 478/1000 as 48.
TEST(Progress, WhatIsShownStaysWithinTheFileAndNeverGoesBack) {
  // A 79.5 s input: at 60 s the bar stands at three quarters, not at the share of the clock's
  // digits.
  EXPECT_EQ(progressLabel({7950, 6000}), QStringLiteral("75%"));
  const struct {
    int32_t duration, time;
    bool changed;
    int position;
    const char* label;
  } steps[] = {
      {0, 300, false, 0, "0%"},      // no duration yet: nothing to show
      {50, -6, true, 0, "0%"},       // a first position before the start
      {50, 20, true, 40, "40%"},     //
      {50, 10, false, 40, "40%"},    // never back
      {50, 20, false, 40, "40%"},    // nothing new
      {50, 51, true, 100, "100%"},   // the last position past a short file's end
      {50, 60, false, 100, "100%"},  //
  };
  // take returns whether the shown value changed. A time past the end is clamped to 100, a time
  // before the start to 0, and a lower time never moves the bar back.
  FileProgress shown;
  for (const auto& c : steps) {
    EXPECT_EQ(shown.take({c.duration, c.time}), c.changed) << c.duration << " " << c.time;
    EXPECT_EQ(shown.position(), c.position) << c.time;
    EXPECT_EQ(shown.label(), QString::fromLatin1(c.label)) << c.time;
  }
  EXPECT_EQ(progressPosition({360000, 359999}), 100);
  EXPECT_EQ(progressLabel({360000, 180000}), QStringLiteral("50%"));
  EXPECT_EQ(progressPosition({50, 80}), 100);
  EXPECT_EQ(progressLabel({100, -6}), QStringLiteral("0%"));
}

// The first chunk ends in the middle of a value, so time stays 0. The next chunk carries the whole
// value, 478, which is 47.8% and shown as 48.
TEST(Progress, ValueCutByAChunkBoundaryIsReadFromTheNextChunk) {
  DurationAndTime s{1000, 0};
  GetDurationAndTime(normaliseLineEnds(QStringLiteral("frame=5 time=00:00:0")), s);
  EXPECT_EQ(s.iTime, 0);
  GetDurationAndTime(normaliseLineEnds(QStringLiteral("frame=9 time=00:00:04.78 bitrate=x\r")), s);
  EXPECT_EQ(s.iTime, 478);
  EXPECT_EQ(progressPosition(s), 48);
  EXPECT_EQ(progressLabel(s), QStringLiteral("48%"));
}

// Runs real ffmpeg on a 3 s clip. Duration must read 300, and a time above 150 proves that
// progress lines arrived while the tool ran.
TEST(Progress, ReadsTheRealFFmpegOutputThroughTheCapturedRunner) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("clip.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 3));
  DurationAndTime s;
  int maxTime = 0;
  QByteArray transcript;
  ConsoleChunker chunker;
  auto take = [&](const QByteArrayList& chunks) {
    for (const QByteArray& chunk : chunks) {
      transcript += chunk;
      GetDurationAndTime(normaliseLineEnds(QString::fromLocal8Bit(chunk)), s);
      maxTime = qMax(maxTime, s.iTime);
    }
  };
  // -re reads at the clip's own speed, so progress lines come while it runs.
  ToolProcess ffmpeg;
  // -5 marks that the tool has not finished, since finished has not yet set any code.
  int code = -5;
  QObject::connect(&ffmpeg, &ToolProcess::output, [&](const QByteArray& bytes) { take(chunker.feed(bytes)); });
  QObject::connect(&ffmpeg, &ToolProcess::finished, [&](int c) { code = c; });
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-re"), QStringLiteral("-i"), clip, QStringLiteral("-f"), QStringLiteral("null"),
                QStringLiteral("-")},
               ToolProcess::Capture::AllOutput);
  ASSERT_TRUE(kxt::waitUntil([&] { return code != -5; }, 60000));
  // flush hands over whatever the chunker still holds once the tool has ended.
  take(chunker.flush());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(s.iDuration, 300) << transcript.constData();
  EXPECT_GT(maxTime, 150) << transcript.constData();
  EXPECT_LE(maxTime, 310);  // the last audio frame may end a little after
}
