/*
 * Tests the run jobs against real tools. MediaJob drives ffmpeg, PdfJob renders pages with
 * pdftocairo and counts them through a PageReader, and PackagingJob hands each file to a shell
 * script that stands in for the packaging tool. RendererBudget shares a fixed number of renderers
 * among the PDFs that ask for them. Each job is started through runJob, which waits until the
 * job's finished signal delivers its JobEnd. The tests then compare the end's ok flag, reason and
 * log line, and list folders to check what files and folders were left behind. Paths are built
 * under a kxt::ProgramFolder root and its drive root.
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
#include "packaging/PackagingJob.h"
#include "pdf/PageReader.h"
#include "pdf/PdfJob.h"
#include "pdf/RendererBudget.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// Starts a job and waits for its end.
JobEnd runJob(RunJob& job, int timeoutMs = 120000) {
  // If the job never finishes within the timeout, this default end is what the caller gets, after
  // the failed expectation below has been recorded.
  JobEnd end;
  bool done = false;
  // The connection is made before start(), so a finished signal sent from inside start() itself is
  // still caught.
  QObject::connect(&job, &RunJob::finished, [&](const JobEnd& e) {
    end = e;
    done = true;
  });
  job.start();
  // The two-minute default leaves room for real ffmpeg and pdftocairo runs.
  EXPECT_TRUE(kxt::waitUntil([&] { return done; }, timeoutMs));
  return end;
}

// Returns plain file names sorted by name, so the result can be compared with a QStringList
// literal. Subfolders are left out, and so are hidden files, because QDir::Hidden is not asked
// for.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

MediaFileSettings mediaSettings(const kxt::ProgramFolder& folder, const QString& parameters) {
  // The tool is named without a path, so it is looked up on the search path. Tests that need
  // output somewhere other than beside the source turn sameAsSource off on their copy, which shows
  // that these settings start with it on.
  return {QStringLiteral("ffmpeg"), parameters, true, QString(), folder.driveRoot(), {}};
}

// The page count as poppler's pdfinfo reads it: a reader of the PDF that is not Korvex's own.
class PdfInfoReader : public PageReader {
 public:
  // Runs pdfinfo and takes the number after "Pages:" from its standard output. A nonzero exit code
  // or no match gives a count of zero, with the same reason text that APdfThatCannotBeDoneSaysWhy
  // expects.
  Count count(const QString& pdfPath) override {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdfPath});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // For example, an output line "Pages:          3" captures "3" and returns a count of 3.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (p.exitCode() != 0 || !m.hasMatch()) return {0, QStringLiteral("Not a PDF file, or damaged")};
    return {m.captured(1).toInt(), {}};
  }
  // Pages are PNG or JPEG here, which the run judges by their bytes.
  bool decodes(const QString&) const override { return false; }
};

}  // namespace

TEST(MediaJob, ConvertsOneFileUnderItsPartialNameThenItsOwn) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("videos/my clip.mp4"));
  ASSERT_TRUE(kxt::makeClip(clip, 2));
  // This is index 1 of 3, which the file label shows as "[ 2 / 3 ]", so labels count from one. %1
  // becomes the source. %2 becomes the output path before its extension, and during the run it
  // carries the partial tag, as partialSeen shows.
  MediaJob job(clip, mediaSettings(folder, QStringLiteral(R"(-i "%1" -vn "%2.mp3")")), 1, 3);
  QStringList labels;
  QString partialSeen;
  double lastFraction = 0;
  QObject::connect(&job, &MediaJob::fileLabel, [&](const QString& t) { labels << t; });
  QObject::connect(&job, &MediaJob::sizeLabel, [&](const QString& t) { labels << t; });
  // The folder is listed at every progress report. The partial file is therefore seen only if it
  // exists at one of those moments, and the last such name is kept.
  QObject::connect(&job, &RunJob::progress, [&](double f) {
    lastFraction = f;
    for (const QString& name : filesIn(folder.root() + QStringLiteral("videos")))
      if (name.contains(QLatin1String("korvex-part"))) partialSeen = name;
  });
  EXPECT_EQ(job.startLine, QStringLiteral("Changing...    my clip.mp4"));
  const JobEnd end = runJob(job);
  EXPECT_TRUE(end.ok) << end.reason.toStdString();
  EXPECT_EQ(end.logLine, QStringLiteral("OK    my clip.mp4 → my clip.mp3"));
  EXPECT_EQ(labels, QStringList({"[ 2 / 3 ] : my clip.mp4", "Size : 0 MB"}));
  EXPECT_EQ(partialSeen, QStringLiteral("my clip.korvex-part.mp3"));
  // More than half is enough, because the last progress report need not reach 1.0 before finished.
  EXPECT_GT(lastFraction, 0.5);
  // Only the source and the final output remain, so the partial name has been renamed away.
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("videos")), QStringList({"my clip.mp3", "my clip.mp4"}));
}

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
  // The tool path points into a folder that does not exist. The reason is expected to name this
  // path.
  MediaFileSettings noTool = mediaSettings(folder, template_);
  noTool.exePath = folder.path(QStringLiteral("no/ffmpeg"));
  const Case cases[] = {
      {"not media", notVideo, mediaSettings(folder, template_), QStringLiteral("not a video.mp4")},
      {"source gone", folder.path(QStringLiteral("in/gone.mp4")), mediaSettings(folder, template_),
       QStringLiteral("gone.mp4")},
      {"no FFmpeg", notVideo, noTool, noTool.exePath},
  };
  // Each case gets a fresh job. Afterwards the in folder must hold only the original text file, so
  // no partial output is left, and the reason must name the file or tool at fault.
  for (const Case& c : cases) {
    MediaJob job(c.source, c.settings, 0, 1);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok) << c.what;
    EXPECT_TRUE(end.reason.contains(c.reasonHas)) << c.what << ": " << end.reason.toStdString();
    // Failed log lines start with "NG" and four spaces, just as successful ones start with "OK" in
    // the test above.
    EXPECT_TRUE(end.logLine.startsWith(QLatin1String("NG    "))) << c.what;
    EXPECT_EQ(filesIn(folder.root() + QStringLiteral("in")), QStringList({"not a video.mp4"})) << c.what;
  }
}

// Real FFmpeg on files that fail for the common causes: the sentence first, FFmpeg's own line
// below it.
TEST(MediaJob, TheCommonCausesAreSaidInTheUsersWords) {
  kxt::ProgramFolder folder(false);
  const QString silent = folder.path(QStringLiteral("in/silent.avi"));
  const QString tone = folder.path(QStringLiteral("in/tone.wav"));
  const QString text = folder.path(QStringLiteral("in/text.mp4"));
  const QString cut = folder.path(QStringLiteral("in/cut.mp4"));
  ASSERT_TRUE(kxt::makeClip(silent, 1, true, false));
  ASSERT_TRUE(kxt::makeClip(tone, 1, false));
  ASSERT_TRUE(kxt::makeClip(cut, 1));
  kxt::writeFile(text, "only some words");
  // The clip is truncated to 2000 bytes, so it begins like a clip but is cut short. This is the
  // damaged-file case.
  QFile(cut).resize(2000);
  // The template starts empty. Each case sets its own before its job is built, and the sentence
  // set below applies to every case, although only the no-picture case uses it.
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
    // Exactly one newline means exactly one line from ffmpeg follows the cause's sentence.
    EXPECT_EQ(end.reason.count(QLatin1Char('\n')), 1) << end.reason.toStdString();
  }
  // No case, not even one that got as far as opening an output, leaves anything in the source
  // folder.
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("in")),
            QStringList({"cut.mp4", "silent.avi", "text.mp4", "tone.wav"}));
}

// A folder made for a file that failed goes again while it is empty; one that was there stays.
TEST(MediaJob, AFailedFileTakesBackTheFoldersItMade) {
  kxt::ProgramFolder folder(false);
  const QString text = folder.path(QStringLiteral("in/text.mp4"));
  kxt::writeFile(text, "only some words");
  QDir().mkpath(folder.path(QStringLiteral("there")));
  MediaFileSettings s = mediaSettings(folder, QStringLiteral(R"(-i "%1" "%2.mp3")"));
  s.sameAsSource = false;
  // First comes a chosen folder none of whose parts exist, so the job makes made, deep and er and
  // must take all three back. Second, only deep is made under the existing there folder, so only
  // deep goes and there stays.
  for (const char* chosen : {"made/deep/er", "there/deep"}) {
    s.userFolder = folder.root() + QString::fromUtf8(chosen);
    MediaJob job(text, s, 0, 1);
    // The text file fails in ffmpeg, as the previous test shows, so each job reaches its cleanup
    // after making its folders.
    EXPECT_FALSE(runJob(job).ok);
  }
  EXPECT_FALSE(QFileInfo::exists(folder.root() + QStringLiteral("made")));
  EXPECT_TRUE(QFileInfo(folder.root() + QStringLiteral("there")).isDir());
  EXPECT_FALSE(QFileInfo::exists(folder.root() + QStringLiteral("there/deep")));
}

TEST(MediaJob, TheOutputFolderIsMadeWhereTheUserChose) {
  kxt::ProgramFolder folder(false);
  const QString clip = folder.path(QStringLiteral("in/tone.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 1, false));
  MediaFileSettings s = mediaSettings(folder, QStringLiteral(R"(-i "%1" "%2.mp3")"));
  s.sameAsSource = false;
  // An empty typed folder falls back to MyContent under the drive root. A typed folder is made
  // together with its missing parents.
  for (const QString& typed : {QString(), folder.root() + QStringLiteral("chosen/deep")}) {
    s.userFolder = typed;
    MediaJob job(clip, s, 0, 1);
    EXPECT_TRUE(runJob(job).ok);
    const QString expected = typed.isEmpty() ? folder.driveRoot() + QStringLiteral("MyContent") : typed;
    EXPECT_EQ(filesIn(expected), QStringList({"tone.mp3"})) << typed.toStdString();
  }
}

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
  // Progress above zero means ffmpeg is writing, so the partial output exists before the abort.
  ASSERT_TRUE(kxt::waitUntil([&] { return writing; }, 30000));
  ASSERT_TRUE(QFileInfo::exists(folder.path(QStringLiteral("in/long.korvex-part.mp3"))));
  // The job is aborted and then destroyed right away. The short wait that follows lets any queued
  // signal arrive, and finished must still not have been sent.
  job->abort();
  job.reset();
  QTest::qWait(100);
  EXPECT_FALSE(ended);
  // The partial mp3 is gone and only the source remains.
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("in")), QStringList({"long.wav"}));
}

TEST(PdfJob, RendersEveryPageIntoAFolderNamedAfterThePdf) {
  kxt::ProgramFolder folder(false);
  const QString pdf = folder.path(QStringLiteral("docs/Report.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 3));
  // The working folder is shared by PDF jobs under the drive root. The test creates it before any
  // job runs.
  const PdfWorkPaths work = pdfWorkPaths(folder.driveRoot());
  QDir().mkpath(work.workFolder);
  PdfInfoReader reader;
  // This flag is shared with the job and read per run. False names the pages 001.png and so on;
  // true puts the PDF's name in front. The second run writes to Report_1 because Report already
  // exists.
  auto withName = std::make_shared<std::atomic<bool>>(false);
  for (const bool named : {false, true}) {
    withName->store(named);
    // Index 0 of 2 shows as "[ 1 / 2 ]". The last argument is false here; the next test passes
    // true so that the working folder counts as in use.
    PdfJob job(pdf, 0, 2, {QStringLiteral("pdftocairo"), PdfImageType::Png, 72, 2, {}}, {{}, withName}, reader, work,
               false);
    QStringList totals;
    QObject::connect(&job, &PdfJob::totalLabel, [&](const QString& t) { totals << t; });
    const JobEnd end = runJob(job);
    EXPECT_TRUE(end.ok) << end.reason.toStdString();
    // The total label shows the file's own label, then a processing text, then an empty string
    // when the file ends.
    EXPECT_EQ(totals, QStringList({"[ 1 / 2 ] : Report.pdf", "Processing...", ""}));
    // Nothing of the file stays in the working folder.
    EXPECT_TRUE(QDir(work.workFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  }
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("docs/Report")), QStringList({"001.png", "002.png", "003.png"}));
  EXPECT_EQ(filesIn(folder.root() + QStringLiteral("docs/Report_1")),
            QStringList({"Report-001.png", "Report-002.png", "Report-003.png"}));
}

TEST(PdfJob, APdfThatCannotBeDoneSaysWhy) {
  kxt::ProgramFolder folder(false);
  const QString damaged = folder.path(QStringLiteral("docs/Damaged.pdf"));
  // The file starts with a PDF header but is cut off, so pdfinfo fails and the reader returns its
  // damaged-file reason.
  kxt::writeFile(damaged, "%PDF-1.4 cut off");
  const PdfWorkPaths work = pdfWorkPaths(folder.driveRoot());
  QDir().mkpath(work.workFolder);
  PdfInfoReader reader;
  const PdfRenderSettings render{QStringLiteral("pdftocairo"), PdfImageType::Png, 72, 1, {}};
  {
    PdfJob job(damaged, 0, 1, render, {}, reader, work, false);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok);
    // A damaged file fails only itself. endsRun stays false, so the rest of a run would go on.
    EXPECT_FALSE(end.endsRun);
    EXPECT_EQ(end.reason, damaged + QStringLiteral("\nNot a PDF file, or damaged"));
  }
  {
    // Another copy of Korvex works in the folder: nothing can be done in this run.
    PdfJob job(damaged, 0, 1, render, {}, reader, work, true);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok);
    // With the working folder in use, endsRun is set, and the reason names the working PDF instead
    // of the source.
    EXPECT_TRUE(end.endsRun);
    EXPECT_EQ(end.reason, QStringLiteral("PDFToImageTmp.pdf is InUsing!"));
  }
  // Neither case made an output folder named after the PDF.
  EXPECT_FALSE(QFileInfo::exists(folder.root() + QStringLiteral("docs/Damaged")));
}

TEST(PackagingJob, EachLineIsHandedToTheToolAndLogged) {
  kxt::ProgramFolder folder(false);
  const QString record = folder.path(QStringLiteral("calls"));
  const QString tool = folder.path(QStringLiteral("stick/Scramble"));
  // The script records the arguments of each call under record. exit-codes holds the answers it
  // gives, and the recorded calls are compared at the end.
  kxt::writeRecordingTool(tool, record);
  kxt::writeFile(record + QStringLiteral("/exit-codes"), "1\n0\n");
  const QString a = folder.path(QStringLiteral("in/a.mp4"));
  const QString b = folder.path(QStringLiteral("in/b.txt"));
  kxt::writeFile(a, "a");
  kxt::writeFile(b, "b");
  PackagingRunSettings s;
  s.tool = toolInvocation(tool);
  s.withFolder = true;
  s.folder = folder.path(QStringLiteral("stick/Content"));
  s.predictionFolder = s.folder;
  s.key = QStringLiteral("KEY");
  // Name and body processing apply to .mp4 only. The recorded calls show "yes" for both with a.mp4
  // and "no" for both with b.txt.
  s.nameExtensions = QStringList({".mp4"});
  s.bodyExtensions = QStringList({".mp4"});
  s.failedText = QStringLiteral("failed");
  s.tooLongText = QStringLiteral("too long");
  s.missingText = QStringLiteral("missing");
  bool autoDetection = true;
  // The choices are callbacks, so a job asks for the current value instead of keeping a copy from
  // construction.
  const PackagingChoice choice{[&] { return autoDetection; }, [] { return false; }};

  PackagingJob first(a, 0, 3, s, choice);
  QString message;
  QObject::connect(&first, &PackagingJob::message, [&](const QString& t) { message = t; });
  const JobEnd packaged = runJob(first);
  EXPECT_TRUE(packaged.ok);
  EXPECT_EQ(packaged.logLine, QStringLiteral("[Converted] a.mp4"));
  // "(1 / 3)" is index 0 of 3, counted from one as in the other jobs' labels.
  EXPECT_EQ(message, QStringLiteral("(1 / 3) a.mp4"));

  PackagingJob second(b, 1, 3, s, choice);
  const JobEnd failed = runJob(second);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.logLine, QStringLiteral("[Error:failed] b.txt"));

  // A missing source is logged with its full path rather than its file name.
  PackagingJob third(folder.path(QStringLiteral("in/none.mp4")), 2, 3, s, choice);
  EXPECT_EQ(runJob(third).logLine, QStringLiteral("[Error:missing] ") + folder.path(QStringLiteral("in/none.mp4")));

  // A 190-character prediction folder makes the predicted output path too long, and the job fails
  // with the too-long text.
  s.predictionFolder = QString(190, QLatin1Char('x'));
  PackagingJob fourth(a, 0, 1, s, choice);
  EXPECT_EQ(runJob(fourth).logLine, QStringLiteral("[Error:too long] a.mp4"));

  // There are only two calls, because the missing-file and too-long cases ended before reaching
  // the tool.
  const QList<QStringList> calls = kxt::recordedCalls(record);
  ASSERT_EQ(calls.size(), 2);
  // mid(1) leaves out the first recorded entry. The rest are the flags in a fixed order, ending
  // with the source path.
  EXPECT_EQ(calls[0].mid(1),
            QStringList({"-view=no", "-folder=" + s.folder, "-name=yes", "-body=yes", "-stream=no", a}));
  EXPECT_EQ(calls[1].mid(1), QStringList({"-view=no", "-folder=" + s.folder, "-name=no", "-body=no", "-stream=no", b}));
}

// A packaging tool that says why it failed is heard; one that says nothing leaves the log line.
TEST(PackagingJob, AToolThatSaysWhyIsHeard) {
  kxt::ProgramFolder folder(false);
  const QString tool = folder.path(QStringLiteral("stick/Scramble"));
  const QString input = folder.path(QStringLiteral("in/a.mp4"));
  kxt::writeFile(input, "a");
  PackagingRunSettings s;
  s.withFolder = true;
  s.folder = folder.root() + QStringLiteral("stick/Content");
  s.predictionFolder = s.folder;
  s.failedText = QStringLiteral("failed");
  const PackagingChoice choice{[] { return true; }, [] { return false; }};
  const struct {
    QByteArray script;
    QString reason;
  } cases[] = {
      {"echo 'reading a.mp4'\necho 'write a.mp4.enc: No space left on device' >&2\necho 'giving up' >&2\nexit 0\n",
       QStringLiteral("The disk is full: %1 free in %2.\nwrite a.mp4.enc: No space left on device")
           .arg(QLocale().formattedDataSize(QStorageInfo(folder.root()).bytesAvailable()), s.folder)},
      {"exit 0\n", QStringLiteral("[Error:failed] a.mp4")},
  };
  // Each case rewrites the script and makes it executable. In the first case the script exits 0
  // but writes a no-space line to stderr, which becomes the disk-full sentence: the free space
  // formatted by QLocale, the output folder, then the tool's own line. In the second case the
  // script says nothing, so the reason is the log line itself.
  for (const auto& c : cases) {
    kxt::writeFile(tool, "#!/bin/sh\n" + c.script);
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    s.tool = toolInvocation(tool);
    PackagingJob job(input, 0, 1, s, choice);
    const JobEnd end = runJob(job);
    // Both cases fail even though the script exits with status 0.
    EXPECT_FALSE(end.ok);
    EXPECT_EQ(end.logLine, QStringLiteral("[Error:failed] a.mp4"));
    EXPECT_EQ(end.reason, c.reason);
  }
}

TEST(RendererBudget, PdfsSideBySideNeverHaveMoreRenderersThanItHolds) {
  // The budget holds two renderers.
  RendererBudget budget(2);
  QStringList granted;
  // ask returns an id that cancel accepts. The callback receives the number granted, which is
  // recorded as "name n".
  auto ask = [&](const char* name, int wanted) {
    return budget.ask(wanted, [&granted, name](int n) { granted << QStringLiteral("%1 %2").arg(name).arg(n); });
  };
  // A long PDF takes both; the next ones wait their turn, in order.
  ask("long", 2);
  ask("short", 1);
  // long takes both renderers. short, stopped and last wait in the order they asked, and none of
  // them is granted anything yet.
  const quint64 stopped = ask("stopped", 2);
  ask("last", 2);
  EXPECT_EQ(granted, QStringList({"long 2"}));
  EXPECT_EQ(budget.inUse(), 2);
  // Cancelling a waiting asker removes it, so its turn is skipped.
  budget.cancel(stopped);
  // Each renderer that ends frees its core for the next asker, which gets what is free.
  budget.giveBack(1);
  EXPECT_EQ(granted, QStringList({"long 2", "short 1"}));
  // last wanted two but gets the one that is free. Traced: 2 in use, minus 1, plus short's 1,
  // minus 1, plus last's 1, which is 2 again.
  budget.giveBack(1);
  EXPECT_EQ(granted, QStringList({"long 2", "short 1", "last 1"}));
  EXPECT_EQ(budget.inUse(), 2);
  // Returning long's second renderer and last's one brings the count in use to zero.
  budget.giveBack(2);
  EXPECT_EQ(budget.inUse(), 0);
  EXPECT_EQ(budget.most(), 2);
  // An asker served at once may ask again from inside its grant.
  budget.ask(5, [&](int n) {
    granted << QStringLiteral("big %1").arg(n);
    budget.ask(1, [&](int m) { granted << QStringLiteral("inner %1").arg(m); });
  });
  EXPECT_EQ(granted.mid(3), QStringList({"big 2"}));
  // The nested ask is served only when a renderer comes back, and most() never goes past the two
  // held.
  budget.giveBack(1);
  EXPECT_EQ(granted.mid(3), QStringList({"big 2", "inner 1"}));
  EXPECT_LE(budget.most(), 2);
}
