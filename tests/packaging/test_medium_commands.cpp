/*
 * Checks the commands that act on an inserted medium: starting its packaging tool, leaving it by
 * starting its eject tool or ejecting the drive, and wording a failed ejection. Each test builds a
 * fake drive folder and a records folder, and recordedCalls reads back what a recording tool wrote
 * there.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "config/GlobalInfo.h"
#include "packaging/MediumCommands.h"
#include "platform/DiskService.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// The drive path ends in a slash, so tool paths are built by plain concatenation, and the set text
// lets the tests recognise the missing-tool message.
struct Stick {
  Stick() {
    stick = folder.root() + QStringLiteral("media/STICK/");
    records = folder.root() + QStringLiteral("records");
    QDir().mkpath(stick);
    QDir().mkpath(records);
    texts.SetKorvex_Msg01(QStringLiteral("no tool"));
  }
  kxt::ProgramFolder folder{false};
  TGlobalInfo texts;
  QString stick;
  QString records;
};

}  // namespace

TEST(MediumCommands, ThePackagingToolIsStartedOnItsOwnOrTheMessageSaysWhyNot) {
  Stick s;
  const MediumCommands commands(s.texts);
  // An empty drive path and a drive without tools/Scramble both give the same message, and the
  // empty path also leaves toolPath empty.
  PackagingToolOpening o = commands.openPackagingTool(QString());
  EXPECT_EQ(o.toolPath, QString());
  EXPECT_EQ(o.message, QStringLiteral("no tool"));
  o = commands.openPackagingTool(s.stick);
  EXPECT_EQ(o.message, QStringLiteral("no tool"));

  const QString tool = s.stick + QStringLiteral("tools/Scramble");
  kxt::writeFile(tool, "not a program");
  // A file that exists but cannot run still reports its path, and the message is that path, CR LF,
  // then the fixed sentence.
  o = commands.openPackagingTool(s.stick);
  EXPECT_EQ(o.toolPath, tool);
  EXPECT_EQ(o.message, tool + QStringLiteral("\r\nThis program cannot be started."));

  kxt::writeRecordingTool(tool, s.records);
  o = commands.openPackagingTool(s.stick);
  EXPECT_EQ(o.toolPath, tool);
  EXPECT_EQ(o.message, QString());
  // The recorded call may appear after openPackagingTool returns, so the test polls for up to
  // 30000 ms; the tool is given no arguments beyond its own path.
  ASSERT_TRUE(kxt::waitUntil([&] { return kxt::recordedCalls(s.records).size() == 1; }, 30000));
  EXPECT_EQ(kxt::recordedCalls(s.records).at(0), QStringList({tool}));
}

TEST(MediumCommands, LeavingStartsTheEjectToolOrEjectsTheDrive) {
  Stick s;
  const MediumCommands commands(s.texts);
  EXPECT_EQ(commands.leave(QString()), MediumLeaving::Close);
  // A drive without bin/Dismara asks for the drive itself to be ejected.
  EXPECT_EQ(commands.leave(s.stick), MediumLeaving::EjectDrive);
  // A tool that cannot start is passed over quietly: Korvex closes right after.
  kxt::writeFile(s.stick + QStringLiteral("bin/Dismara"), "not a program");
  EXPECT_EQ(commands.leave(s.stick), MediumLeaving::Close);
  const QString tool = s.stick + QStringLiteral("bin/Dismara");
  kxt::writeRecordingTool(tool, s.records);
  EXPECT_EQ(commands.leave(s.stick), MediumLeaving::Close);
  ASSERT_TRUE(kxt::waitUntil([&] { return kxt::recordedCalls(s.records).size() == 1; }, 30000));
  EXPECT_EQ(kxt::recordedCalls(s.records).at(0), QStringList({tool}));
}

// An empty or blank language text falls back to the built-in English sentence, a text with %1 gets
// the service's reason, and Ejected or NotKnown give no message.
TEST(MediumCommands, AFailedEjectionIsToldWithTheServicesReason) {
  const struct {
    MediumEjection::Outcome outcome;
    const char* languageText;
    const char* message;
  } cases[] = {
      {MediumEjection::Outcome::Failed, "", "The USB memory could not be ejected: busy"},
      {MediumEjection::Outcome::Failed, "  ", "The USB memory could not be ejected: busy"},
      {MediumEjection::Outcome::Failed, "Not ejected (%1)", "Not ejected (busy)"},
      {MediumEjection::Outcome::Ejected, "Not ejected (%1)", ""},
      {MediumEjection::Outcome::NotKnown, "", ""},
  };
  for (const auto& c : cases) {
    TGlobalInfo texts;
    texts.SetCV_Msg_EjectFailed(QString::fromUtf8(c.languageText));
    EXPECT_EQ(MediumCommands(texts).ejectionMessage({c.outcome, QStringLiteral("busy")}), QString::fromUtf8(c.message));
  }
}
