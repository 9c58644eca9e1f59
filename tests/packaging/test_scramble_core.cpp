/*
 * Tests the packaging helpers, mostly as tables of inputs and expected results run in a loop, with
 * each input added to the failure message. The areas covered are: JiaMi's hex encoding and the
 * saved name and length built on it; the switches and argument list for the scramble tool; its
 * exit codes and log lines; the drive a user folder lies on; log file names; saving logs; and
 * finding and starting the tool on a medium. The saving tests write into a kxt::ProgramFolder. The
 * unwritable-folder test forks, so the save can run as an unprivileged user even when the tests
 * run as root.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "packaging/LogFile.h"
#include "packaging/MediumTool.h"
#include "packaging/OutputName.h"
#include "packaging/ScrambleCommand.h"
#include "support/TestSupport.h"

using namespace kx;

TEST(OutputName, JiaMiValues) {
  // "a" is 0x61: v = (0x10 + 0x61) mod 255 = 0x71, xor 'k' (0x6B) = 0x1A.
  EXPECT_EQ(JiaMi(QStringLiteral("a"), QStringLiteral("k"), 0x10), QStringLiteral("101A"));
  // The key cycles over its UTF-16 units; without a key there is no exclusive-or.
  EXPECT_EQ(JiaMi(QStringLiteral("aa"), QString(), 0), QStringLiteral("00"
                                                                      "61"
                                                                      "C2"));
  // The expected digits trace as follows. 0x61 xor 0x01 = 0x60. Then 0x60 + 0x61 = 0xC1, xor 0x02
  // = 0xC3. Then 0xC3 + 0x61 = 0x124, less 255 is 0x25, xor 0x01 = 0x24. So each sum starts from
  // the previous output value, taken after its exclusive-or.
  EXPECT_EQ(JiaMi(QStringLiteral("aaa"), QStringLiteral("\x01\x02"), 0), QStringLiteral("00"
                                                                                        "60"
                                                                                        "C3"
                                                                                        "24"));
  // Sums wrap at 255, not 256.
  EXPECT_EQ(JiaMi(QString(QChar(0x7F)), QString(), 254), QStringLiteral("FE7E"));
  // A key character above U+00FF makes values of three or four digits.
  EXPECT_EQ(JiaMi(QStringLiteral("a"), QString(QChar(0x3042)), 0), QStringLiteral("003023"));
  // UTF-8 bytes: one Japanese character is three bytes.
  EXPECT_EQ(JiaMi(QStringLiteral("\u3042"), QStringLiteral("k"), 5).size(), 2 + 2 * 3);
  // Without a seed argument, each of 50 calls must still give 2 + 2 × 17 = 36 digits for the
  // 17-byte marked name. Its leading two digits must stay below 255, the range the wrap at 255
  // allows.
  for (int i = 0; i < 50; ++i) {
    const QString r = JiaMi(QStringLiteral("clip.scramble.mp4"), QStringLiteral("key"));
    EXPECT_EQ(r.size(), 36);
    EXPECT_LT(r.left(2).toInt(nullptr, 16), 255);
  }
}

TEST(OutputName, PredictedLengthAndTheLimit) {
  // markedName drops the folder and puts .scramble before the last extension, or at the end when
  // the name has none.
  EXPECT_EQ(markedName(QStringLiteral("/v/clip.mp4")), QStringLiteral("clip.scramble.mp4"));
  EXPECT_EQ(markedName(QStringLiteral("README")), QStringLiteral("README.scramble"));
  // The folder, one separator and ".-" with the scramble: 10 + 1 + 2 + 2 + 2 * 17 = 49, with or
  // without a key. The separator counts also behind a folder that ends in "/".
  const struct {
    const char* folder;
    const char* key;
    int length;
  } cases[] = {
      {"/m/Content", "K", 49},  {"/m/Content", "", 49}, {"/m/Content/", "", 50},
      {"/m/Content/", "K", 50}, {"/", "", 1 + 1 + 38},  {"", "", 0 + 1 + 38},
  };
  // The root folder "/" and the empty folder still get the separator: 1 + 1 + 38 and 0 + 1 + 38.
  // Here 38 = 2 + 2 + 2 × 17 for clip.scramble.mp4.
  for (const auto& c : cases)
    EXPECT_EQ(getSaveFileNameLength(QStringLiteral("clip.mp4"), QString::fromUtf8(c.folder), QString::fromUtf8(c.key)),
              c.length)
        << c.folder;
  // 199 and 200 with an ASCII name: folder 10 + 1 + 4 + 2 * bytes(marked) = 199 for 92 bytes.
  const QString folder = QStringLiteral("/m/Content");
  // asciiName(92) gives 79 letters plus .mp4, 83 bytes. Marking adds .scramble, 9 bytes, so the
  // marked name is exactly 92 bytes.
  auto asciiName = [](int markedBytes) { return QString(markedBytes - 13, u'x') + QStringLiteral(".mp4"); };
  EXPECT_EQ(getSaveFileNameLength(asciiName(92), folder, QStringLiteral("K")), 199);
  // Only the file name part of the first argument counts, not its folder. The longer folder
  // argument, 11 characters, gives 11 + 1 + 4 + 2 × 92 = 200.
  EXPECT_EQ(getSaveFileNameLength(folder + u'/' + asciiName(92), QStringLiteral("/m/Content1"), QString()), 200);
  // A Japanese name of 30 characters is 90 bytes: it reaches the limit where 30 ASCII letters do not.
  const QString jp = QString(30, QChar(0x3042)) + QStringLiteral(".mp4");
  // 30 × 3 = 90 bytes plus 13 for .mp4 and .scramble gives 103, so 10 + 1 + 4 + 206 = 221. The
  // same count of ASCII letters gives only 101.
  EXPECT_EQ(getSaveFileNameLength(jp, folder, QString()), 10 + 1 + 4 + 2 * (90 + 13));
  EXPECT_EQ(getSaveFileNameLength(QString(30, u'a') + QStringLiteral(".mp4"), folder, QString()), 10 + 1 + 4 + 2 * 43);
}

TEST(ScrambleCommand, SwitchesFollowTheListsAndBoxes) {
  const QStringList names{".mp4", ".PDF"}, bodies{".mp4"}, streams{".mp4", ".mov"};
  const struct {
    const char* file;
    bool autoDetection, tvStream, name, body, stream;
  } cases[] = {
      {"clip.MP4", true, true, true, true, true},      {"clip.mp4", true, false, true, true, false},
      {"doc.pdf", true, true, true, false, false},     {"clip.mp4", false, true, false, false, true},
      {"clip.mov", false, false, false, false, false},
  };
  // name and body need automatic detection on and the extension in their list. stream needs the
  // TV-stream box and the extension in the streams list. Extensions match in any case, so clip.MP4
  // matches .mp4 and doc.pdf matches .PDF.
  for (const auto& c : cases) {
    const ScrambleSwitches s =
        decideSwitches(QString::fromUtf8(c.file), c.autoDetection, c.tvStream, names, bodies, streams);
    EXPECT_EQ(s.name, c.name) << c.file;
    EXPECT_EQ(s.body, c.body) << c.file;
    EXPECT_EQ(s.stream, c.stream) << c.file;
  }
  // The file path stays one list element, spaces and leading dash included, and always comes last.
  // The folder argument appears only in the first call, where the flag is true and a folder is
  // given. Default switches give name, body and stream all as no.
  EXPECT_EQ(
      scrambleArguments(true, QStringLiteral("/m/My Content"), {true, false, true}, QStringLiteral("/v/-a b.mp4")),
      QStringList({"-view=no", "-folder=/m/My Content", "-name=yes", "-body=no", "-stream=yes", "/v/-a b.mp4"}));
  EXPECT_EQ(scrambleArguments(false, QString(), {}, QStringLiteral("/v/c.mp4")),
            QStringList({"-view=no", "-name=no", "-body=no", "-stream=no", "/v/c.mp4"}));
}

TEST(ScrambleCommand, ExitCodesAndLogLines) {
  EXPECT_TRUE(toolPackaged(1));
  // Only exit code 1 counts as packaged; 0 and every other code tried, including -1, do not.
  for (int code : {0, 2, 3, 99, 255, -1}) EXPECT_FALSE(toolPackaged(code)) << code;
  EXPECT_EQ(packagedLogLine(true, QStringLiteral("a.mp4")), QStringLiteral("[Converted] a.mp4"));
  // The copied tag is padded with four spaces to the 12 characters of "[Converted] ", so names
  // line up in the log.
  EXPECT_EQ(packagedLogLine(false, QStringLiteral("a.mp4")), QStringLiteral("[Copyed]    a.mp4"));
  EXPECT_EQ(errorLogLine(QStringLiteral("failed"), QStringLiteral("a.mp4")), QStringLiteral("[Error:failed] a.mp4"));
  EXPECT_TRUE(blankIgnoringLineBreaks(QStringLiteral(" \r\n\t\r\n ")));
  EXPECT_FALSE(blankIgnoringLineBreaks(QStringLiteral("\r\nx")));
}

TEST(ScrambleCommand, UserFolderDrive) {
  const struct {
    const char* path;
    const char* drive;
    bool mount;
  } cases[] = {
      {"/media/u/STICK/Out/x", "/media/u/STICK", true},
      {"/media/u/STICK", "/media/u/STICK", true},
      {"/run/media/u/S/Out", "/run/media/u/S", true},
      {"/mnt/usb/a", "/mnt/usb", true},
      {"/home/u/Out", "/", false},
      {"/media/u", "/", false},
      {"/mnt", "/", false},
  };
  // The drive is the third level under /media (/media/<user>/<name>), the fourth under /run/media
  // and the second under /mnt, and it must then be a mount point. Any other path, or one too short
  // to reach that level, gives / with no mount point required.
  for (const auto& c : cases) {
    const UserFolderDrive d = userFolderDrive(QString::fromUtf8(c.path));
    EXPECT_EQ(d.folder, QString::fromUtf8(c.drive)) << c.path;
    EXPECT_EQ(d.mustBeMountPoint, c.mount) << c.path;
  }
}

TEST(ScrambleCommand, LogNameAndTxtExtension) {
  EXPECT_EQ(proposedLogName(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 2))), QStringLiteral("Log_2024-05-01_134502"));
  EXPECT_EQ(proposedLogName(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0))), QStringLiteral("Log_2024-12-31_000000"));
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"/d/notes", "/d/notes.txt"},
               {"/d/notes.log", "/d/notes.txt"},
               {"/d/NOTES.TXT", "/d/NOTES.txt"},
               {"/d/a.txt", "/d/a.txt"},
               {"/d.x/Log_2024", "/d.x/Log_2024.txt"}};
  // The last suffix of the file name, in any case, is replaced by lower-case .txt, or .txt is
  // added when there is none. A dot in a folder name, as in /d.x, is not a suffix.
  for (const auto& c : cases) EXPECT_EQ(forceTxtExtension(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

TEST(LogFile, BomAndTextAsTheyStand) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("out/Log.txt"));
  // Even empty text is saved, as the three UTF-8 byte order mark bytes alone. Text follows the
  // mark as UTF-8, with its CRLF line ends unchanged.
  ASSERT_TRUE(saveLogFile(path, QString()).ok);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF"));
  ASSERT_TRUE(saveLogFile(path, QStringLiteral("[Converted] \u3042.mp4\r\n[Error:x] b.mp4")).ok);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF[Converted] \xE3\x81\x82.mp4\r\n[Error:x] b.mp4"));
  const LogSaveResult missing =
      saveLogFile(folder.root() + QStringLiteral("no/such/folder/Log.txt"), QStringLiteral("x"));
  // A folder that does not exist is not created: the save fails, and its error begins with the
  // full path.
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.startsWith(folder.root() + QStringLiteral("no/such/folder/Log.txt")));
}

TEST(LogFile, UnwritableFolderGivesTheReasonAndLeavesNoFile) {
  kxt::ProgramFolder folder(false);
  const QString dir = folder.root() + QStringLiteral("locked");
  QDir().mkpath(dir);
  // locked is made 0555, so no one but root may write in it. The program folder is made 0755 so an
  // unprivileged child can still pass through to it.
  const QString path = dir + QStringLiteral("/Log.txt");
  ::chmod(QFile::encodeName(folder.root()).constData(), 0755);
  ::chmod(QFile::encodeName(dir).constData(), 0555);
  // Root may write anywhere: the save runs in a child as an unprivileged user.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // setgid must come before setuid, because once the user id is no longer root the group cannot
    // be changed. Exit code 3 marks a failed drop, apart from the 1 of a wrong result.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    // The child reports only by exit code. It exits 0 when the save failed and the error is the
    // path followed by more than two further characters, a reason; otherwise it exits 1. _exit
    // leaves the forked copy of the test state unflushed and unfinished.
    const LogSaveResult r = saveLogFile(path, QStringLiteral("line"));
    ::_exit(!r.ok && r.error.startsWith(path) && r.error.size() > path.size() + 2 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The locked folder must hold no entry at all, not even a hidden or empty file from the failed
  // save.
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  ::chmod(QFile::encodeName(dir).constData(), 0755);
}

TEST(MediumTool, FoundByNameAndStartedByItsKind) {
  kxt::ProgramFolder folder(false);
  const QString root = folder.driveRoot();
  EXPECT_EQ(findMediumTool(root, QStringLiteral("Scramble.exe")), QString());
  kxt::writeFile(root + QStringLiteral("tools/scramble"), "#!/bin/sh\n");
  // The search finds tools/scramble, the asked name without .exe and in another case.
  EXPECT_EQ(findMediumTool(root, QStringLiteral("Scramble.exe")), root + QStringLiteral("tools/scramble"));
  kxt::writeFile(root + QStringLiteral("bin/SCRAMBLE.EXE"), "MZ\x90");
  // Once bin/SCRAMBLE.EXE, the asked name in upper case, also exists, it is preferred to
  // tools/scramble.
  EXPECT_EQ(findMediumTool(root, QStringLiteral("Scramble.exe")), root + QStringLiteral("bin/SCRAMBLE.EXE"));
  EXPECT_EQ(findMediumTool(QString(), QStringLiteral("Scramble.exe")), QString());

  // A file whose content starts with #! is started as the program itself with no arguments. The
  // file written as bin/SCRAMBLE.EXE is startable only when a second program path is given; that
  // program then runs with the file as its only argument.
  const ToolInvocation script = toolInvocation(root + QStringLiteral("tools/scramble"), QString());
  EXPECT_TRUE(script.startable);
  EXPECT_EQ(script.program, root + QStringLiteral("tools/scramble"));
  EXPECT_TRUE(script.arguments.isEmpty());
  EXPECT_FALSE(toolInvocation(root + QStringLiteral("bin/SCRAMBLE.EXE"), QString()).startable);
  const ToolInvocation wine =
      toolInvocation(root + QStringLiteral("bin/SCRAMBLE.EXE"), QStringLiteral("/usr/bin/wine"));
  EXPECT_TRUE(wine.startable);
  EXPECT_EQ(wine.program, QStringLiteral("/usr/bin/wine"));
  EXPECT_EQ(wine.arguments, QStringList({root + QStringLiteral("bin/SCRAMBLE.EXE")}));
  kxt::writeFile(root + QStringLiteral("text"), "hello");
  // A plain text file is refused even when the second program path is given.
  EXPECT_FALSE(toolInvocation(root + QStringLiteral("text"), QStringLiteral("/usr/bin/wine")).startable);
}
