/*
 * Exercises the file helpers on scratch folders: recursive deletion, a name search that ignores
 * letter case, a check for a file held open by another process, and file length and name
 * splitting. The trees include links that point outside them or back into them. The results show
 * those links are not followed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "support/TestSupport.h"
#include "util/FileUtils.h"

using namespace kx;

// Runs twice, without and with a trailing slash, each time in a fresh folder.
TEST(FileUtils, DelDirAllRemovesTheTreeWithOrWithoutFinalSlash) {
  for (const char* suffix : {"", "/"}) {
    kxt::ProgramFolder folder(false);
    kxt::writeFile(folder.path(QStringLiteral("t/a/b/c.txt")), "x");
    kxt::writeFile(folder.path(QStringLiteral("t/.hidden")), "x");
    // A link to /etc inside the tree must be removed itself, not its target, which the check of
    // /etc/hostname confirms.
    QFile::link(QStringLiteral("/etc"), folder.path(QStringLiteral("t/link")));
    EXPECT_TRUE(DelDirAll(folder.root() + QStringLiteral("t") + QString::fromUtf8(suffix)));
    EXPECT_FALSE(QFileInfo::exists(folder.root() + QStringLiteral("t")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/hostname")));
  }
  // A folder that does not exist counts as successfully removed.
  EXPECT_TRUE(DelDirAll(QStringLiteral("/nonexistent/folder")));
}

// The tree holds matches that differ only in letter case, one of them inside a hidden folder. It
// also has a folder carrying the searched name and a link that loops back to the root.
TEST(FileUtils, SearchFileIgnoresLetterCaseAndNeverFollowsLinks) {
  kxt::ProgramFolder folder(false);
  const QString drive = folder.root() + QStringLiteral("usb");
  kxt::writeFile(drive + QStringLiteral("/tools/scramble.EXE"), "x");
  kxt::writeFile(drive + QStringLiteral("/.cfg/deep/Scramble.exe"), "x");
  QDir().mkpath(drive + QStringLiteral("/Scramble.exe"));  // a folder of that name
  kxt::writeFile(drive + QStringLiteral("/Scramble.exe/inner/SCRAMBLE.exe"), "x");
  QFile::link(drive, drive + QStringLiteral("/tools/loop"));

  // With true, true the search returns the three files at any depth, the hidden folder included.
  // The folder named Scramble.exe is not returned, and the looping link adds no duplicates.
  QStringList found = SearchFile(QStringLiteral("Scramble.exe"), drive + QStringLiteral("/"), true, true);
  found.sort();
  EXPECT_EQ(found, QStringList({drive + "/.cfg/deep/Scramble.exe", drive + "/Scramble.exe/inner/SCRAMBLE.exe",
                                drive + "/tools/scramble.EXE"}));
  // With false, false only the top level is searched, and there the folder of that name is what
  // gets found.
  EXPECT_EQ(SearchFile(QStringLiteral("scramble.exe"), drive, false, false), QStringList({drive + "/Scramble.exe"}));
  EXPECT_TRUE(SearchFile(QStringLiteral("x"), QStringLiteral("/nonexistent"), true, true).isEmpty());
}

TEST(FileUtils, IsFileInUse) {
  kxt::ProgramFolder folder(false);
  const QString free = folder.path(QStringLiteral("free.mp4"));
  const QString held = folder.path(QStringLiteral("held.mp4"));
  const QString readOnly = folder.path(QStringLiteral("ro.mp4"));
  for (const QString& f : {free, held, readOnly}) kxt::writeFile(f, "data");
  // The owner may only read this file, and IsFileInUse reports such a file as in use.
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
  EXPECT_FALSE(IsFileInUse(free));
  EXPECT_FALSE(IsFileInUse(folder.root() + QStringLiteral("missing.mp4")));
  EXPECT_TRUE(IsFileInUse(readOnly));

  QProcess holder;
  // The shell opens the file on descriptor 3 and then execs sleep, so another process keeps the
  // file open until it is killed.
  holder.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; exec sleep 30"), held});
  ASSERT_TRUE(holder.waitForStarted());
  // Polled because the shell opens the file only some time after it has started.
  EXPECT_TRUE(kxt::waitUntil([&] { return IsFileInUse(held); }, 3000));
  holder.kill();
  holder.waitForFinished();
  EXPECT_FALSE(IsFileInUse(held));

  // Our own open handles do not count: the file is not held by another program.
  QFile own(free);
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_FALSE(IsFileInUse(free));
}

TEST(FileUtils, GetFileLengthAndNames) {
  kxt::ProgramFolder folder(false);
  const QString f = folder.path(QStringLiteral("f.bin"));
  kxt::writeFile(f, QByteArray(1234, 'x'));
  // size and error are out parameters. For a missing file the error text begins with that file's
  // path.
  qint64 size = 0;
  QString error;
  EXPECT_TRUE(GetFileLength(f, &size, &error));
  EXPECT_EQ(size, 1234);
  EXPECT_FALSE(GetFileLength(folder.root() + QStringLiteral("gone.bin"), &size, &error));
  EXPECT_TRUE(error.startsWith(folder.root() + QStringLiteral("gone.bin")));

  EXPECT_EQ(ExtractFileNameNoExt(QStringLiteral("/v/clip.mp4")), QStringLiteral("clip"));
  EXPECT_EQ(ExtractFileNameNoExt(QStringLiteral("a.b.c")), QStringLiteral("a.b"));
  EXPECT_EQ(ExtractFileNameNoExt(QStringLiteral("/x.y/noext")), QStringLiteral("noext"));
  // Only the last dot of the last path part starts the extension. A name that is only a dot and
  // its extension gives an empty result.
  EXPECT_EQ(ExtractFileNameNoExt(QStringLiteral("/v/.hidden")), QString());
}
