/*
 * Runs MediaJob with a real ffmpeg through kxt::runJob and checks what the user sees and what is
 * left on disk. That covers the start, label and log lines, progress, the partial output that
 * takes its final name at the end, failure reasons, output folders made and taken back, and abort.
 * Each test builds its settings with mediaSettings and reads the outcome from the JobEnd that
 * runJob returns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>

#include <atomic>
#include <memory>

#include "media/MediaJob.h"
#include "support/JobRun.h"
#include "support/TestSupport.h"

using namespace kx;
using kxt::filesIn;
using kxt::runJob;

namespace {

// Settings that run ffmpeg found by name with the given template, write beside the source, and use
// the test folder's drive root. Later tests change exePath, parameterTemplate, sameAsSource,
// userFolder and why on a copy.
MediaFileSettings mediaSettings(const kxt::ProgramFolder& folder, const QString& parameters) {
  return {QStringLiteral("ffmpeg"), parameters, true, QString(), folder.driveRoot(), {}};
}

}  // namespace

// The job is number 1 of 3, counted from zero, so the label shows "[ 2 / 3 ]". On every progress
// signal the handler scans the source folder to catch the partial name while ffmpeg is writing.
// Afterwards only the source and the final mp3 may remain, and the size label reads "0 MB" for
// this two-second clip.
TEST(MediaJob, ConvertsOneFileUnderItsPartialNameThenItsOwn) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("videos/my clip.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 2));
  MediaJob job(clip, mediaSettings(folder, QStringLiteral(R"(-i "%1" -vn "%2.mp3")")), 1, 3);
  QStringList labels;
  QString partialSeen;
  double lastFraction = 0;
  QObject::connect(&job, &MediaJob::fileLabel, [&](const QString& t) { labels << t; });
  QObject::connect(&job, &MediaJob::sizeLabel, [&](const QString& t) { labels << t; });
  QObject::connect(&job, &RunJob::progress, [&](double f) {
    lastFraction = f;
    for (const QString& name : filesIn(folder.root() + QStringLiteral("videos")))
      if (name.contains(QLatin1String("korvex-part"))) partialSeen = name;
  });
  // startLine is ready before the job runs, with four spaces between the verb and the file name.
  EXPECT_EQ(job.startLine, QStringLiteral("Changing...    my clip.mp4"));
  const JobEnd end = runJob(job);
  EXPECT_TRUE(end.ok) << end.reason.toStdString();
  EXPECT_EQ(end.logLine, QStringLiteral("OK    my clip.mp4 → my clip.mp3"));
  EXPECT_EQ(labels, QStringList({"[ 2 / 3 ] : my clip.mp4", "Size : 0 MB"}));
  EXPECT_EQ(partialSeen, QStringLiteral("my clip.korvex-part.mp3"));
  EXPECT_GT(lastFraction, 0.5);
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("videos")), QStringList({"my clip.mp3", "my clip.mp4"}));
}

// Three ways to fail: a file that is not media, a source that is gone, and an ffmpeg path that
// does not exist. Each reason must name the file or the tool's path, each log line starts with
// "NG" and four spaces, and the input folder must hold only its one original file afterwards.
TEST(MediaJob, AFailedFileSaysWhyAndLeavesNothingBehind) {
  kxt::ProgramFolder folder(false);
  const QString notVideo = folder.path(QStringLiteral("in/not a video.mp4"));
  kxt::writeFile(notVideo, "not a video");
  const QString template_ = QStringLiteral(R"(-i "%1" "%2.mp3")");
  struct Case {
    const char* what;
    QString source;
    MediaFileSettings settings;
    QString reasonHas;
  };
  // A copy of the normal settings pointing at a tool that does not exist; its path is what the
  // reason must contain.
  MediaFileSettings noTool = mediaSettings(folder, template_);
  noTool.exePath = folder.path(QStringLiteral("no/ffmpeg"));
  const Case cases[] = {
      {"not media", notVideo, mediaSettings(folder, template_), QStringLiteral("not a video.mp4")},
      {"source gone", folder.path(QStringLiteral("in/gone.mp4")), mediaSettings(folder, template_),
       QStringLiteral("gone.mp4")},
      {"no FFmpeg", notVideo, noTool, noTool.exePath},
  };
  for (const Case& c : cases) {
    // Job 0 of 1; each case gets a fresh job.
    MediaJob job(c.source, c.settings, 0, 1);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok) << c.what;
    EXPECT_TRUE(end.reason.contains(c.reasonHas)) << c.what << ": " << end.reason.toStdString();
    EXPECT_TRUE(end.logLine.startsWith(QLatin1String("NG    "))) << c.what;
    EXPECT_EQ(filesIn(folder.root() + QStringLiteral("in")), QStringList({"not a video.mp4"})) << c.what;
  }
}

// Real FFmpeg on files that fail for the common causes: the sentence first, FFmpeg's own line
// below it.
TEST(MediaJob, TheCommonCausesAreSaidInTheUsersWords) {
  // silent.avi has video and no sound, tone.wav has sound and no video, text.mp4 is plain text,
  // and cut.mp4 is a clip cut down to 2000 bytes. The NoPicture sentence is replaced in the
  // settings, so that row expects the language file's text instead of the built-in one.
  kxt::ProgramFolder folder(false);
  const QString silent = folder.path(QStringLiteral("in/silent.avi"));
  const QString tone = folder.path(QStringLiteral("in/tone.wav"));
  const QString text = folder.path(QStringLiteral("in/text.mp4"));
  const QString cut = folder.path(QStringLiteral("in/cut.mp4"));
  ASSERT_TRUE(kxt::makeClip(silent, 1, true, false));
  ASSERT_TRUE(kxt::makeClip(tone, 1, false));
  ASSERT_TRUE(kxt::makeClip(cut, 1));
  kxt::writeFile(text, "only some words");
  // Cutting the clip short is what makes ffmpeg report a damaged input.
  QFile(cut).resize(2000);
  // The parameters start empty because each row sets its own template.
  MediaFileSettings s = mediaSettings(folder, {});
  // A sentence of a language file comes before the built-in one.
  s.why.sentences[size_t(FailureCause::NoPicture)] = QStringLiteral("このファイルには映像がありません。");
  const struct {
    QString source;
    QString parameters;
    QString reason;  // what the reason starts with
  } cases[] = {
      {silent, QStringLiteral(R"(-i "%1" -vn -map 0:a:0 -c:a libmp3lame "%2.mp3")"),
       QStringLiteral("The file has no sound track.\nStream map '0:a:0' matches no streams.")},
      {tone, QStringLiteral(R"(-i "%1" -vf "fps=10" -loop 0 "%2.gif")"),
       QStringLiteral("このファイルには映像がありません。\nOutput file #0 does not contain any stream")},
      {text, QStringLiteral(R"(-i "%1" "%2.mp3")"), QStringLiteral("The file is not a video or sound file.\n")},
      {cut, QStringLiteral(R"(-i "%1" "%2.mp3")"), QStringLiteral("The file is damaged or cannot be read.\n")},
      {tone, QStringLiteral(R"(-i "%1" -c:a lib_none_such "%2.m4a")"),
       QStringLiteral("This FFmpeg lacks an encoder that this conversion type needs.\nUnknown encoder "
                      "'lib_none_such'")},
  };
  for (const auto& c : cases) {
    s.parameterTemplate = c.parameters;
    MediaJob job(c.source, s, 0, 1);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok) << c.parameters.toStdString();
    EXPECT_TRUE(end.reason.startsWith(c.reason)) << end.reason.toStdString();
    // Exactly one line break: the cause's sentence, then FFmpeg's one decisive line, never more of
    // the console.
    EXPECT_EQ(end.reason.count(QLatin1Char('\n')), 1) << end.reason.toStdString();
  }
  // No output or partial file is left beside any of the sources.
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("in")),
            QStringList({"cut.mp4", "silent.avi", "text.mp4", "tone.wav"}));
}

// A folder made for a file that failed goes again while it is empty; one that was there stays.
TEST(MediaJob, AFailedFileTakesBackTheFoldersItMade) {
  // "made/deep/er" creates three new levels, and all of them must go when the conversion fails.
  // "there/deep" adds one level under a folder that already existed, so only "deep" goes and
  // "there" stays.
  kxt::ProgramFolder folder(false);
  const QString text = folder.path(QStringLiteral("in/text.mp4"));
  kxt::writeFile(text, "only some words");
  QDir().mkpath(folder.path(QStringLiteral("there")));
  MediaFileSettings s = mediaSettings(folder, QStringLiteral(R"(-i "%1" "%2.mp3")"));
  s.sameAsSource = false;
  for (const char* chosen : {"made/deep/er", "there/deep"}) {
    s.userFolder = folder.root() + QString::fromUtf8(chosen);
    MediaJob job(text, s, 0, 1);
    EXPECT_FALSE(runJob(job).ok);
  }
  EXPECT_FALSE(QFileInfo::exists(folder.root() + QStringLiteral("made")));
  EXPECT_TRUE(QFileInfo(folder.root() + QStringLiteral("there")).isDir());
  EXPECT_FALSE(QFileInfo::exists(folder.root() + QStringLiteral("there/deep")));
}

// An empty userFolder falls back to a MyContent folder at the drive root. A typed folder is
// created with all its missing levels, and the output lands in it.
TEST(MediaJob, TheOutputFolderIsMadeWhereTheUserChose) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("in/tone.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 1, false));
  MediaFileSettings s = mediaSettings(folder, QStringLiteral(R"(-i "%1" "%2.mp3")"));
  s.sameAsSource = false;
  for (const QString& typed : {QString(), folder.root() + QStringLiteral("chosen/deep")}) {
    s.userFolder = typed;
    MediaJob job(clip, s, 0, 1);
    EXPECT_TRUE(runJob(job).ok);
    const QString expected = typed.isEmpty() ? folder.driveRoot() + QStringLiteral("MyContent") : typed;
    EXPECT_EQ(filesIn(expected), QStringList({"tone.mp3"})) << typed.toStdString();
  }
}

// With -re the conversion takes about twenty seconds, so abort arrives while the partial mp3 is
// being written. Destroying the job and letting events run for 100 ms must neither emit finished
// nor leave anything but the source behind.
TEST(MediaJob, AbortEndsFFmpegAndRemovesThePartialOutput) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 20, false));
  // -re reads at the clip's own speed: twenty seconds.
  auto job = std::make_unique<MediaJob>(clip, mediaSettings(folder, QStringLiteral(R"(-re -i "%1" "%2.mp3")")), 0, 1);
  bool ended = false;
  bool writing = false;
  QObject::connect(job.get(), &RunJob::finished, [&] { ended = true; });
  QObject::connect(job.get(), &RunJob::progress, [&](double f) { writing |= f > 0; });
  job->start();
  // Waits for real progress so the abort lands mid-write, with the partial file already on disk.
  ASSERT_TRUE(kxt::waitUntil([&] { return writing; }, 30000));
  ASSERT_TRUE(QFileInfo::exists(folder.path(QStringLiteral("in/long.korvex-part.mp3"))));
  job->abort();
  job.reset();
  QTest::qWait(100);
  EXPECT_FALSE(ended);
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("in")), QStringList({"long.wav"}));
}
