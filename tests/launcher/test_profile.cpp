/*
 * Checks ProfileFile against an INI-style settings file. read takes a path, section, key and
 * buffer size. It matches section and key names regardless of case and blanks around them, skips
 * ";" comment lines, and takes the first match. It strips enclosing quotes and cuts the value to
 * one character less than the buffer. write replaces a key in place or adds it, turns every line
 * ending into CRLF, and leaves all other lines as they were. A byte order mark counts only at the
 * very start of the file.
 */
#include <gtest/gtest.h>

#include "launcher/ProfileFile.h"
#include "support/TestSupport.h"

using kx::ProfileFile;

TEST(Profile, ReadsLikeTheWindowsProfileFunctions) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("setting.cfg"));
  // Lines here end with a bare CR.
  kxt::writeFile(path,
                 "; a comment\r"
                 "[Other]\rFile=wrong\r"
                 "[ launcher ]\r"
                 "  file  =  /opt/app  \r"
                 ";File=commented\r"
                 "Parameter=\"quoted value\"\r"
                 "File=second wins not\r"
                 "Long=0123456789\r"
                 "[LAUNCHER]\rParameter=duplicate section\r"
                 "[Set]\redit_permission=offline\r");
  // The buffer leaves room for a terminator: size 5 yields the first four characters of
  // "0123456789", and size 4 turns "offline" into "off". A missing key or section gives an empty
  // string.
  const struct {
    const char* section;
    const char* key;
    int buffer;
    const char* value;
  } cases[] = {
      {"Launcher", "FILE", 1024, "/opt/app"}, {"launcher", "Parameter", 1024, "quoted value"},
      {"launcher", "Long", 5, "0123"},        {"launcher", "missing", 1024, ""},
      {"Nowhere", "File", 1024, ""},          {"Set", "edit_permission", 4, "off"},
      {"other", "file", 1024, "wrong"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProfileFile::read(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.buffer),
              QString::fromUtf8(c.value))
        << c.section << "/" << c.key;
  // A file that does not exist reads as empty.
  EXPECT_EQ(ProfileFile::read(folder.root() + QStringLiteral("none.cfg"), QStringLiteral("a"), QStringLiteral("b"), 10),
            QString());
}

TEST(Profile, WritesInPlaceAndKeepsEveryOtherLine) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("setting.cfg"));
  kxt::writeFile(path, "; keep me\n[Set]\nedit_permission=on\n\n[launcher]\nFILE = old\n; note\n\n[Tail]\nx=1");
  // The existing "FILE = old" line is replaced by the caller's spelling without blanks. A new key
  // lands after the section's last non-blank line, here after "; note", and a new section goes to
  // the end of the file.
  ASSERT_TRUE(ProfileFile::write(path, QStringLiteral("Launcher"), QStringLiteral("File"), QStringLiteral("/new app")));
  ASSERT_TRUE(
      ProfileFile::write(path, QStringLiteral("launcher"), QStringLiteral("Parameter"), QStringLiteral("-a b")));
  ASSERT_TRUE(ProfileFile::write(path, QStringLiteral("Fresh"), QStringLiteral("k"), QStringLiteral("v")));
  EXPECT_EQ(kxt::readAll(path),
            QByteArray("; keep me\r\n[Set]\r\nedit_permission=on\r\n\r\n[launcher]\r\nFile=/new app\r\n; note\r\n"
                       "Parameter=-a b\r\n\r\n[Tail]\r\nx=1\r\n[Fresh]\r\nk=v\r\n"));

  const QString created = folder.root() + QStringLiteral("new.cfg");
  // Writing to a missing file creates it with just the section and key.
  ASSERT_TRUE(ProfileFile::write(created, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
  EXPECT_EQ(kxt::readAll(created), QByteArray("[s]\r\nk=v\r\n"));
  // When the folder is missing, write fails and returns false.
  EXPECT_FALSE(ProfileFile::write(QStringLiteral("/nonexistent/dir/x.cfg"), QStringLiteral("s"), QStringLiteral("k"),
                                  QStringLiteral("v")));
}

TEST(Profile, OnlyTheFilesOwnByteOrderMarkIsSkipped) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("setting.cfg"));
  // A key consisting only of U+FEFF.
  const QString bomKey(QChar(0xFEFF));
  const struct {
    QByteArray file;
    const char* section;
    QString key;
    const char* value;
  } cases[] = {
      {"\xEF\xBB\xBF[launcher]\r\nFile=a\r\n", "launcher", QStringLiteral("File"), "a"},
      {"[launcher]\r\n\xEF\xBB\xBF=b\r\n", "launcher", bomKey, "b"},
      {"\xEF\xBB\xBF[launcher]\r\n\xEF\xBB\xBF=c\r\nFile=d", "launcher", bomKey, "c"},
      {"[launcher]\r\n\xEF\xBB\xBF"
       "File=e\r\n",
       "launcher", QStringLiteral("File"), ""},
      {"[launcher]\r\n\xEF\xBB\xBF"
       "File=e\r\n",
       "launcher", QStringLiteral("\uFEFFFile"), "e"},
      {"[launcher]\n\xE3\x81\n\xEF\xBB\xBF=f", "launcher", bomKey, "f"},
  };
  for (const auto& c : cases) {
    // The same file is rewritten for every case.
    kxt::writeFile(path, c.file);
    EXPECT_EQ(ProfileFile::read(path, QString::fromUtf8(c.section), c.key, 1024), QString::fromUtf8(c.value))
        << c.file.toHex().toStdString();
  }

  // A key made of the mark alone is written in place and reads back.
  kxt::writeFile(path, "\xEF\xBB\xBF[launcher]\r\n\xEF\xBB\xBF=old\r\nFile=x\r\n");
  // The file's leading mark is kept and only the value of the mark-only key changes.
  ASSERT_TRUE(ProfileFile::write(path, QStringLiteral("launcher"), bomKey, QStringLiteral("new")));
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF[launcher]\r\n\xEF\xBB\xBF=new\r\nFile=x\r\n"));
  EXPECT_EQ(ProfileFile::read(path, QStringLiteral("launcher"), bomKey, 1024), QStringLiteral("new"));
  EXPECT_EQ(ProfileFile::read(path, QStringLiteral("launcher"), QStringLiteral("File"), 1024), QStringLiteral("x"));
}
