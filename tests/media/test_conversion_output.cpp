/*
 * Checks how a conversion's parameter template and FFmpeg's console are read. A template with %1
 * for the source and %2 for the output base becomes a ConversionCall whose output is found and
 * classed as a file, a numbered sequence or unknown. parseFramePattern and sequenceStamps read
 * numbered names and find their frames on disk. ffmpegFailure and consoleWriteErrorLine pick the
 * decisive console line and its cause, and judgeConversion weighs the exit code, the console, the
 * written file and the stamps taken before the run into a verdict. Each test loops over a table of
 * cases and tags every expectation with its case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "support/TestSupport.h"
#include "util/FileNames.h"

using namespace kx;

// The output is located only when it is the last argument and is built from %2. Its index counts
// tokens from zero, so in -i "%1" "%2.mp4" the output is argument 2, and in the -passlogfile row
// it is argument 4. Its path is the base with the template's suffix, surrounding quotes dropped
// and "%%" kept as written. A trailing -y, a "-" output, a "%12" token and a later argument built
// from %1 each give Unknown, -1 and an empty path.
TEST(ConversionOutput, TheOutputIsTheLastArgumentMadeFromTheOutputPart) {
  // The source and base hold an apostrophe, double quotes and a " -x" that looks like an option,
  // so the expected paths show that substitution keeps them whole inside one argument.
  const QString source = QStringLiteral("/v/it's \"q\" -x.mov");
  const QString base = QStringLiteral("/v/it's \"q\" -x");
  // One row per template: the expected kind, the index of the output among the arguments, and the
  // text after the base in the output's path, or nullptr when no path is expected.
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
  // Each row is run through both entry points, so conversionCall and conversionArguments must
  // split the same template identically.
  for (const auto& c : cases) {
    const QString templ = QString::fromUtf8(c.templ);
    const ConversionCall call = conversionCall(templ, source, base);
    EXPECT_EQ(call.arguments, conversionArguments(templ, source, base)) << c.templ;
    EXPECT_EQ(call.output.kind, c.kind) << c.templ;
    EXPECT_EQ(call.output.argument, c.argument) << c.templ;
    // A null suffix means the expected path is an empty QString, which is what every Unknown row
    // expects.
    EXPECT_EQ(call.output.path, c.path ? base + QString::fromUtf8(c.path) : QString()) << c.templ;
  }
  // A "%d" in the file's own name never makes a single output a sequence.
  const ConversionCall named = conversionCall(QStringLiteral(R"(-i "%1" -update 1 "%2.jpg")"),
                                              QStringLiteral("/v/clip%d.mp4"), QStringLiteral("/v/clip%d"));
  // Only the template's own text after %2 can make a sequence. The %d that arrives with the base
  // is not read as a number field, so with -update 1 the kind is File and the path keeps the
  // base's %d literally.
  EXPECT_EQ(named.output.kind, OutputKind::File);
  EXPECT_EQ(named.output.path, QStringLiteral("/v/clip%d.jpg"));
}

// parseFramePattern splits a name into the literal texts around each number field and records each
// field's width, with 0 when no width is given. "%%" becomes one "%" in the texts. For
// /o/%d_%02d.png the texts are "/o/", "_" and ".png" and the widths are 0 and 2, so every accepted
// row has one more text than widths. A name with no field, only "%%", a %s field or a lone
// trailing "%" is rejected.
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
    // p is examined only when parsing succeeds, so nothing is asserted about what a failed parse
    // leaves in it.
    EXPECT_EQ(parseFramePattern(QString::fromUtf8(c.name), &p), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(p.texts, c.texts) << c.name;
    EXPECT_EQ(p.widths, c.widths) << c.name;
  }
}

// Only regular files whose names fit the pattern count. c_%03d.png matches c_001, c_002 and also
// the wider c_1000, but not the narrower c_01, letters in place of digits, another prefix, an
// extra .bak suffix, or a folder named like a frame. The expected list also fixes the order in
// which stamps come back.
TEST(ConversionOutput, SequenceStampsNameOnlyTheFilesOfTheNumberedName) {
  kxt::ProgramFolder dir(false);
  for (const char* name :
       {"c_001.png", "c_002.png", "c_1000.png", "c_01.png", "c_abc.png", "d_001.png", "c_001.png.bak"})
    kxt::writeFile(dir.path(QString::fromUtf8(name)), "png");
  QDir().mkpath(dir.path(QStringLiteral("c_003.png")));  // a folder is no frame
  QStringList paths;
  // Each stamp starts with the frame's path before a '|'. Only that first section is compared
  // here.
  for (const QString& stamp : sequenceStamps(dir.path(QStringLiteral("c_%03d.png"))))
    paths << stamp.section(QLatin1Char('|'), 0, 0);
  EXPECT_EQ(paths, QStringList({dir.path(QStringLiteral("c_001.png")), dir.path(QStringLiteral("c_002.png")),
                                dir.path(QStringLiteral("c_1000.png"))}));
  // A pattern that parseFramePattern rejects and a folder that does not exist both give an empty
  // list instead of an error.
  EXPECT_TRUE(sequenceStamps(dir.path(QStringLiteral("c_%s.png"))).isEmpty());
  EXPECT_TRUE(sequenceStamps(dir.path(QStringLiteral("no-such/c_%03d.png"))).isEmpty());
}

// The rows show which line ffmpegFailure settles on. The banner is never chosen. A later "Invalid
// data" line is taken over the "moov atom" line above it, and an encoder option error over the
// generic "Error initializing" and "Conversion failed!" lines below it. The overwrite refusal is
// taken whole. A console of nothing but carriage-return progress updates gives an empty line.
TEST(ConversionOutput, FFmpegsDecisiveLineSaysWhy) {
  const QString banner = QStringLiteral(
      "ffmpeg version 5.1 Copyright (c) 2000-2024 the FFmpeg developers\r\n"
      "  built with gcc 12\r\n  configuration: --prefix=/usr\r\n  libavutil      57. 28.100 / 57. 28.100\r\n");
  // A source path with a line break whose second half reads like a disk error. Passing it as a
  // known name keeps that half from being taken as a console line of its own.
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
       QStringLiteral("[libx264 @ 0x55] Error setting option b to value -5.")},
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
  // The second argument is the list of source paths to recognise inside the console. In the
  // odd-name row the expected line shows the name as visibleName renders it.
  for (const auto& c : cases) EXPECT_EQ(ffmpegFailure(c.console, {odd}).line, c.line) << c.console.toStdString();
  // consoleWriteErrorLine returns only a write failure. It finds the trailer error after the odd
  // name, and it returns empty when the console holds just the name, even though the name contains
  // "No space left on device".
  EXPECT_EQ(consoleWriteErrorLine(QStringLiteral("Input #0, wav, from '") + odd +
                                      QStringLiteral("':\nError writing trailer of /o/x.mp3: Disk quota exceeded\n"),
                                  {odd}),
            QStringLiteral("Error writing trailer of /o/x.mp3: Disk quota exceeded"));
  EXPECT_EQ(consoleWriteErrorLine(QStringLiteral("Input #0, wav, from '") + odd + QStringLiteral("':\n"), {odd}),
            QString());
}

// FFmpeg's consoles as it prints them for the common causes of a failure.
TEST(ConversionOutput, TheCommonCausesAreNamed) {
  // The two input headers decide the missing-track causes. The same "does not contain any stream"
  // line is NoSound after the video-only header and NoPicture after the sound-only header.
  const QString src = QStringLiteral("/in/clip.avi");
  const QString videoIn = QStringLiteral(
      "Input #0, avi, from '/in/clip.avi':\n  Duration: 00:00:01.00\n"
      "  Stream #0:0: Video: mpeg4, yuv420p, 64x48, 25 fps\n");
  const QString soundIn = QStringLiteral(
      "Input #0, wav, from '/in/clip.avi':\n  Duration: 00:00:01.00\n"
      "  Stream #0:0: Audio: pcm_s16le, 44100 Hz, mono\n");
  // what names the row in failure messages; cause and line are the expected classification and
  // decisive line.
  const struct {
    const char* what;
    QString console;
    FailureCause cause;
    QString line;
  } cases[] = {
      {"a stream map for sound",
       videoIn +
           QStringLiteral("Stream map '0:a:0' matches no streams.\nTo ignore this, add a trailing '?' to the map.\n"),
       FailureCause::NoSound, QStringLiteral("Stream map '0:a:0' matches no streams.")},
      {"a stream map for pictures", soundIn + QStringLiteral("Stream map '0:v:0' matches no streams.\n"),
       FailureCause::NoPicture, QStringLiteral("Stream map '0:v:0' matches no streams.")},
      {"no stream for a sound output",
       videoIn + QStringLiteral("Output #0, ipod, to '/o/clip.m4a':\nOutput file #0 does not contain any stream\n"),
       FailureCause::NoSound, QStringLiteral("Output file #0 does not contain any stream")},
      {"no stream for a picture output",
       soundIn + QStringLiteral("Output #0, gif, to '/o/clip.gif':\nOutput file #0 does not contain any stream\n"),
       FailureCause::NoPicture, QStringLiteral("Output file #0 does not contain any stream")},
      {"a text file",
       QStringLiteral("[avi @ 0x55] Format avi detected only with low score of 1, misdetection possible!\n"
                      "/in/clip.avi: Invalid data found when processing input\n"),
       FailureCause::NotMedia, QStringLiteral("/in/clip.avi: Invalid data found when processing input")},
      {"a cut-off MP4",
       QStringLiteral("[mov,mp4 @ 0x55] moov atom not found\n/in/clip.avi: Invalid data found when processing input\n"),
       FailureCause::DamagedInput, QStringLiteral("/in/clip.avi: Invalid data found when processing input")},
      {"the source unreadable", QStringLiteral("/in/clip.avi: Permission denied\n"), FailureCause::DamagedInput,
       QStringLiteral("/in/clip.avi: Permission denied")},
      {"the output's folder gone", soundIn + QStringLiteral("/o/gone/clip.mp3: No such file or directory\n"),
       FailureCause::NoFolder, QStringLiteral("/o/gone/clip.mp3: No such file or directory")},
      {"no encoder", soundIn + QStringLiteral("Unknown encoder 'libfdk_aac'\n"), FailureCause::MissingEncoder,
       QStringLiteral("Unknown encoder 'libfdk_aac'")},
      // A full disk: the encoders' closing statistics come last, damage reports before.
      {"a full disk",
       videoIn + QStringLiteral("[mpeg4 @ 0x55] Error while decoding stream #0:0: corrupt frame\n"
                                "av_interleaved_write_frame(): No space left on device\n"
                                "Error writing trailer of /o/clip.mp4: No space left on device\n"
                                "[libx264 @ 0x55] kb/s:40.73\n[aac @ 0x55] Qavg: 201.762\nConversion failed!\n"),
       FailureCause::DiskFull, QStringLiteral("av_interleaved_write_frame(): No space left on device")},
      {"nothing known",
       soundIn + QStringLiteral("[libmp3lame @ 0x55] Error setting option q to value x.\n"
                                "Error initializing output stream 0:0 --\nConversion failed!\n"),
       FailureCause::Unknown, QStringLiteral("[libmp3lame @ 0x55] Error setting option q to value x.")},
  };
  for (const auto& c : cases) {
    // The cause can depend on lines other than the decisive one. The same "Invalid data" line is
    // NotMedia after a low-score detection warning and DamagedInput after "moov atom not found".
    // On a full disk the first no-space line wins over the later trailer error, the closing
    // encoder statistics and the earlier corrupt-frame report.
    const Failure f = ffmpegFailure(c.console, {src});
    EXPECT_EQ(f.cause, c.cause) << c.what;
    EXPECT_EQ(f.line, c.line) << c.what;
  }
}

// The rows show judgeConversion's rules. A File needs exit 0, no write error in the console and a
// non-empty regular file at the written path; otherwise the reason is the path, a line break and
// what is wrong. A nonzero exit with a silent console reads "exit code N". Unknown outputs are
// judged by exit code and console alone. A Sequence succeeds only when some frame differs from the
// stamps taken before the run.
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
  // What happens to the frames between taking the earlier stamps and judging: nothing, a new f_002
  // written, or the existing f_001 rewritten.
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
  // round counts from one so a failing expectation names its row.
  int round = 0;
  for (const auto& c : cases) {
    ++round;
    // Every round starts from the same state: f_002 removed and f_001 holding "old". Then the
    // earlier stamps are taken, so an Untouched row sees only a frame left from before.
    QDir(dir.root()).remove(QStringLiteral("f_002.png"));
    kxt::writeFile(frame, "old");
    const QStringList before = sequenceStamps(frames);
    if (c.frames == Frames::Added) kxt::writeFile(dir.path(QStringLiteral("f_002.png")), "new");
    // The rewrite gives the frame different content and length from when the earlier stamps were
    // taken.
    if (c.frames == Frames::Rewritten) kxt::writeFile(frame, "newer frame");
    ConversionOutput output;
    output.kind = c.kind;
    // Any located output gets an index of 3 and Unknown gets -1, matching the shape conversionCall
    // produces; the index itself is not what the rows check.
    output.argument = c.kind == OutputKind::Unknown ? -1 : 3;
    // A Sequence is judged by its pattern, a File by the written path, and an Unknown output has
    // no path.
    output.path = c.kind == OutputKind::Sequence ? frames : c.kind == OutputKind::File ? c.written : QString();
    // c.written and before carry what the verdict checks on disk: the written file for a File and
    // the earlier stamps for a Sequence.
    const ConversionVerdict v = judgeConversion(output, c.code, c.console, {}, c.written, before);
    EXPECT_EQ(v.ok, c.ok) << "case " << round;
    EXPECT_EQ(v.failure.line, c.reason) << "case " << round;
  }
}

// On a full disk the write error is the line below the sentence, whatever FFmpeg printed before
// it, and without FFmpeg's guess at the codec parameters.
TEST(ConversionOutput, AFailedWriteIsTheDecisiveLine) {
  // A video input and an output to a partial name, so each row's own lines come after a realistic
  // header.
  const QString src = QStringLiteral("/in/a.mov");
  const QString head = QStringLiteral(
      "Input #0, mov, from '/in/a.mov':\n  Duration: 00:00:03.00\n"
      "    Stream #0:0: Video: h264, yuv420p, 160x120\n"
      "Output #0, mp4, to '/o/a.korvex-part.mp4':\n");
  // A write failure decides over earlier lines only when its cause can be named. The header
  // failure is reported without FFmpeg's "(incorrect codec parameters ?)" aside. The trailer error
  // wins over an earlier missing-encoder line and keeps its "[mp4 @ 0x2]" prefix. A read-only file
  // system is NoPermission. A write failing with "Invalid argument" leaves the missing encoder as
  // the cause.
  const struct {
    QString console;
    FailureCause cause;
    const char* line;
  } cases[] = {
      {head + QStringLiteral("Could not write header for output file #0 (incorrect codec parameters ?): No space "
                             "left on device\nError initializing output stream 0:0 -- \nConversion failed!\n"),
       FailureCause::DiskFull, "Could not write header for output file #0: No space left on device"},
      {head + QStringLiteral("[aac @ 0x1] Unknown encoder 'libfoo'\n[mp4 @ 0x2] Error writing trailer of "
                             "/o/a.korvex-part.mp4: No space left on device\n"),
       FailureCause::DiskFull, "[mp4 @ 0x2] Error writing trailer of /o/a.korvex-part.mp4: No space left on device"},
      {head + QStringLiteral("av_interleaved_write_frame(): Read-only file system\n"), FailureCause::NoPermission,
       "av_interleaved_write_frame(): Read-only file system"},
      // A write that failed for a cause Korvex cannot name leaves the decision as before.
      {head + QStringLiteral("[aac @ 0x1] Unknown encoder 'libfoo'\nav_interleaved_write_frame(): Invalid "
                             "argument\n"),
       FailureCause::MissingEncoder, "[aac @ 0x1] Unknown encoder 'libfoo'"},
  };
  for (const auto& c : cases) {
    const Failure f = ffmpegFailure(c.console, {src});
    EXPECT_EQ(f.cause, c.cause) << c.line;
    // The whole line is compared, so removing the aside must also remove the space before it.
    EXPECT_EQ(f.line, QString::fromUtf8(c.line));
  }
}
