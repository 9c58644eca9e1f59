#include <gtest/gtest.h>

#include "launcher/ProfileFile.h"
#include "support/TestSupport.h"

using kx::ProfileFile;

TEST(Profile, ReadsLikeTheWindowsProfileFunctions) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("setting.cfg"));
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
  EXPECT_EQ(ProfileFile::read(folder.root() + QStringLiteral("none.cfg"), QStringLiteral("a"), QStringLiteral("b"), 10),
            QString());
}

TEST(Profile, WritesInPlaceAndKeepsEveryOtherLine) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("setting.cfg"));
  kxt::writeFile(path, "; keep me\n[Set]\nedit_permission=on\n\n[launcher]\nFILE = old\n; note\n\n[Tail]\nx=1");
  ASSERT_TRUE(ProfileFile::write(path, QStringLiteral("Launcher"), QStringLiteral("File"), QStringLiteral("/new app")));
  ASSERT_TRUE(
      ProfileFile::write(path, QStringLiteral("launcher"), QStringLiteral("Parameter"), QStringLiteral("-a b")));
  ASSERT_TRUE(ProfileFile::write(path, QStringLiteral("Fresh"), QStringLiteral("k"), QStringLiteral("v")));
  EXPECT_EQ(kxt::readAll(path),
            QByteArray("; keep me\r\n[Set]\r\nedit_permission=on\r\n\r\n[launcher]\r\nFile=/new app\r\n; note\r\n"
                       "Parameter=-a b\r\n\r\n[Tail]\r\nx=1\r\n[Fresh]\r\nk=v\r\n"));

  const QString created = folder.root() + QStringLiteral("new.cfg");
  ASSERT_TRUE(ProfileFile::write(created, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
  EXPECT_EQ(kxt::readAll(created), QByteArray("[s]\r\nk=v\r\n"));
  EXPECT_FALSE(ProfileFile::write(QStringLiteral("/nonexistent/dir/x.cfg"), QStringLiteral("s"), QStringLiteral("k"),
                                  QStringLiteral("v")));
}
