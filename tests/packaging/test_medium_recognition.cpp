#include <gtest/gtest.h>

#include <QDir>

#include "config/GlobalInfo.h"
#include "packaging/MediumInfo.h"
#include "packaging/MediumRecognition.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

const QString kNotRecognised = QStringLiteral("not recognised");

// A program folder with the shipped key table, a store with the "not recognised" text, and a
// stick folder that holds whatever information file a case writes.
struct Medium {
  Medium() {
    store.SetKorvex_Msg02(kNotRecognised);
    stick = folder.root() + QStringLiteral("media/STICK/");
  }
  MediumRecognition recognition() { return {store, folder.configDir()}; }
  void write(const QStringList& fields) {
    const XorKeyResult table = readXorKeyFile(xorKeyFilePath(folder.configDir()));
    ASSERT_TRUE(table.ok);
    kxt::writeFile(mediumInfoPath(stick), buildMediumFile({0x1A2B, 0x3C4D, fields}, table.key));
  }
  kxt::ProgramFolder folder;
  TGlobalInfo store;
  QString stick;
};

const QStringList kComplete{"S&0042", "k3y", "ap", "up", "30", "12", " Content "};

}  // namespace

TEST(MediumRecognitionRules, TheButtonRecognisesOrForgetsTheMediumAndSaysWhy) {
  const struct {
    const char* what;
    QStringList fields;  // empty: no information file
    bool stick;          // the stick is among the removable drives
    const char* table;   // the key table written instead of the shipped one; null: shipped
    MediumState state;
    bool notRecognised;  // the message is "not recognised"
  } cases[] = {
      {"complete", kComplete, true, nullptr, MediumState::Recognised, false},
      {"no standard folder", {"S", "K", "A", "U", "D", "T"}, true, nullptr, MediumState::Recognised, false},
      {"five fields", {"S", "K", "A", "U", "D"}, true, nullptr, MediumState::Incomplete, true},
      {"no information file", {}, true, nullptr, MediumState::Incomplete, true},
      {"no medium", kComplete, false, nullptr, MediumState::Incomplete, true},
      {"bad key table", kComplete, true, "1 2 3", MediumState::Reported, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Medium m;
    QDir().mkpath(m.stick);
    // An earlier medium whose values must not outlive a recognition that fails.
    m.store.SetUsbInfo_Serial(QStringLiteral("OLD"));
    m.store.SetUsbInfo_Key(QStringLiteral("old key"));
    if (!c.fields.isEmpty()) m.write(c.fields);
    if (c.table) m.folder.writeConfig(QStringLiteral("XorKey1.txt"), c.table);
    const MediumRecognitionResult r =
        m.recognition().byButton(c.stick ? QStringList{m.folder.root(), m.stick} : QStringList{m.folder.root()});
    EXPECT_EQ(r.state, c.state);
    if (c.state == MediumState::Recognised) {
      EXPECT_EQ(r.message, QString());
      EXPECT_EQ(r.identity, QStringLiteral("1A2B-3C4D-") + c.fields.at(0));
      EXPECT_EQ(r.workFolder, m.stick + QStringLiteral("MyContent"));
      EXPECT_EQ(r.contentFolder, c.fields.size() > 6 ? m.stick + QStringLiteral("Content") : QString());
      EXPECT_EQ(m.store.GetUsbInfo_Key(), c.fields.at(1));
      EXPECT_EQ(m.store.GetUsbInfoPath(), mediumInfoPath(m.stick));
      continue;
    }
    if (c.notRecognised) {
      EXPECT_EQ(r.message, kNotRecognised);
    } else {
      EXPECT_TRUE(r.message.contains(xorKeyFilePath(m.folder.configDir()))) << r.message.toStdString();
    }
    EXPECT_EQ(r.identity + r.contentFolder + r.workFolder, QString());
    EXPECT_EQ(m.store.GetUsbInfo_Serial() + m.store.GetUsbInfo_Key(), QString());
    // A drive is the medium by its information file; without a medium no file was read.
    const bool medium = c.stick && !c.fields.isEmpty();
    EXPECT_EQ(m.store.GetUsbInfoPath(), medium ? mediumInfoPath(m.stick) : QString());
  }
}

TEST(MediumRecognitionRules, ChangedDrivesRecogniseQuietlyOnlyOnTheShownTabWithAutomaticDetection) {
  Medium m;
  QDir().mkpath(m.stick);
  m.write(kComplete);
  const QStringList withStick{m.stick};
  const struct {
    bool shown;
    bool autoDetection;
    bool answered;
  } gates[] = {{false, true, false}, {true, false, false}, {false, false, false}, {true, true, true}};
  for (const auto& g : gates) {
    m.store.SetUsbInfo_Key(QString());
    const auto r = m.recognition().drivesChanged(withStick, g.shown, g.autoDetection);
    EXPECT_EQ(r.has_value(), g.answered) << g.shown << g.autoDetection;
    EXPECT_EQ(m.store.GetUsbInfo_Key(), g.answered ? QStringLiteral("k3y") : QString());
  }

  // Plugged in, pulled out, a stick without the whole file: never a "not recognised" message.
  auto r = m.recognition().drivesChanged(withStick, true, true);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->recognised());
  EXPECT_EQ(r->identity, QStringLiteral("1A2B-3C4D-S&0042"));
  r = m.recognition().drivesChanged({}, true, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, MediumState::Incomplete);
  EXPECT_EQ(r->message, QString());
  EXPECT_EQ(m.store.GetUsbInfo_Serial(), QString());
  m.write({"S", "K"});
  r = m.recognition().drivesChanged(withStick, true, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, MediumState::Incomplete);
  EXPECT_EQ(r->message, QString());

  // A key table that cannot be read is told also then.
  m.write(kComplete);
  m.folder.removeConfig(QStringLiteral("XorKey1.txt"));
  r = m.recognition().drivesChanged(withStick, true, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, MediumState::Reported);
  EXPECT_FALSE(r->message.isEmpty());
}

TEST(MediumRecognitionRules, TheFirstDriveWithAnInformationFileIsTheMedium) {
  Medium m;
  const QString other = m.folder.root() + QStringLiteral("media/A_STICK/");
  QDir().mkpath(other);
  QDir().mkpath(m.stick);
  EXPECT_EQ(MediumRecognition::mediumDrive({other, m.stick}), QString());
  m.write(kComplete);
  EXPECT_EQ(MediumRecognition::mediumDrive({other, m.stick}), m.stick);
}
