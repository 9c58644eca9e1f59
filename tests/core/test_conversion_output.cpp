/*
 * Tests how a conversion's output is located and judged. conversionCall fills a command template,
 * %1 with the source and %2 with the output base, and finds the single output argument.
 * parseFramePattern and sequenceStamps handle numbered frame names. ffmpegErrorLine and
 * consoleWriteErrorLine pick the console line that explains a failure. judgeConversion combines
 * the exit code, console text, written file and before-run stamps into an ok flag and a reason.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "support/TestSupport.h"
#include "util/FileNames.h"

using namespace kx;

// The source holds quotes, an apostrophe and " -x", which must not split arguments or look like an
// option.
TEST(ConversionOutput, TheOutputIsTheLastArgumentMadeFromTheOutputPart) {
  const QString source = QStringLiteral("/v/it's \"q\" -x.mov");
  const QString base = QStringLiteral("/v/it's \"q\" -x");
  const struct {
    const char* templ;
    OutputKind kind;
    qsizetype argument;
    const char* path;  // after the output base
  } cases[] = {
      {R"(-i "%1" "%2.mp4")", OutputKind::File, 2, ".mp4"},
      {R"(-i "%1" -c:a aac "%2_x.m4a")", OutputKind::File, 4, "_x.m4a"},
      {R"(-i "%1" -passlogfile "%2" "%2.mp4")", OutputKind::File, 4, ".mp4"},
      {R"(-i "%1" "%2_100%%.png")", OutputKind::File, 2, "_100%%.png"},  // "%%" is a percent sign
      {R"(-i "%1" "%2_%03d.png")", OutputKind::Sequence, 2, "_%03d.png"},
      {R"(-i "%1" %2_%d.jpg)", OutputKind::Sequence, 2, "_%d.jpg"},
      {R"(-i "%1" "%2-%5d.png")", OutputKind::Sequence, 2, "-%5d.png"},
      {R"(-i "%1" "%2.mp4" -y)", OutputKind::Unknown, -1, nullptr},
      {R"(-i "%1" -f null -)", OutputKind::Unknown, -1, nullptr},
      {R"(-i "%1" "%12.mp4")", OutputKind::Unknown, -1, nullptr},  // "%1" then "2"
      {R"(-i "%1" "%2.mp4" "%1.txt")", OutputKind::Unknown, -1, nullptr},
      {"", OutputKind::Unknown, -1, nullptr},
  };
  // The output is the last argument and must come from %2. `-i "%1" "%2.mp4"` yields [-i, source,
  // output], index 2; adding "-c:a aac" moves it to 4. "%2" may also appear earlier. "%%" stays
  // doubled in the path and does not make a sequence. %03d, %d and %5d make one. A trailing -y, a
  // "-" output, "%12" read as %1 then 2, or a last argument from %1 all give Unknown, -1 and an
  // empty path.
  for (const auto& c : cases) {
    const QString templ = QString::fromUtf8(c.templ);
    const ConversionCall call = conversionCall(templ, source, base);
    // The call's arguments must match conversionArguments for the same inputs.
    EXPECT_EQ(call.arguments, conversionArguments(templ, source, base)) << c.templ;
    EXPECT_EQ(call.output.kind, c.kind) << c.templ;
    EXPECT_EQ(call.output.argument, c.argument) << c.templ;
    EXPECT_EQ(call.output.path, c.path ? base + QString::fromUtf8(c.path) : QString()) << c.templ;
  }
  // A "%d" in the file's own name never makes a single output a sequence.
  const ConversionCall named = conversionCall(QStringLiteral(R"(-i "%1" -update 1 "%2.jpg")"),
                                              QStringLiteral("/v/clip%d.mp4"), QStringLiteral("/v/clip%d"));
  // Only the template's own text can make a sequence; "%d" in the base is kept literally in the
  // path.
  EXPECT_EQ(named.output.kind, OutputKind::File);
  EXPECT_EQ(named.output.path, QStringLiteral("/v/clip%d.jpg"));
}

// texts are the literal pieces around each number, one more than there are numbers. A width is 0
// for plain %d, and "%%" becomes a single "%". A name with no number, only "%%", a %s, or a
// trailing lone "%" is rejected.
TEST(ConversionOutput, NumberedNamesAsFFmpegReadsThem) {
  const struct {
    const char* name;
    bool ok;
    QStringList texts;
    QList<int> widths;
  } cases[] = {
      {"/o/c_%03d.png", true, {"/o/c_", ".png"}, {3}},
      {"/o/c_%d.png", true, {"/o/c_", ".png"}, {0}},
      {"/o/100%%_%2d.png", true, {"/o/100%_", ".png"}, {2}},
      {"/o/%d_%02d.png", true, {"/o/", "_", ".png"}, {0, 2}},
      {"/o/c.png", false, {}, {}},
      {"/o/100%%.png", false, {}, {}},
      {"/o/c_%s_%d.png", false, {}, {}},
      {"/o/c_%d%", false, {}, {}},
  };
  for (const auto& c : cases) {
    FramePattern p;
    EXPECT_EQ(parseFramePattern(QString::fromUtf8(c.name), &p), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(p.texts, c.texts) << c.name;
    EXPECT_EQ(p.widths, c.widths) << c.name;
  }
}

// For c_%03d.png, c_001, c_002 and c_1000 match: more digits than the width are accepted, fewer
// are not, so c_01 is left out. c_abc, d_001, the .bak file and the folder named c_003.png are
// rejected. The path is the part of each stamp before the first "|".
TEST(ConversionOutput, SequenceStampsNameOnlyTheFilesOfTheNumberedName) {
  kxt::ProgramFolder dir(false);
  for (const char* name :
       {"c_001.png", "c_002.png", "c_1000.png", "c_01.png", "c_abc.png", "d_001.png", "c_001.png.bak"})
    kxt::writeFile(dir.path(QString::fromUtf8(name)), "png");
  QDir().mkpath(dir.path(QStringLiteral("c_003.png")));  // a folder is no frame
  QStringList paths;
  for (const QString& stamp : sequenceStamps(dir.path(QStringLiteral("c_%03d.png"))))
    paths << stamp.section(QLatin1Char('|'), 0, 0);
  EXPECT_EQ(paths, QStringList({dir.path(QStringLiteral("c_001.png")), dir.path(QStringLiteral("c_002.png")),
                                dir.path(QStringLiteral("c_1000.png"))}));
  // An unsupported pattern or a folder that does not exist gives no stamps.
  EXPECT_TRUE(sequenceStamps(dir.path(QStringLiteral("c_%s.png"))).isEmpty());
  EXPECT_TRUE(sequenceStamps(dir.path(QStringLiteral("no-such/c_%03d.png"))).isEmpty());
}

// The last error line wins over earlier ones such as "moov atom not found". The line before
// "Conversion failed!" is chosen over that closing line. An overwrite prompt is returned whole,
// and banner plus CR-separated progress gives nothing.
TEST(ConversionOutput, FFmpegsLastErrorLineSaysWhy) {
  const QString banner = QStringLiteral(
      "ffmpeg version 5.1 Copyright (c) 2000-2024 the FFmpeg developers\r\n"
      "  built with gcc 12\r\n  configuration: --prefix=/usr\r\n  libavutil      57. 28.100 / 57. 28.100\r\n");
  const QString odd = QStringLiteral("/in/a\nNo space left on device.wav");
  const struct {
    QString console;
    QString line;
  } cases[] = {
      {banner + QStringLiteral("[mov,mp4 @ 0x55] moov atom not found\n/in/b.mp4: Invalid data found when "
                               "processing input\n"),
       QStringLiteral("/in/b.mp4: Invalid data found when processing input")},
      {banner + QStringLiteral("Input #0, lavfi, from 'sine':\n  Duration: N/A, start: 0.000000\n"
                               "Stream mapping:\n  Stream #0:0 -> #0:0 (pcm_s16le (native) -> mp3)\n"
                               "[libx264 @ 0x55] Error setting option b to value -5.\n"
                               "Error initializing output stream 0:0 -- Error while opening encoder\n"
                               "Conversion failed!\n"),
       QStringLiteral("Error initializing output stream 0:0 -- Error while opening encoder")},
      {QStringLiteral("File '/o/x.mp3' already exists. Overwrite? [y/N] Not overwriting - exiting\n"),
       QStringLiteral("File '/o/x.mp3' already exists. Overwrite? [y/N] Not overwriting - exiting")},
      {banner + QStringLiteral("Output #0, mp3, to '/o/x.mp3':\n  Metadata:\n    encoder : Lavf59\n"
                               "size=     0kB time=00:00:00.00 bitrate=N/A\rsize=   8kB time=00:00:01.01\r"),
       QString()},
      // A name that holds a line break stays one line, shown as the log shows names.
      {QStringLiteral("Input #0, wav, from '") + odd + QStringLiteral("':\n") + odd +
           QStringLiteral(": Invalid data found when processing input\n"),
       visibleName(odd) + QStringLiteral(": Invalid data found when processing input")},
  };
  // Names passed as the second argument are matched even when they hold a line break.
  for (const auto& c : cases) EXPECT_EQ(ffmpegErrorLine(c.console, {odd}), c.line) << c.console.toStdString();
  // consoleWriteErrorLine picks a write failure such as the quota line and is empty when there is
  // none.
  EXPECT_EQ(consoleWriteErrorLine(QStringLiteral("Input #0, wav, from '") + odd +
                                      QStringLiteral("':\nError writing trailer of /o/x.mp3: Disk quota exceeded\n"),
                                  {odd}),
            QStringLiteral("Error writing trailer of /o/x.mp3: Disk quota exceeded"));
  EXPECT_EQ(consoleWriteErrorLine(QStringLiteral("Input #0, wav, from '") + odd + QStringLiteral("':\n"), {odd}),
            QString());
}

// A nonzero exit with no console line gives "exit code N", including -1. Exit 0 still fails on a
// write error or on an empty, missing or non-file output, with reason path, newline, cause.
// Unknown output succeeds on exit 0 with no error line. A sequence needs a frame this run added or
// changed.
TEST(ConversionOutput, EachKindOfOutputIsJudgedByWhatCanBeKnown) {
  kxt::ProgramFolder dir(false);
  const QString full = dir.path(QStringLiteral("full.korvex-part.mp4"));
  const QString empty = dir.path(QStringLiteral("empty.korvex-part.mp4"));
  const QString missing = dir.path(QStringLiteral("missing.korvex-part.mp4"));
  kxt::writeFile(full, "data");
  kxt::writeFile(empty, "");
  const QString frames = dir.path(QStringLiteral("f_%03d.png"));
  const QString frame = dir.path(QStringLiteral("f_001.png"));
  const QString invalid = QStringLiteral("/in/x.mov: Invalid data found when processing input\nConversion failed!\n");
  const QString noSpace = QStringLiteral("Error writing trailer of /o/x: No space left on device\n");
  enum class Frames { Untouched, Added, Rewritten };
  const struct {
    OutputKind kind;
    int code;
    QString console;
    QString written;
    Frames frames;
    bool ok;
    QString reason;
  } cases[] = {
      {OutputKind::File, 0, {}, full, Frames::Untouched, true, {}},
      {OutputKind::File, 1, invalid, full, Frames::Untouched, false,
       QStringLiteral("/in/x.mov: Invalid data found when processing input")},
      {OutputKind::File, 3, {}, full, Frames::Untouched, false, QStringLiteral("exit code 3")},
      {OutputKind::File, -1, {}, full, Frames::Untouched, false, QStringLiteral("exit code -1")},
      {OutputKind::File, 0, noSpace, full, Frames::Untouched, false,
       QStringLiteral("Error writing trailer of /o/x: No space left on device")},
      {OutputKind::File, 0, {}, empty, Frames::Untouched, false, empty + QStringLiteral("\nThe file is empty")},
      {OutputKind::File,
       0,
       {},
       missing,
       Frames::Untouched,
       false,
       missing + QStringLiteral("\nNo such file or directory")},
      {OutputKind::File, 0, {}, dir.root(), Frames::Untouched, false, dir.root() + QStringLiteral("\nNot a file")},
      {OutputKind::Unknown, 0, {}, {}, Frames::Untouched, true, {}},
      {OutputKind::Unknown,
       1,
       QStringLiteral("Not overwriting - exiting\n"),
       {},
       Frames::Untouched,
       false,
       QStringLiteral("Not overwriting - exiting")},
      {OutputKind::Unknown,
       0,
       noSpace,
       {},
       Frames::Untouched,
       false,
       QStringLiteral("Error writing trailer of /o/x: No space left on device")},
      // An old frame from an earlier run does not make this one a success.
      {OutputKind::Sequence,
       0,
       {},
       {},
       Frames::Untouched,
       false,
       frames + QStringLiteral("\nNo file of this sequence was written")},
      {OutputKind::Sequence, 0, {}, {}, Frames::Added, true, {}},
      {OutputKind::Sequence, 0, {}, {}, Frames::Rewritten, true, {}},
      {OutputKind::Sequence, 2, {}, {}, Frames::Added, false, QStringLiteral("exit code 2")},
  };
  // round numbers the cases in failure messages, since the rows have no names.
  int round = 0;
  for (const auto& c : cases) {
    ++round;
    // Each round starts from one old f_001 and no f_002, takes the stamps, then plays the run by
    // adding f_002 or rewriting f_001 with longer contents.
    QDir(dir.root()).remove(QStringLiteral("f_002.png"));
    kxt::writeFile(frame, "old");
    const QStringList before = sequenceStamps(frames);
    if (c.frames == Frames::Added) kxt::writeFile(dir.path(QStringLiteral("f_002.png")), "new");
    if (c.frames == Frames::Rewritten) kxt::writeFile(frame, "newer frame");
    ConversionOutput output;
    output.kind = c.kind;
    output.argument = c.kind == OutputKind::Unknown ? -1 : 3;
    // A sequence is judged by its pattern, a file by the path written, and Unknown has no path.
    output.path = c.kind == OutputKind::Sequence ? frames : c.kind == OutputKind::File ? c.written : QString();
    const ConversionVerdict v = judgeConversion(output, c.code, c.console, {}, c.written, before);
    EXPECT_EQ(v.ok, c.ok) << "case " << round;
    EXPECT_EQ(v.reason, c.reason) << "case " << round;
  }
}
