/*
 * Exercises writeFileSafely and the writers built on it (the settings file, the launcher profile
 * and ProfileFile keys), then the partial-output naming and the scan of a tool's console for write
 * errors. A replacement goes through a temporary sibling and keeps the old file's mode and any
 * symlink. When the folder may not be written but the file may, the write happens in place. The
 * tests that need another user run a lambda through runAsNobody, which returns a code. Each such
 * test sets the folder's mode back before checking, so the folder can be written again afterwards.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "config/SettingsFile.h"
#include "launcher/LauncherLogic.h"
#include "launcher/ProfileFile.h"
#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "platform/SafeFile.h"
#include "support/SafetySupport.h"
#include "support/TestSupport.h"

using namespace kx;

TEST(SafeFile, CreatesAndReplacesKeepingModeAndLinks) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("a.cfg"));
  // WriteResult carries ok, inPlace and a reason; message() joins the path and the reason with a
  // newline, as the check at the end of this test shows.
  WriteResult r = writeFileSafely(path, "first");
  ASSERT_TRUE(r.ok) << qPrintable(r.reason);
  EXPECT_EQ(kxt::readAll(path), QByteArray("first"));
  // The mode changes between the two writes, and the replacement must carry 0640 over; stat masked
  // with 07777 compares only the permission bits.
  kxt::setMode(path, 0640);
  r = writeFileSafely(path, "second, longer");
  ASSERT_TRUE(r.ok);
  // The folder is writable, so the new content goes through a new file rather than into the old
  // one.
  EXPECT_FALSE(r.inPlace);
  EXPECT_EQ(kxt::readAll(path), QByteArray("second, longer"));
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0640));

  const QString link = folder.path(QStringLiteral("link.cfg"));
  ASSERT_TRUE(QFile::link(path, link));
  // Writing through a symlink changes the target's content, and the link stays a link instead of
  // becoming a regular file.
  ASSERT_TRUE(writeFileSafely(link, "through the link").ok);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(kxt::readAll(path), QByteArray("through the link"));
  // After successful writes, no temporary file for a.cfg is left behind in the folder.
  EXPECT_TRUE(kxt::safeWriteTemps(folder.root(), QStringLiteral("a.cfg")).isEmpty());

  // Missing parent folders are not created; the failure message is the path, a newline and the
  // system's error text.
  r = writeFileSafely(folder.root() + QStringLiteral("missing/dir/x.cfg"), "x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message(), folder.root() + QStringLiteral("missing/dir/x.cfg\nNo such file or directory"));
}

TEST(SafeFile, RemovesOnlyItsOwnStaleTemporaryFiles) {
  kxt::ProgramFolder folder(false);
  const QString dir = folder.root();
  kxt::writeFile(dir + QStringLiteral("KorvexSet.cfg"), "old");
  // Only names made of a dot, the target's name, ".kxsave-" and exactly six letters or digits
  // count as this file's stale temporaries.
  const QStringList ours = {QStringLiteral(".KorvexSet.cfg.kxsave-AbC123"),
                            QStringLiteral(".KorvexSet.cfg.kxsave-zz9900")};
  // The near misses have a suffix of five or seven characters, a dash inside it, no leading dot,
  // another suffix, another file's name, or an editor backup name; all must survive.
  const QStringList others = {
      QStringLiteral(".KorvexSet.cfg.kxsave-AbC12"),
      QStringLiteral(".KorvexSet.cfg.kxsave-AbC1234"),
      QStringLiteral(".KorvexSet.cfg.kxsave-AbC-12"),
      QStringLiteral("KorvexSet.cfg.AbC123"),
      QStringLiteral(".KorvexSet.cfg.swp"),
      QStringLiteral(".Other.cfg.kxsave-AbC123"),
      QStringLiteral("KorvexSet.cfg~"),
  };
  for (const QString& n : ours + others) kxt::writeFile(dir + n, "leftover");
  // A symlink whose name matches the pattern must survive as well, and must still be a link
  // afterwards.
  ASSERT_TRUE(
      QFile::link(dir + QStringLiteral("KorvexSet.cfg~"), dir + QStringLiteral(".KorvexSet.cfg.kxsave-Link00")));
  // The stale temporaries are cleared by an ordinary save of KorvexSet.cfg, not by a separate
  // call.
  ASSERT_TRUE(writeFileSafely(dir + QStringLiteral("KorvexSet.cfg"), "new").ok);
  for (const QString& n : ours) EXPECT_FALSE(QFileInfo::exists(dir + n)) << qPrintable(n);
  for (const QString& n : others) EXPECT_TRUE(QFileInfo::exists(dir + n)) << qPrintable(n);
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral(".KorvexSet.cfg.kxsave-Link00")).isSymLink());
}

TEST(SafeFile, ReadOnlyFolderWithWritableFileIsWrittenInPlace) {
  kxt::ProgramFolder folder(false);
  // The root is opened to 0755 so that the other user can reach the shared folder.
  kxt::setMode(folder.root(), 0755);
  const QString dir = folder.root() + QStringLiteral("shared/");
  const QString file = dir + QStringLiteral("data.cfg");
  const QString locked = dir + QStringLiteral("locked.cfg");
  kxt::writeFile(file, "old content of some length");
  kxt::writeFile(locked, "keep me");
  kxt::setMode(file, 0666);
  kxt::setMode(locked, 0444);
  // With the folder at 0555 no temporary can be created beside the file, while the file itself is
  // 0666, so both writes must go in place.
  kxt::setMode(dir, 0555);
  // Each failed step returns its own code, so the value compared below shows which check failed.
  const int code = kxt::runAsNobody([&] {
    const WriteResult longer = writeFileSafely(file, "a new content that is longer than the old one");
    if (!longer.ok || !longer.inPlace) return 1;
    if (kxt::readAll(file) != "a new content that is longer than the old one") return 2;
    // A shorter in-place write must cut the file to "short" and leave no tail of the longer text.
    if (!writeFileSafely(file, "short").ok || kxt::readAll(file) != "short") return 3;
    // A file the user may not write is refused, never replaced behind its back.
    const WriteResult refused = writeFileSafely(locked, "changed");
    if (refused.ok || refused.message() != locked + QStringLiteral("\nPermission denied")) return 4;
    return 0;
  });
  // Write permission on the folder is restored before the checks, so the folder can be written
  // again afterwards.
  kxt::setMode(dir, 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(kxt::readAll(file), QByteArray("short"));
  EXPECT_EQ(kxt::readAll(locked), QByteArray("keep me"));
}

TEST(SafeFile, SettingsSaveInAReadOnlyProgramFolder) {
  kxt::ProgramFolder folder(false);
  kxt::setMode(folder.root(), 0755);
  kxt::setMode(folder.programDir(), 0755);
  const QString path = settingsFilePath(folder.programDir());
  // The settings file starts with a UTF-8 byte-order mark and uses CRLF line ends; the rewrite
  // must keep both.
  kxt::writeFile(path, "\xEF\xBB\xBFUsb_Key_Protection_Flg=ON\r\nSavePath_Type=1\r\nSavePath_Value=\r\n");
  kxt::setMode(path, 0666);
  // Only the settings file stays writable and its folder does not, so the save has to succeed in
  // place.
  kxt::setMode(folder.configDir(), 0555);
  const int code = kxt::runAsNobody([&] {
    // The first false turns ON into OFF, while 3 and the folder with a space become the type and
    // value lines; the save must report both ok and written.
    const SaveResult r = saveSettingsFile(path, {false, false, 3, QStringLiteral("/media/user folder")});
    return r.ok && r.written ? 0 : 1;
  });
  kxt::setMode(folder.configDir(), 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBFUsb_Key_Protection_Flg=OFF\r\nSavePath_Type=3\r\n"
                                           "SavePath_Value=/media/user folder\r\n"));
}

TEST(SafeFile, UntouchedLinesKeepTheirBytes) {
  kxt::ProgramFolder folder(false);
  // Settings: the byte-order mark and a line that is not valid UTF-8 survive a rewrite.
  const QString settings = folder.path(QStringLiteral("KorvexSet.cfg"));
  // The note line holds bytes that are not valid UTF-8, and the last line ends in a cut-off
  // sequence; only the flag line may change.
  kxt::writeFile(settings,
                 "\xEF\xBB\xBFnote=\xFF\xFE caf\xC3\xA9 \xE9t\xE9\r\nUsb_Key_Protection_Flg=ON\r\n\tx\xC3\r\n");
  ASSERT_TRUE(saveSettingsFile(settings, {false, false, 1, QString()}).ok);
  EXPECT_EQ(kxt::readAll(settings),
            QByteArray("\xEF\xBB\xBFnote=\xFF\xFE caf\xC3\xA9 \xE9t\xE9\r\nUsb_Key_Protection_Flg=OFF\r\n\tx\xC3\r\n"));

  // Profile file: the writer keeps a byte-order mark it read, and the other section's bytes.
  const QString profile = folder.path(QStringLiteral(".cfg/setting.cfg"));
  kxt::writeFile(profile, "\xEF\xBB\xBF[Set]\r\nnote=\xFF\xFE\x80\r\n[run.bin]\r\nFile=old\r\nParameter=old\r\n");
  // The new value is stored as UTF-8 (é becomes C3 A9), while the [Set] section, its raw bytes and
  // the byte-order mark stay untouched.
  ASSERT_TRUE(saveLauncherConfig(profile, QStringLiteral("run.bin"), QStringLiteral("/opt/né"), QStringLiteral("-x")));
  EXPECT_EQ(
      kxt::readAll(profile),
      QByteArray("\xEF\xBB\xBF[Set]\r\nnote=\xFF\xFE\x80\r\n[run.bin]\r\nFile=/opt/n\xC3\xA9\r\nParameter=-x\r\n"));
  // Read back, each of the three invalid bytes counts as one character, so the value has length 3.
  EXPECT_EQ(ProfileFile::read(profile, QStringLiteral("Set"), QStringLiteral("note"), 1024).size(), 3);

  // Without a byte-order mark none is added.
  const QString plain = folder.path(QStringLiteral("plain.cfg"));
  kxt::writeFile(plain, "[a]\nk=1\n");
  ASSERT_TRUE(
      ProfileFile::writeKeys(plain, QStringLiteral("b"),
                             {{QStringLiteral("x"), QStringLiteral("1")}, {QStringLiteral("y"), QStringLiteral("2")}}));
  // The LF lines come back with CRLF ends, and the new section [b] is added after the existing
  // one.
  EXPECT_EQ(kxt::readAll(plain), QByteArray("[a]\r\nk=1\r\n[b]\r\nx=1\r\ny=2\r\n"));
}

TEST(PartialOutput, NamesRedirectionAndWriteErrors) {
  const struct {
    const char* target;
    const char* partial;
  } names[] = {
      {"/out/clip.mp4", "/out/clip.korvex-part.mp4"},
      {"/out/my clip_h264.mp4", "/out/my clip_h264.korvex-part.mp4"},
      {"/out.d/a.b.webm", "/out.d/a.b.korvex-part.webm"},
      {"/out.d/noext", "/out.d/noext.korvex-part"},
      {"/out/.hidden", "/out/.hidden.korvex-part"},
  };
  // ".korvex-part" goes before the last extension of the file name: the dot in "out.d" is ignored,
  // and a name with no extension, or one that starts with a dot, gets it at the end.
  for (const auto& n : names)
    EXPECT_EQ(partialOutputPath(QString::fromUtf8(n.target)), QString::fromUtf8(n.partial)) << n.target;

  // The shipped template shape: the quoted output, derived from %2, comes last.
  const QString tmpl = QStringLiteral("-i \"%1\" -c:a aac \"%2_x.mp4\"");
  const QString base = QStringLiteral("/out/clip");
  ConversionCall call = conversionCall(tmpl, QStringLiteral("/in/clip.mov"), base);
  ASSERT_EQ(call.output.kind, OutputKind::File);
  QStringList args = call.arguments;
  // A caller redirects the run by swapping the output argument for its partial path: "/out/clip"
  // with "_x.mp4" becomes "/out/clip_x.korvex-part.mp4".
  args[call.output.argument] = partialOutputPath(call.output.path);
  EXPECT_EQ(args, QStringList({"-i", "/in/clip.mov", "-c:a", "aac", "/out/clip_x.korvex-part.mp4"}));
  // Something after the output: no argument is known to be the output, none is redirected.
  call = conversionCall(QStringLiteral("-i \"%1\" \"%2.mp4\" -y"), QStringLiteral("/in/clip.mov"), base);
  EXPECT_EQ(call.output.kind, OutputKind::Unknown);
  EXPECT_EQ(call.output.argument, -1);
  EXPECT_EQ(call.arguments, QStringList({"-i", "/in/clip.mov", "/out/clip.mp4", "-y"}));

  const struct {
    const char* console;
    bool error;
  } consoles[] = {
      {"size=  512kB time=00:00:10.00\n[libmp3lame @ 0x1] Error writing output: No space left on device\n", true},
      {"av_interleaved_write_frame(): No space left on device\n", true},
      {"Error writing trailer of /out/a.korvex-part.mp4: Disk quota exceeded\n", true},
      {"[aost#0:0] Error muxing a packet\n", true},
      {"video:0kB audio:160kB muxing overhead: 0.1%\n", false},
      {"Input #0, wav, from '/in/No space left on device.wav':\n", false},
  };
  // The input's name holds the words "No space left on device", yet the line that only quotes that
  // name must not count as a write error.
  for (const auto& c : consoles)
    EXPECT_EQ(consoleReportsWriteError(QString::fromUtf8(c.console), {QStringLiteral("/in/No space left on device.wav"),
                                                                      QStringLiteral("/out/a.korvex-part.mp4")}),
              c.error)
        << c.console;
}

TEST(SafeFile, UnreadableProfileIsNeverReplacedByOneWithoutItsLines) {
  kxt::ProgramFolder folder(false);
  kxt::setMode(folder.root(), 0777);
  const QString path = folder.root() + QStringLiteral("setting.cfg");
  const QByteArray old = "[Other]\r\nkeep=1\r\n[run.bin]\r\nFile=/opt/old\r\n";
  kxt::writeFile(path, old);
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  kxt::setMode(path, 0200);  // writable, not readable
  const int code = kxt::runAsNobody([&] {
    QString error;
    const bool saved = saveLauncherConfig(path, QStringLiteral("run.bin"), QStringLiteral("/new"), QString(), &error);
    // Unable to read the file, the save must fail with an error that begins with the path and a
    // newline; the byte check below shows the [Other] section is still there.
    return !saved && error.startsWith(path + QLatin1Char('\n')) ? 0 : 1;
  });
  kxt::setMode(path, 0644);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(kxt::readAll(path), old);
}
