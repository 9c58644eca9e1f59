#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>

#include "run/FailureReason.h"

using namespace kx;

// The lines of the tools and of the system name the causes the user reads a sentence for.
TEST(FailureReason, LinesAndErrorsNameTheirCauses) {
  const struct {
    const char* line;
    FailureCause cause;
  } lines[] = {
      {"av_interleaved_write_frame(): No space left on device", FailureCause::DiskFull},
      {"Error writing trailer of /o/x.mp3: Disk quota exceeded", FailureCause::DiskFull},
      {"/o/x.mp4: Permission denied", FailureCause::NoPermission},
      {"/o/x.mp4: Read-only file system", FailureCause::NoPermission},
      {"/o/gone/x.mp4: No such file or directory", FailureCause::NoFolder},
      {"Unknown encoder 'libfdk_aac'", FailureCause::MissingEncoder},
      {"[mov,mp4 @ 0x55] moov atom not found", FailureCause::DamagedInput},
      {"/in/x.avi: Invalid data found when processing input", FailureCause::NotMedia},
      {"Command Line Error: Incorrect password", FailureCause::ProtectedPdf},
      {"Syntax Error: Couldn't find trailer dictionary", FailureCause::DamagedPdf},
      {"[libmp3lame @ 0x55] Error setting option q to value x.", FailureCause::Unknown},
  };
  for (const auto& c : lines) EXPECT_EQ(causeOfLine(QString::fromUtf8(c.line)), c.cause) << c.line;
  EXPECT_EQ(causeOfError(ENOSPC), FailureCause::DiskFull);
  EXPECT_EQ(causeOfError(EROFS), FailureCause::NoPermission);
  EXPECT_EQ(causeOfError(ENOTDIR), FailureCause::NoFolder);
  EXPECT_EQ(causeOfError(EIO), FailureCause::Unknown);
  EXPECT_TRUE(onOutputSide(FailureCause::DiskFull));
  EXPECT_FALSE(onOutputSide(FailureCause::DamagedInput));
}

// The reason the user reads: the language file's sentence with the folder and the space left
// filled in one pass, then the tool's line; the built-in sentence where the file has none.
TEST(FailureReason, TheSentenceComesFirstFilledInOnePass) {
  CauseTexts texts;
  texts.sentences[size_t(FailureCause::NoFolder)] = QStringLiteral("Le dossier %1 n'existe pas.");
  const QString oddFolder = QStringLiteral("/o/100%2 sure");
  EXPECT_EQ(failureText({FailureCause::NoFolder, QStringLiteral("x: No such file or directory"), oddFolder}, texts),
            QStringLiteral("Le dossier /o/100%2 sure n'existe pas.\nx: No such file or directory"));
  EXPECT_EQ(failureText({FailureCause::NoPermission, {}, QStringLiteral("/ro")}, texts),
            QStringLiteral("Korvex may not write in /ro."));
  EXPECT_EQ(failureText(plainFailure(QStringLiteral("exit code 3")), texts), QStringLiteral("exit code 3"));
  // The room left is the one read when the write failed.
  Failure full{FailureCause::DiskFull, QStringLiteral("No space left on device"), QStringLiteral("/stick")};
  full.freeBytes = 1536;
  EXPECT_EQ(failureText(full, texts), QStringLiteral("The disk is full: ") + QLocale().formattedDataSize(1536) +
                                          QStringLiteral(" free in /stick.\nNo space left on device"));
  EXPECT_TRUE(texts.endedEarly().startsWith(QStringLiteral("The source file ends early")));
}

// Of a tool's lines the one that says most wins: the output's side over the input's, over any
// error, over the last line; trailers that only say a run failed never count.
TEST(FailureReason, TheDecisiveLineIsTheOneThatSaysMost) {
  const auto decide = [](const QStringList& lines) {
    DecisiveLine d;
    for (const QString& l : lines) d.add(l, causeOfLine(l));
    return d.failure();
  };
  const QString damaged = QStringLiteral("[mov,mp4 @ 0x55] moov atom not found");
  const QString full = QStringLiteral("av_interleaved_write_frame(): No space left on device");
  EXPECT_EQ(decide({damaged, full, QStringLiteral("Conversion failed!")}).line, full);
  EXPECT_EQ(decide({damaged, QStringLiteral("Conversion failed!")}).cause, FailureCause::DamagedInput);
  EXPECT_EQ(decide({QStringLiteral("size=1kB"), QStringLiteral("last words")}).line, QStringLiteral("last words"));
  EXPECT_TRUE(isGenericTrailer(QStringLiteral("Conversion failed!")));
  EXPECT_FALSE(isGenericTrailer(full));
  EXPECT_TRUE(DecisiveLine().isEmpty());
}

// Folders made for a file go again only while they are empty, innermost first.
TEST(FailureReason, MadeFoldersGoWhileEmpty) {
  QTemporaryDir tmp;
  const QString root = tmp.path();
  const QStringList made = missingFolders(root + QStringLiteral("/a/b/c"));
  EXPECT_EQ(made, QStringList({root + "/a", root + "/a/b", root + "/a/b/c"}));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a/b/c")));
  EXPECT_TRUE(missingFolders(root + QStringLiteral("/a/b/c")).isEmpty());
  QFile keep(root + QStringLiteral("/a/kept.txt"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  removeEmptyMadeFolders(made);
  EXPECT_TRUE(QDir(root + QStringLiteral("/a")).exists());
  EXPECT_FALSE(QDir(root + QStringLiteral("/a/b")).exists());
}
