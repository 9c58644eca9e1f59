// The watched folder's core: which files it offers, when, and what it remembers of them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/ProcessTable.h"
#include "run/ConvertedFiles.h"
#include "run/FolderWatch.h"
#include "support/TestSupport.h"

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

struct Offer {
  QString path;
  kx::FileStamp stamp;
};

kx::FolderWatch::Options wavWatch(const QString& folder) {
  kx::FolderWatch::Options o;
  o.folder = folder;
  o.accepts = [](const QString& path) { return path.endsWith(QLatin1String(".wav")); };
  o.heldOpen = [](const QString& path) { return kx::fileHeldByOtherProcess(path); };
  // The slow look is not what these tests wait for.
  o.slowLook = std::chrono::milliseconds(60000);
  o.settle = std::chrono::milliseconds(1000);
  return o;
}

}  // namespace

// A file that stopped changing but that another process still holds open is not complete: it is
// offered once that process has let it go, whole, and only once.
TEST(FolderWatch, AFileHeldOpenByItsWriterWaitsUntilItIsLetGo) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/in");
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("/clip.wav");
  kx::FolderWatch::Options o = wavWatch(folder);
  int asked = 0;
  o.heldOpen = [&asked](const QString& path) {
    ++asked;
    return kx::fileHeldByOtherProcess(path);
  };
  kx::FolderWatch watch(o);
  QList<Offer> offers;
  QObject::connect(&watch, &kx::FolderWatch::fileReady, [&](const QString& path, const kx::FileStamp& stamp) {
    offers << Offer{path, stamp};
  });
  ASSERT_EQ(watch.start(), 0);

  // The writer keeps the file open until its standard input closes.
  writeBytes(file, QByteArray(4096, 'a'));
  QProcess holder;
  holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$0\"; cat >/dev/null"), file});
  ASSERT_TRUE(holder.waitForStarted(10000));
  ASSERT_TRUE(kxt::waitUntil([&] { return kx::fileHeldByOtherProcess(file); }, 10000));
  // Complete by size and time twice over, and each time found held.
  ASSERT_TRUE(kxt::waitUntil([&] { return asked >= 2; }, 30000));
  EXPECT_TRUE(offers.isEmpty());

  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  ASSERT_TRUE(kxt::waitUntil([&] { return !offers.isEmpty(); }, 30000));
  EXPECT_EQ(offers[0].path, file);
  EXPECT_EQ(offers[0].stamp.size, 4096);
  // Looked at again, the unchanged file is not offered twice.
  const int looksBefore = asked;
  watch.look();
  watch.look();
  EXPECT_EQ(offers.size(), 1);
  EXPECT_EQ(asked, looksBefore);
}

// A file that grows between looks is offered only once it has stopped, with its final size.
TEST(FolderWatch, AGrowingFileIsOfferedOnlyOnceItStops) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  const QString file = folder + QStringLiteral("/grow.wav");
  kx::FolderWatch watch(wavWatch(folder));
  QList<Offer> offers;
  QObject::connect(&watch, &kx::FolderWatch::fileReady, [&](const QString& path, const kx::FileStamp& stamp) {
    offers << Offer{path, stamp};
  });
  watch.start();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  // Each chunk is written and the watch looks at once: the stamp it saw last time never holds.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(f.write(QByteArray(1000, 'x')), 1000);
    f.flush();
    watch.look();
    EXPECT_TRUE(offers.isEmpty()) << "offered after chunk " << i;
  }
  f.close();
  ASSERT_TRUE(kxt::waitUntil([&] { return !offers.isEmpty(); }, 30000));
  EXPECT_EQ(offers[0].stamp.size, 20000);
}

// Partial names, hidden names, other types, skipped folders and (without subfolders) the files of
// folders inside are never offered; with subfolders the files inside are.
TEST(FolderWatch, OffersOnlyTheFilesItsTypeTakesOutsideKorvexsOwnNames) {
  for (const bool subfolders : {false, true}) {
    SCOPED_TRACE(subfolders ? "with subfolders" : "without subfolders");
    QTemporaryDir dir;
    const QString f = dir.path();
    for (const char* name : {"a.wav", "clip.korvex-part.wav", ".hidden.wav", "notes.txt", "sub/b.wav",
                             "sub/Report.korvex-part/c.wav", "out/made.wav", "sub/deeper/d.wav"})
      writeBytes(f + QLatin1Char('/') + QLatin1String(name), "RIFF");
    kx::FolderWatch::Options o = wavWatch(f);
    o.subfolders = subfolders;
    o.offerExisting = true;
    o.skipFolders = {f + QStringLiteral("/out")};
    kx::FolderWatch watch(o);
    QStringList offered;
    QObject::connect(&watch, &kx::FolderWatch::fileReady, [&](const QString& path) { offered << path; });
    // The files there at the start become ready at the same look.
    EXPECT_EQ(watch.start(), subfolders ? 3 : 1);
    ASSERT_TRUE(kxt::waitUntil([&] { return offered.contains(f + QStringLiteral("/a.wav")); }, 30000));
    offered.sort();
    const QStringList expected = subfolders
                                     ? QStringList{f + QStringLiteral("/a.wav"), f + QStringLiteral("/sub/b.wav"),
                                                   f + QStringLiteral("/sub/deeper/d.wav")}
                                     : QStringList{f + QStringLiteral("/a.wav")};
    EXPECT_EQ(offered, expected);
  }
}

// Without offerExisting the files there at the start are passed over until they change.
TEST(FolderWatch, FilesThereAtTheStartArePassedOverUntilTheyChange) {
  QTemporaryDir dir;
  const QString old = dir.path() + QStringLiteral("/old.wav");
  const QString other = dir.path() + QStringLiteral("/other.wav");
  writeBytes(old, "RIFF");
  writeBytes(other, "RIFF");
  // A file rewritten in place sends no notice of the folder: a slow look finds it.
  kx::FolderWatch::Options o = wavWatch(dir.path());
  o.slowLook = std::chrono::milliseconds(2000);
  kx::FolderWatch watch(o);
  QStringList offered;
  QObject::connect(&watch, &kx::FolderWatch::fileReady, [&](const QString& path) { offered << path; });
  EXPECT_EQ(watch.start(), 2);
  writeBytes(old, "RIFF and more");
  // Only the changed one: the unchanged one would have been ready at the same look.
  ASSERT_TRUE(kxt::waitUntil([&] { return !offered.isEmpty(); }, 30000));
  EXPECT_EQ(offered, QStringList{old});
}

// A folder that goes away is told once and found again when it is back.
TEST(FolderWatch, AFolderThatGoesAwayIsToldAndFoundAgain) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/in");
  QDir().mkpath(folder);
  // Should a notice not come, the slow look finds the change.
  kx::FolderWatch::Options o = wavWatch(folder);
  o.slowLook = std::chrono::milliseconds(2000);
  kx::FolderWatch watch(o);
  int gone = 0, back = 0;
  QStringList offered;
  QObject::connect(&watch, &kx::FolderWatch::folderGone, [&] { ++gone; });
  QObject::connect(&watch, &kx::FolderWatch::folderBack, [&] { ++back; });
  QObject::connect(&watch, &kx::FolderWatch::fileReady, [&](const QString& path) { offered << path; });
  watch.start();
  ASSERT_TRUE(QDir().rename(folder, dir.path() + QStringLiteral("/away")));
  ASSERT_TRUE(kxt::waitUntil([&] { return gone == 1; }, 30000));
  watch.look();
  EXPECT_EQ(gone, 1);
  EXPECT_FALSE(watch.folderPresent());
  writeBytes(dir.path() + QStringLiteral("/away/new.wav"), "RIFF");
  ASSERT_TRUE(QDir().rename(dir.path() + QStringLiteral("/away"), folder));
  ASSERT_TRUE(kxt::waitUntil([&] { return back == 1; }, 30000));
  ASSERT_TRUE(kxt::waitUntil([&] { return !offered.isEmpty(); }, 30000));
  EXPECT_EQ(offered, QStringList{folder + QStringLiteral("/new.wav")});
  EXPECT_EQ(gone, 1);
}

// What was converted is known to the next start by path and stamp; a changed file is not.
TEST(ConvertedFiles, KnownAcrossRestartsByPathAndStamp) {
  QTemporaryDir dir;
  const QString memory = kx::ConvertedFiles::pathIn(dir.path() + QStringLiteral("/state"));
  const QString source = dir.path() + QStringLiteral("/a.wav");
  const QString output = dir.path() + QStringLiteral("/a.mp3");
  writeBytes(source, "RIFF");
  writeBytes(output, "ID3");
  const kx::FileStamp stamp = kx::FolderWatch::stampOf(source);
  {
    kx::ConvertedFiles first(memory);
    EXPECT_TRUE(first.load().isEmpty());
    EXPECT_FALSE(first.taken(source, stamp));
    ASSERT_TRUE(first.remember(source, stamp, output).ok);
  }
  kx::ConvertedFiles again(memory);
  EXPECT_TRUE(again.load().isEmpty());
  EXPECT_TRUE(again.taken(source, stamp));
  EXPECT_TRUE(again.taken(output, kx::FolderWatch::stampOf(output)));
  EXPECT_FALSE(again.taken(source, {stamp.size + 1, stamp.modified}));
  EXPECT_FALSE(again.taken(source, {stamp.size, stamp.modified + 1000}));

  // Two watches that share the file keep each other's files.
  const QString other = dir.path() + QStringLiteral("/b.wav");
  writeBytes(other, "RIFF!");
  kx::ConvertedFiles second(memory);
  second.load();
  ASSERT_TRUE(second.remember(other, kx::FolderWatch::stampOf(other), QString()).ok);
  ASSERT_TRUE(again.remember(source, stamp, output).ok);
  kx::ConvertedFiles third(memory);
  third.load();
  EXPECT_TRUE(third.taken(other, kx::FolderWatch::stampOf(other)));
  EXPECT_TRUE(third.taken(source, stamp));

  // A file that cannot be read is said, and the memory starts empty.
  writeBytes(memory, "not json");
  kx::ConvertedFiles broken(memory);
  EXPECT_FALSE(broken.load().isEmpty());
  EXPECT_FALSE(broken.taken(source, stamp));
}
