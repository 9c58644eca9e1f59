/*
 * Tests how a conversion is turned into a tool call. bareName and outputBase form the output base
 * from the source's name and a folder. The template's %1 and %2 become the source and that base in
 * the argument list, the displayed command line, and the single output file when the arguments
 * name one. It also covers the output-folder choice, finding the tool by name, the size label and
 * the picture load.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "support/TestSupport.h"
#include "util/TextRules.h"

using namespace kx;

TEST(ConversionCommand, BareNameOutputBaseCommandLineAndOutput) {
  const QString exe = QStringLiteral("/opt/k/ConvertConfig/FFMPeg_Linux64/ffmpeg");
  const struct {
    const char* source;
    const char* folder;
    const char* templ;
    const char* base;
    const char* line;
    const char* output;  // the one output file; empty when the arguments do not name it
  } cases[] = {
      {"/video/clip.mov", "/video/", R"(-i "%1" "%2.mp4")", "/video/clip",
       R"("/opt/k/ConvertConfig/FFMPeg_Linux64/ffmpeg" -i "/video/clip.mov" "/video/clip.mp4")", "/video/clip.mp4"},
      {"/v/a.mp4.b.mp4", "/v/", R"(-i "%1" "%2.mp3")", "/v/a.b",
       R"("/opt/k/ConvertConfig/FFMPeg_Linux64/ffmpeg" -i "/v/a.mp4.b.mp4" "/v/a.b.mp3")", "/v/a.b.mp3"},
      {"/v/x.wav", "/out///", R"(-i "%1" "%2.mp3" -y)", "/out/x",
       R"("/opt/k/ConvertConfig/FFMPeg_Linux64/ffmpeg" -i "/v/x.wav" "/out/x.mp3" -y)", ""},
      {"/v/x.wav", "/o/", R"(-i "%1" out.mp3)", "/o/x",
       R"("/opt/k/ConvertConfig/FFMPeg_Linux64/ffmpeg" -i "/v/x.wav" out.mp3)", ""},
  };
  // "/out///" collapses to one slash. The output path is empty when the %2 argument is not last,
  // as with the trailing -y, or when no argument uses %2.
  for (const auto& c : cases) {
    const QString source = QString::fromUtf8(c.source);
    // "a.mp4.b.mp4" yields the bare name "a.b".
    const QString base = outputBase(QString::fromUtf8(c.folder), bareName(extractFileName(source)));
    EXPECT_EQ(base, QString::fromUtf8(c.base)) << c.source;
    const QString line = commandLineText(exe, QString::fromUtf8(c.templ), source, base);
    EXPECT_EQ(line, QString::fromUtf8(c.line));
    EXPECT_EQ(conversionCall(QString::fromUtf8(c.templ), source, base).output.path, QString::fromUtf8(c.output));
  }
}

TEST(ConversionCommand, OutputFolderChoice) {
  // True picks the source's own folder; otherwise the user folder, and when that is blank,
  // MyContent under the last argument.
  EXPECT_EQ(outputFolder(QStringLiteral("/v/a.mp4"), true, QStringLiteral("/u"), QStringLiteral("/m/")),
            QStringLiteral("/v/"));
  EXPECT_EQ(outputFolder(QStringLiteral("/v/a.mp4"), false, QStringLiteral("/u"), QStringLiteral("/m/")),
            QStringLiteral("/u"));
  EXPECT_EQ(outputFolder(QStringLiteral("/v/a.mp4"), false, QStringLiteral("  "), QStringLiteral("/m/")),
            QStringLiteral("/m/MyContent"));
}

TEST(ConversionCommand, FileNamesNeverChangeTheArgumentList) {
  const QString templ = QStringLiteral(R"(-i "%1" -vn "%2.mp3")");
  const QStringList names = {QStringLiteral("/v/say \"hi\".mp4"),  QStringLiteral("/v/two  blanks.mp4"),
                             QStringLiteral("/v/line\nbreak.mp4"), QStringLiteral("/v/%2 and %1.mp4"),
                             QStringLiteral("/v/-y.mp4"),          QStringLiteral("/v/back\\\" slash.mp4")};
  for (const QString& source : names) {
    // mid(3) drops "/v/". Quotes, blanks, newlines, "%1" and "%2", a leading dash and backslashes
    // in a name must each stay inside one argument and never be expanded again.
    const QString base = QStringLiteral("/out/") + bareName(source.mid(3));
    const QStringList args = conversionArguments(templ, source, base);
    ASSERT_EQ(args.size(), 4) << source.toStdString();
    EXPECT_EQ(args[0], QStringLiteral("-i"));
    EXPECT_EQ(args[1], source);
    EXPECT_EQ(args[2], QStringLiteral("-vn"));
    EXPECT_EQ(args[3], base + QStringLiteral(".mp3"));
  }
}

TEST(ConversionCommand, FindsTheToolInTheFolderThenOnThePath) {
  kxt::ProgramFolder folder(false);
  const QString dir = folder.configDir() + QStringLiteral("FFMPeg_Linux64");
  QDir().mkpath(dir);
  // Not in the folder: the lower-case name on the PATH.
  EXPECT_TRUE(findConversionTool(dir, QStringLiteral("FFMPeg.exe")).endsWith(QStringLiteral("/ffmpeg")));
  kxt::writeFile(dir + QStringLiteral("/FFmpeg"), "#!/bin/sh\n");
  QFile::setPermissions(dir + QStringLiteral("/FFmpeg"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // The executable in the folder wins, matched regardless of case.
  EXPECT_EQ(findConversionTool(dir, QStringLiteral("FFMPeg.exe")), dir + QStringLiteral("/FFmpeg"));
  EXPECT_TRUE(findConversionTool(dir, QStringLiteral("no-such-tool.exe")).isEmpty());
  // A name that climbs out of the folder is refused.
  EXPECT_TRUE(findConversionTool(dir, QStringLiteral("../../bin/sh")).isEmpty());
}

// On a FAT32 stick only the portable folder's starter named NAME-linux.exe keeps its execute
// bit: it is taken when NAME cannot be started, and NAME first when both can.
TEST(ConversionCommand, FindsTheToolByItsFat32NameWhenItsOwnCannotStart) {
  kxt::ProgramFolder folder(false);
  const QString dir = folder.configDir() + QStringLiteral("FFMPeg_Linux64");
  QDir().mkpath(dir);
  const QString plain = dir + QStringLiteral("/ffmpeg"), fat32 = dir + QStringLiteral("/ffmpeg-linux.exe");
  for (const QString& file : {plain, fat32}) kxt::writeFile(file, "#!/bin/sh\n");
  // Only the FAT32-style name is executable at first, so it is chosen.
  QFile::setPermissions(fat32, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(findConversionTool(dir, QStringLiteral("FFMPeg.exe")), fat32);
  // Once the plain name is executable too, it takes precedence.
  QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(findConversionTool(dir, QStringLiteral("FFMPeg.exe")), plain);
}

TEST(ConversionCommand, SizeLabelRoundsToWholeMebibytes) {
  EXPECT_EQ(sizeLabel(0), QStringLiteral("Size : 0 MB"));
  // 3 MiB plus 600 KiB is about 3.59 MiB, which rounds up to 4.
  EXPECT_EQ(sizeLabel(3 * 1024 * 1024 + 600 * 1024), QStringLiteral("Size : 4 MB"));
}

// A second of a big picture weighs more than one of a small picture only where the output has a
// picture to make.
TEST(ConversionCommand, PictureLoadOnlyWhereAPictureIsMade) {
  // The load is width times height over one million, from the source size: 1280 by 720 gives
  // 0.9216. The GIF's scale filter does not change it, and -vn, an audio-only output such as
  // ".MP3", or a zero size give 0.
  const struct {
    const char* parameter;
    int width, height;
    double load;
  } cases[] = {
      {"-i \"%1\" -c:v libx264 \"%2_h264.mp4\"", 1280, 720, 0.9216},
      {"-i \"%1\" -vf scale=480:-1 \"%2.gif\"", 640, 360, 0.2304},
      {"-i \"%1\" -vn -c:a aac \"%2.mp4\"", 1280, 720, 0},
      {"-i \"%1\" -c:a libmp3lame \"%2.MP3\"", 1280, 720, 0},
      {"-i \"%1\" -c:v libx264 \"%2.mp4\"", 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(kx::pictureLoad(QString::fromUtf8(c.parameter), c.width, c.height), c.load) << c.parameter;
}
