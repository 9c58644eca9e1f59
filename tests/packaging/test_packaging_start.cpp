/*
 * Tests the checks that run before a packaging start, and the run settings built from the tab's
 * form, against a bench that stands in for the program folder, the platform and the stored
 * information. The bench gives each message its own short text, so the message in a result shows
 * which check stopped the start. The tests cover how the user folder is judged, the order of the
 * checks and the first failure, what a known key and detection switched off change, and how the
 * run settings follow the output choice. Most cases build a fresh bench, so a medium or tool
 * written for one case is not seen by another.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "config/GlobalInfo.h"
#include "packaging/MediumInfo.h"
#include "packaging/PackagingStart.h"
#include "support/TestSupport.h"

using namespace kx;
using Stop = PackagingStartCheck::Stop;

namespace {

// A program folder, a platform whose only removable drive is the stick folder, and a store with
// a text of its own for each message of a start.
struct StartBench {
  // The platform is built from the folder, which works because the folder is declared above the
  // platform and so is constructed first.
  StartBench() : platform(folder) {
    // The trailing "/" lets names such as "tools/Scramble" or "Content" be appended directly.
    stick = folder.root() + QStringLiteral("media/STICK/");
    QDir().mkpath(stick);
    platform.scanRoots.extraRoots = {stick};
    // Each text differs, so a result whose message is "no tool" can only have come from Msg01.
    store.SetKorvex_Msg01(QStringLiteral("no tool"));
    store.SetKorvex_Msg03(QStringLiteral("failed"));
    store.SetKorvex_Msg05(QStringLiteral("detection off"));
    store.SetKorvex_Msg06(QStringLiteral("no inputs"));
    store.SetKorvex_Msg07(QStringLiteral("too long"));
    store.SetKorvex_Msg11(QStringLiteral("missing"));
    store.SetKorvex_Msg12(QStringLiteral("no folder"));
  }
  // A new PackagingStart is built on every call over the same store, so a key set in the store
  // before the call is seen by the check.
  PackagingStart start() { return {store, platform, folder.configDir()}; }
  void writeMedium(const QStringList& fields) {
    // ASSERT_TRUE in a void helper ends only the helper; the test is still marked failed, but the
    // caller goes on.
    const XorKeyResult table = readXorKeyFile(xorKeyFilePath(folder.configDir()));
    ASSERT_TRUE(table.ok);
    // Writes ids 0x1A2B and 0x3C4D with the given fields, masked with the key from the program's
    // own table, to where a recognition looks on the stick.
    kxt::writeFile(mediumInfoPath(stick), buildMediumFile({0x1A2B, 0x3C4D, fields}, table.key));
  }
  // The tool records each call in the "records" folder instead of packaging anything.
  void writeTool() { kxt::writeRecordingTool(stick + QStringLiteral("tools/Scramble"), folder.root() + "records"); }
  // A form that passes every check once a medium with its tool is there.
  PackagingForm form() const {
    PackagingForm f;
    f.output = PackagingOutput::MediumContent;
    f.contentFolder = stick + QStringLiteral("Content");
    f.workFolder = stick + QStringLiteral("MyContent");
    f.inputText = QStringLiteral("/in/clip.mp4");
    f.logText = QStringLiteral("[Converted] a.mp4");
    return f;
  }

  kxt::ProgramFolder folder;
  kxt::TestPlatform platform;
  TGlobalInfo store;
  QString stick;
};

// The seventh field names the standard folder. Six fields are enough for a recognition, but output
// to the medium's content needs the seventh as well.
const QStringList kComplete{"S", "k3y", "A", "U", "D", "T", "Content"};

}  // namespace

// Only the drive under a path matters. A relative path counts as under the home folder, and a
// folder that does not exist yet is still Ready if its drive is there. Blank text is Blank, and a
// path under a mount place with no drive is Missing.
TEST(PackagingStart, TheUserFolderIsCheckedByItsDriveOnly) {
  StartBench b;
  const struct {
    QString typed;
    UserFolderCheck check;
  } cases[] = {
      {QStringLiteral("  "), UserFolderCheck::Blank},
      {QString(), UserFolderCheck::Blank},
      {QStringLiteral("out/not/made/yet"), UserFolderCheck::Ready},  // under the home folder
      {b.folder.root() + QStringLiteral("nowhere"), UserFolderCheck::Ready},
      {QStringLiteral("/media/korvex-test-nobody/NO_STICK/Out"), UserFolderCheck::Missing},
      {QStringLiteral("/mnt/korvex-test-no-stick/Out"), UserFolderCheck::Missing},
  };
  for (const auto& c : cases) EXPECT_EQ(b.start().checkUserFolder(c.typed), c.check) << c.typed.toStdString();
}

// The checks on the user folder and on the inputs stop before the tool is searched for, so in
// those cases there is no tool path, no log clearing and no recognition.
TEST(PackagingStart, ChecksComeInTheirOrderAndStopAtTheFirstThatFails) {
  const struct {
    const char* what;
    bool medium;
    bool tool;
    QStringList fields;
    PackagingOutput output;
    QString userFolder;
    QString inputs;
    Stop stop;
    const char* message;
    bool searched;  // the tool was searched for
  } cases[] = {
      {"blank user folder", true, true, kComplete, PackagingOutput::UserFolder, " ", " \n", Stop::UserFolderBlank, "",
       false},
      {"user folder on no drive", true, true, kComplete, PackagingOutput::UserFolder, "/mnt/korvex-test-no-stick/O", "",
       Stop::UserFolderMissing, "", false},
      {"blank inputs", true, true, kComplete, PackagingOutput::MediumContent, "", " \r\n \n", Stop::NoInputs,
       "no inputs", false},
      {"no medium", false, false, kComplete, PackagingOutput::MediumContent, "", "/in/a.mp4", Stop::NoTool, "no tool",
       true},
      {"no tool", true, false, kComplete, PackagingOutput::MediumContent, "", "/in/a.mp4", Stop::NoTool, "no tool",
       true},
      {"no standard folder",
       true,
       true,
       {"S", "K", "A", "U", "D", "T"},
       PackagingOutput::MediumContent,
       "",
       "/in/a.mp4",
       Stop::NoMediumFolder,
       "no folder",
       true},
      {"no work folder",
       true,
       true,
       {"S", "K", "A", "U", "D"},
       PackagingOutput::MediumWork,
       "",
       "/in/a.mp4",
       Stop::NoMediumFolder,
       "no folder",
       true},
      {"work folder",
       true,
       true,
       {"S", "K", "A", "U", "D", "T"},
       PackagingOutput::MediumWork,
       "",
       "/in/a.mp4",
       Stop::None,
       "",
       true},
      {"no output choice", true, true, kComplete, PackagingOutput::None, "", "/in/a.mp4", Stop::None, "", true},
      {"user folder",
       true,
       true,
       {"S", "K", "A", "U", "D"},
       PackagingOutput::UserFolder,
       "out",
       "/in/a.mp4",
       Stop::None,
       "",
       true},
  };
  // Fresh bench per case, so the medium and tool of one case do not carry into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartBench b;
    if (c.medium) b.writeMedium(c.fields);
    if (c.tool) b.writeTool();
    PackagingForm f = b.form();
    // The tab's folders are empty: no recognition has filled them yet.
    f.contentFolder.clear();
    f.workFolder.clear();
    f.output = c.output;
    f.userFolder = c.userFolder;
    f.inputText = c.inputs;
    // The log holds only blanks, yet clearLog is expected to follow whether the tool was searched,
    // not whether the log has text.
    f.logText = QStringLiteral(" \r\n");
    const PackagingStartCheck check = b.start().check(f);
    EXPECT_EQ(check.stop, c.stop);
    EXPECT_EQ(check.message, QString::fromUtf8(c.message));
    EXPECT_EQ(check.toolPath.has_value(), c.searched);
    EXPECT_EQ(check.clearLog, c.searched);
    // The user folder is reported ready only when it is the chosen output and no check stopped the
    // start.
    EXPECT_EQ(check.userFolderReady, c.output == PackagingOutput::UserFolder && c.stop == Stop::None);
    EXPECT_EQ(check.question, QString());
    // The run recognises the medium itself when no key is known, and the tab shows that.
    EXPECT_EQ(check.recognition.has_value(), c.searched && c.medium);
    if (check.recognition) {
      // The "no work folder" case, with five fields, gives a recognition that is present but not
      // recognised.
      EXPECT_EQ(check.recognition->recognised(), c.fields.size() >= 6);
    }
    if (c.stop == Stop::None) {
      // The tool is found through the platform's scan root, in the stick's tools folder.
      EXPECT_EQ(*check.toolPath, b.stick + QStringLiteral("tools/Scramble"));
    }
  }
}

// With a key in the store, the check does not recognise the medium again and leaves the key as it
// was. The form's folders then decide, so a blank content folder stops the start.
TEST(PackagingStart, AKnownKeyKeepsTheShownFoldersAndDetectionOffAsksFirst) {
  StartBench b;
  b.writeMedium(kComplete);
  b.writeTool();
  b.store.SetUsbInfo_Key(QStringLiteral("known"));
  PackagingForm f = b.form();
  // Two spaces count as no folder.
  f.contentFolder = QStringLiteral("  ");
  PackagingStartCheck check = b.start().check(f);
  EXPECT_FALSE(check.recognition);
  EXPECT_EQ(check.stop, Stop::NoMediumFolder);
  EXPECT_EQ(b.store.GetUsbInfo_Key(), QStringLiteral("known"));

  // A fresh form brings back the content folder, so only detection differs.
  f = b.form();
  f.autoDetection = false;
  check = b.start().check(f);
  EXPECT_EQ(check.stop, Stop::None);
  // With detection off the start is not stopped but asks the Msg05 text first, and the log is not
  // cleared.
  EXPECT_EQ(check.question, QStringLiteral("detection off"));
  EXPECT_FALSE(check.clearLog);
}

// The run folder follows the output choice. Content is trimmed, e.g. " stick/Content " becomes
// "stick/Content", while the prediction folder keeps the text as typed. Work uses the form's work
// folder. A user folder of " ~/out/./ " becomes home + "/out". None gives no folder. The key, the
// extensions and the three texts are the same in every case.
TEST(PackagingStart, SettingsFollowTheOutputChoice) {
  StartBench b;
  b.writeTool();
  b.store.SetUsbInfo_Key(QStringLiteral("k3y"));
  const QString tool = b.stick + QStringLiteral("tools/Scramble");
  const QString home = b.platform.homeDir();
  const struct {
    PackagingOutput output;
    bool withFolder;
    QString folder;
    QString prediction;
  } cases[] = {
      {PackagingOutput::MediumContent, true, b.stick + QStringLiteral("Content"),
       QStringLiteral(" ") + b.stick + QStringLiteral("Content ")},
      {PackagingOutput::MediumWork, true, b.stick + QStringLiteral("MyContent"), b.stick + QStringLiteral("MyContent")},
      {PackagingOutput::UserFolder, true, home + QStringLiteral("/out"), home + QStringLiteral("/out")},
      {PackagingOutput::None, false, QString(), QString()},
  };
  for (const auto& c : cases) {
    PackagingForm f = b.form();
    f.output = c.output;
    f.contentFolder = QStringLiteral(" ") + b.stick + QStringLiteral("Content ");
    f.userFolder = QStringLiteral(" ~/out/./ ");
    const PackagingRunSettings s = b.start().settings(f, tool, {".mp4"}, {".mp3"}, {".ts"});
    EXPECT_EQ(s.withFolder, c.withFolder);
    EXPECT_EQ(s.folder, c.folder);
    EXPECT_EQ(s.predictionFolder, c.prediction);
    EXPECT_TRUE(s.tool.startable);
    EXPECT_EQ(s.tool.program, tool);
    EXPECT_EQ(s.key, QStringLiteral("k3y"));
    EXPECT_EQ(s.nameExtensions, QStringList({".mp4"}));
    EXPECT_EQ(s.bodyExtensions, QStringList({".mp3"}));
    EXPECT_EQ(s.streamExtensions, QStringList({".ts"}));
    EXPECT_EQ(QStringList({s.failedText, s.tooLongText, s.missingText}),
              QStringList({"failed", "too long", "missing"}));
  }
}
