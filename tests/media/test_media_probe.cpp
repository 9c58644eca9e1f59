/*
 * Tests reading media details with ffprobe. It covers where the tool is found, what
 * parseProbeOutput makes of ffprobe's JSON and error text, how ProbeQueue spreads reads over a
 * limited number of processes and drops removed or cleared ids, the column texts made from
 * details, and how a MediaProbe ends without blocking. probeOne reads single files through the
 * same ProbeQueue the waiting list uses.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>

#include <memory>

#include "media/MediaProbe.h"
#include "media/ProbeQueue.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// Reads one file as the waiting list does and waits for its details.
MediaDetails probeOne(const QString& tool, const QString& path) {
  // A queue with room for one read. The id 7 checks that the id given to add comes back with the
  // details.
  ProbeQueue queue(1);
  queue.setTool(tool);
  std::optional<MediaDetails> details;
  QObject::connect(&queue, &ProbeQueue::read, [&](quint64 id, const MediaDetails& d) {
    EXPECT_EQ(id, 7u);
    details = d;
  });
  queue.add(7, path);
  EXPECT_TRUE(kxt::waitUntil([&] { return details.has_value(); }, 30000)) << path.toStdString();
  // If the wait timed out, a default MediaDetails is returned, so the caller's expectations fail
  // instead of value() throwing.
  return details.value_or(MediaDetails{});
}

}  // namespace

// A folder without ffprobe falls back to the one on the PATH. A starter-named ffprobe-linux.exe is
// found next, and once a plain-named FFProbe is also present it is chosen over the starter name.
TEST(MediaProbe, FoundInTheFfmpegFolderAsFfmpegIsElseOnThePath) {
  const QString system = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
  ASSERT_FALSE(system.isEmpty());
  kxt::ProgramFolder folder(false);
  const QString dir = folder.path(QStringLiteral("ffmpeg/x"));
  // Clearing the folder first means the first lookup really sees it empty.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  // An empty folder: the PATH's.
  EXPECT_EQ(findProbeTool(dir), system);
  // The portable folder's starter name, then the plain name in any letter case.
  ASSERT_TRUE(QFile::link(system, dir + QStringLiteral("/ffprobe-linux.exe")));
  EXPECT_EQ(findProbeTool(dir), dir + QStringLiteral("/ffprobe-linux.exe"));
  ASSERT_TRUE(QFile::link(system, dir + QStringLiteral("/FFProbe")));
  EXPECT_EQ(findProbeTool(dir), dir + QStringLiteral("/FFProbe"));
  // The one found is the one that reads.
  const QString clip = folder.path(QStringLiteral("media/c.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 1));
  EXPECT_TRUE(probeOne(findProbeTool(dir), clip).ok());
}

// The tool comes from a folder with no ffprobe, so this reads with the PATH's copy. Rows cover a
// clip with both tracks, video only, sound only, text, a half-length clip and a missing file.
// Every file that was read has cause Unknown, and fileSize is -1 only for the missing file.
TEST(MediaProbe, ReadsDurationPictureCodecsAndSizeOrSaysWhyNot) {
  kxt::ProgramFolder folder(false);
  const QString tool = findProbeTool(folder.path(QStringLiteral("no-ffmpeg-here")));
  ASSERT_FALSE(tool.isEmpty());
  const QString both = folder.path(QStringLiteral("media/both.mp4"));
  const QString silent = folder.path(QStringLiteral("media/silent video.mkv"));
  const QString wav = folder.path(QStringLiteral("media/tone.wav"));
  const QString text = folder.path(QStringLiteral("media/notes.txt"));
  const QString cut = folder.path(QStringLiteral("media/cut off.mp4"));
  const QString gone = folder.path(QStringLiteral("media/gone.mp4"));
  ASSERT_TRUE(kxt::makeClip(both, 3));
  ASSERT_TRUE(kxt::makeClip(silent, 2, true, false));
  ASSERT_TRUE(kxt::makeClip(wav, 1.5, false, true));
  kxt::writeFile(text, "Not a clip at all.\n");
  // The first half of the full clip, which is enough to look like an MP4 but not to be read.
  kxt::writeFile(cut, kxt::readAll(both).left(int(QFileInfo(both).size() / 2)));

  const struct {
    QString path;
    ProbeResult result;
    double duration;
    int width, height;
    const char* video;
    const char* audio;
    FailureCause cause;
  } cases[] = {
      {both, ProbeResult::Read, 3, 160, 120, "h264", "aac", FailureCause::Unknown},
      {silent, ProbeResult::Read, 2, 160, 120, "h264", "", FailureCause::Unknown},
      {wav, ProbeResult::Read, 1.5, 0, 0, "", "pcm_s16le", FailureCause::Unknown},
      {text, ProbeResult::Unreadable, -1, 0, 0, "", "", FailureCause::NotMedia},
      {cut, ProbeResult::Unreadable, -1, 0, 0, "", "", FailureCause::DamagedInput},
      {gone, ProbeResult::Unreadable, -1, 0, 0, "", "", FailureCause::DamagedInput},
  };
  for (const auto& c : cases) {
    const std::string what = QFileInfo(c.path).fileName().toStdString();
    const MediaDetails d = probeOne(tool, c.path);
    EXPECT_EQ(d.result, c.result) << what;
    // A negative expected duration only requires the reported duration to be negative, meaning it
    // is not known.
    if (c.duration < 0)
      EXPECT_LT(d.duration, 0) << what;
    else
      EXPECT_NEAR(d.duration, c.duration, 0.1) << what;
    EXPECT_EQ(d.width, c.width) << what;
    EXPECT_EQ(d.height, c.height) << what;
    EXPECT_EQ(d.videoCodec, QString::fromUtf8(c.video)) << what;
    EXPECT_EQ(d.audioCodec, QString::fromUtf8(c.audio)) << what;
    EXPECT_EQ(d.fileSize, QFileInfo::exists(c.path) ? QFileInfo(c.path).size() : -1) << what;
    EXPECT_EQ(d.failure.cause, c.cause) << what;
    if (!d.ok()) {
      // The row's reason: the cause's sentence, then ffprobe's line, the file named without its folder.
      const QString reason = failureText(d.failure, CauseTexts{});
      EXPECT_TRUE(reason.startsWith(CauseTexts{}.sentence(c.cause))) << reason.toStdString();
      EXPECT_FALSE(d.failure.line.isEmpty()) << what;
      EXPECT_FALSE(d.failure.line.contains(QFileInfo(c.path).absolutePath())) << d.failure.line.toStdString();
    }
  }
}

// The file name contains "moov atom not found", which in a console line would point to a damaged
// file. Because it is only the name, the cause stays NotMedia, and the line keeps the name without
// its folder. The arguments are ffprobe's output, its error text, exit code 1 and the path.
TEST(MediaProbe, AFileNameNeverPassesForACause) {
  const QString path = QStringLiteral("/m/moov atom not found.txt");
  const MediaDetails d = parseProbeOutput(
      "{\n}\n", (path + QStringLiteral(": Invalid data found when processing input\n")).toUtf8(), 1, path);
  EXPECT_EQ(d.result, ProbeResult::Unreadable);
  EXPECT_EQ(d.failure.cause, FailureCause::NotMedia);
  EXPECT_EQ(d.failure.line, QStringLiteral("moov atom not found.txt: Invalid data found when processing input"));
}

// A video stream marked as an attached picture is ignored, so there is no video codec and the
// width stays 0. The format has no duration, so the audio stream's 4.5 seconds is used, and the
// size comes from the format's "1234" string.
TEST(MediaProbe, ACoverPictureIsNoPictureAndStreamsGiveTheLengthWhenTheFormatDoesNot) {
  const QByteArray json = R"({"streams": [
      {"codec_type": "audio", "codec_name": "mp3", "duration": "4.5"},
      {"codec_type": "video", "codec_name": "mjpeg", "width": 500, "height": 500,
       "disposition": {"attached_pic": 1}}],
    "format": {"format_name": "mp3", "size": "1234"}})";
  const MediaDetails d = parseProbeOutput(json, {}, 0, QStringLiteral("/nowhere/a.mp3"));
  EXPECT_TRUE(d.ok());
  EXPECT_TRUE(d.videoCodec.isEmpty());
  EXPECT_EQ(d.width, 0);
  EXPECT_EQ(d.audioCodec, QStringLiteral("mp3"));
  EXPECT_DOUBLE_EQ(d.duration, 4.5);
  EXPECT_EQ(d.fileSize, 1234);
}

// With no tool path and with a path that does not exist, the result is NotRead. The size still
// comes from the file itself, and the duration stays unknown.
TEST(MediaProbe, WithoutFfprobeOnlyTheSizeIsKnown) {
  kxt::ProgramFolder folder(false);
  const QString file = folder.path(QStringLiteral("a.mp4"));
  kxt::writeFile(file, QByteArray(3000, 'x'));
  for (const QString& tool : {QString(), folder.path(QStringLiteral("missing/ffprobe"))}) {
    const MediaDetails d = probeOne(tool, file);
    EXPECT_EQ(d.result, ProbeResult::NotRead) << tool.toStdString();
    EXPECT_EQ(d.fileSize, 3000);
    EXPECT_LT(d.duration, 0);
  }
}

// A limit of two concurrent reads. A 1 ms timer samples readingNow to record the most reads seen
// at once. Adding only queues work, so right after the fifty adds nothing is reading and all fifty
// are pending. Each id must arrive exactly once, allRead must fire once, and only the odd ids, the
// real clips, must read as media of about a second.
TEST(ProbeQueue, FiftyFilesAddedAtOnceAllArriveWithAtMostAsManyReadAtOnceAsAllowed) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("media/clip 0.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 1));
  ProbeQueue queue(2);
  queue.setTool(findProbeTool(QString()));
  QHash<quint64, MediaDetails> arrived;
  int mostAtOnce = 0;
  QObject::connect(&queue, &ProbeQueue::read, [&](quint64 id, const MediaDetails& d) {
    EXPECT_FALSE(arrived.contains(id)) << id;
    arrived.insert(id, d);
  });
  int allRead = 0;
  QObject::connect(&queue, &ProbeQueue::allRead, [&] { ++allRead; });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { mostAtOnce = std::max(mostAtOnce, queue.readingNow()); });
  watch.start(1);
  for (quint64 id = 1; id <= 50; ++id) {
    // Half the files are one clip under other names, half are no media.
    const QString path = folder.path(QStringLiteral("media/file %1.%2").arg(id).arg(id % 2 ? "mp4" : "txt"));
    if (id % 2)
      QFile::copy(clip, path);
    else
      kxt::writeFile(path, "text");
    queue.add(id, path);
  }
  // Adding starts nothing in place.
  EXPECT_EQ(queue.readingNow(), 0);
  EXPECT_EQ(queue.pending(), 50);
  ASSERT_TRUE(kxt::waitUntil([&] { return arrived.size() == 50; }, 120000)) << arrived.size();
  EXPECT_EQ(queue.pending(), 0);
  EXPECT_EQ(allRead, 1);
  EXPECT_LE(mostAtOnce, 2);
  EXPECT_GE(mostAtOnce, 1);
  for (quint64 id = 1; id <= 50; ++id) {
    EXPECT_EQ(arrived.value(id).ok(), id % 2 == 1) << id;
    if (id % 2) {
      EXPECT_NEAR(arrived.value(id).duration, 1, 0.1) << id;
    }
  }
}

TEST(ProbeQueue, ARemovedOrClearedFileIsNeverReported) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("media/clip.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 1));
  ProbeQueue queue(1);
  queue.setTool(findProbeTool(QString()));
  QList<quint64> arrived;
  QObject::connect(&queue, &ProbeQueue::read, [&](quint64 id, const MediaDetails&) { arrived << id; });
  for (quint64 id = 1; id <= 4; ++id) queue.add(id, clip);
  // 1 is being read once the event loop has run; 3 is still waiting.
  ASSERT_TRUE(kxt::waitUntil([&] { return queue.readingNow() == 1; }, 10000));
  queue.remove(1);
  queue.remove(3);
  ASSERT_TRUE(kxt::waitUntil([&] { return arrived.size() == 2; }, 30000));
  EXPECT_EQ(arrived, (QList<quint64>{2, 4}));
  for (quint64 id = 5; id <= 8; ++id) queue.add(id, clip);
  ASSERT_TRUE(kxt::waitUntil([&] { return queue.readingNow() == 1; }, 10000));
  queue.clear();
  EXPECT_EQ(queue.pending(), 0);
  // A condition that is never true turns waitUntil into a 1.5 s wait that keeps the event loop
  // running, giving any cancelled read the chance to report if it wrongly could.
  kxt::waitUntil([] { return false; }, 1500);
  EXPECT_EQ(arrived, (QList<quint64>{2, 4}));
}

// Durations round to whole seconds, but a positive time under half a second still shows 0:01.
// Hours appear from 3600 seconds up, and -1 gives an empty text. Sizes use 1024-based units with
// one decimal: 38525 bytes is 37.62 KiB, shown as 37.6 KiB. 1048566 bytes is 1023.99 KiB, which
// would round to 1024.0, and it shows as 1.0 MiB instead.
TEST(MediaDetails, ColumnTexts) {
  const struct {
    double seconds;
    const char* text;
  } durations[] = {{-1, ""},       {0, "0:00"},    {0.2, "0:01"},     {59.4, "0:59"},
                   {59.6, "1:00"}, {754, "12:34"}, {3600, "1:00:00"}, {3725, "1:02:05"}};
  for (const auto& d : durations) EXPECT_EQ(durationText(d.seconds), QString::fromUtf8(d.text)) << d.seconds;
  EXPECT_EQ(pictureSizeText(1920, 1080), QString::fromUtf8("1920×1080"));
  EXPECT_EQ(pictureSizeText(0, 0), QString());
  EXPECT_EQ(codecsText(QStringLiteral("h264"), QStringLiteral("aac")), QStringLiteral("h264 / aac"));
  EXPECT_EQ(codecsText(QStringLiteral("h264"), QString()), QStringLiteral("h264"));
  EXPECT_EQ(codecsText(QString(), QStringLiteral("mp3")), QStringLiteral("mp3"));
  const struct {
    qint64 bytes;
    const char* text;
  } sizes[] = {{-1, ""},
               {0, "0 B"},
               {1023, "1023 B"},
               {1024, "1.0 KiB"},
               {38525, "37.6 KiB"},
               {1024 * 1024 - 10, "1.0 MiB"},
               {qint64(12.34 * 1024 * 1024), "12.3 MiB"},
               {qint64(3) * 1024 * 1024 * 1024, "3.0 GiB"}};
  for (const auto& s : sizes) EXPECT_EQ(fileSizeText(s.bytes), QString::fromUtf8(s.text)) << s.bytes;
}

// Ending a reading never waits for ffprobe: the call returns before the system has taken the
// ended process back (it is still there to see), and the reading goes once it has.
TEST(MediaProbe, AReadingIsEndedWithoutWaitingForIt) {
  // Runs a script that sleeps for a minute whatever file it is given, so the read is still running
  // when it is ended.
  kxt::ProgramFolder folder(false);
  // A stand-in that takes long over any file.
  const QString slow = folder.path(QStringLiteral("tools/ffprobe"));
  // exec replaces the shell with sleep, so the process id the probe reports is the sleeping
  // process itself.
  kxt::writeFile(slow, "#!/bin/sh\nexec sleep 60\n");
  QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The QPointer turns null once the probe is deleted, which is how the test sees the deferred
  // deletion.
  QPointer<MediaProbe> probe = new MediaProbe;
  bool reported = false;
  QObject::connect(probe, &MediaProbe::finished, [&] { reported = true; });
  probe->start(slow, slow);
  ASSERT_TRUE(kxt::waitUntil([&] { return probe->processId() > 0; }, 10000));
  // The /proc entry shows whether the system still holds the ended process.
  const QString proc = QStringLiteral("/proc/") + QString::number(probe->processId());
  probe->endAndDelete();
  // Not reaped yet: only the event loop takes it back.
  EXPECT_TRUE(QFileInfo::exists(proc));
  EXPECT_FALSE(probe.isNull());
  EXPECT_TRUE(kxt::waitUntil([&] { return probe.isNull(); }, 10000));
  EXPECT_FALSE(QFileInfo::exists(proc));
  // Ending a read must not emit finished, so the queue never reports a read that was ended.
  EXPECT_FALSE(reported);
}
