/*
 * Runs single PackagingJob objects against a shell tool and checks four things: what each job
 * hands the tool, the log line it ends with, the progress text it sends and the reason it gives
 * for a failure. Each job is built from an input path, its position, the run's total, a
 * PackagingRunSettings and a PackagingChoice, then driven to its end by runJob. The first test
 * reads the tool's recorded calls only after all four jobs, so jobs that fail before starting the
 * tool leave no call. The second swaps the tool's script per case to compare what it writes to
 * standard error with the reason.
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

#include "packaging/PackagingJob.h"
#include "support/JobRun.h"
#include "support/TestSupport.h"

using namespace kx;
using kxt::filesIn;
using kxt::runJob;

TEST(PackagingJob, EachLineIsHandedToTheToolAndLogged) {
  kxt::ProgramFolder folder(false);
  const QString record = folder.path(QStringLiteral("calls"));
  const QString tool = folder.path(QStringLiteral("stick/Scramble"));
  kxt::writeRecordingTool(tool, record);
  // The recording tool answers its calls with these exit codes in turn: the first call exits 1,
  // which the job reports as packaged, and the second exits 0, which it logs as failed.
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
  s.nameExtensions = QStringList({".mp4"});
  s.bodyExtensions = QStringList({".mp4"});
  s.failedText = QStringLiteral("failed");
  s.tooLongText = QStringLiteral("too long");
  s.missingText = QStringLiteral("missing");
  bool autoDetection = true;
  const PackagingChoice choice{[&] { return autoDetection; }, [] { return false; }};

  PackagingJob first(a, 0, 3, s, choice);
  QString message;
  QObject::connect(&first, &PackagingJob::message, [&](const QString& t) { message = t; });
  const JobEnd packaged = runJob(first);
  EXPECT_TRUE(packaged.ok);
  EXPECT_EQ(packaged.logLine, QStringLiteral("[Converted] a.mp4"));
  // Position 0 is shown counted from one, against the total of 3.
  EXPECT_EQ(message, QStringLiteral("(1 / 3) a.mp4"));

  PackagingJob second(b, 1, 3, s, choice);
  const JobEnd failed = runJob(second);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.logLine, QStringLiteral("[Error:failed] b.txt"));

  // A missing input is logged with its whole path, not just the file name, and never reaches the
  // tool.
  PackagingJob third(folder.path(QStringLiteral("in/none.mp4")), 2, 3, s, choice);
  EXPECT_EQ(runJob(third).logLine, QStringLiteral("[Error:missing] ") + folder.path(QStringLiteral("in/none.mp4")));

  // Only the prediction folder is lengthened. The job refuses before starting the tool, so no
  // third call is recorded.
  s.predictionFolder = QString(190, QLatin1Char('x'));
  PackagingJob fourth(a, 0, 1, s, choice);
  EXPECT_EQ(runJob(fourth).logLine, QStringLiteral("[Error:too long] a.mp4"));

  const QList<QStringList> calls = kxt::recordedCalls(record);
  ASSERT_EQ(calls.size(), 2);
  // mid(1) drops the program path. a.mp4 matches both extension lists and gets yes for name and
  // body, while b.txt matches neither.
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
  for (const auto& c : cases) {
    kxt::writeFile(tool, "#!/bin/sh\n" + c.script);
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    s.tool = toolInvocation(tool);
    PackagingJob job(input, 0, 1, s, choice);
    const JobEnd end = runJob(job);
    EXPECT_FALSE(end.ok);
    // The log line is the same whether or not the tool explains itself. A silent tool's reason
    // repeats the log line. Of a talking tool's standard error, only the full-disk line is kept,
    // after the free space and folder.
    EXPECT_EQ(end.logLine, QStringLiteral("[Error:failed] a.mp4"));
    EXPECT_EQ(end.reason, c.reason);
  }
}
