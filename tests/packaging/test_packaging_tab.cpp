/*
 * Tests the packaging tab through a harness window whose dialogs are scripted. The answers are set
 * beforehand in w.dialogs (files, folders, save targets, yes or no), and every message the tab
 * shows is collected there. Medium recognition is driven by the type-check button and judged by
 * the identity label, the two folder edits and the values left in the global information store.
 * The medium tool's write and show commands are run from the command line and checked against that
 * recognition. Tools written to the stick only record their calls, which w.calls() reads back, so
 * menu and button commands can be checked without real packaging or ejecting.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include "config/GlobalInfo.h"
#include "packaging/PackagingHarness.h"
#include "packaging/ScrambleCommand.h"
#include "support/TabControls.h"

using kxt::PackWindow;

// With no medium on the stick, one message is shown and the label, both edits and the stored
// information path stay empty.
TEST(MediumRecognition, NoMediumLeavesEverythingAsItWas) {
  PackWindow w;
  w.start();
  PackagingTab& t = w.tab();
  t.btnUsbTypeCheckClick();
  EXPECT_EQ(w.dialogs.messages, QStringList({"No playback USB memory has been recognised."}));
  EXPECT_EQ(kxt::lblPVIDSerial(t)->text(), QString());
  EXPECT_EQ(kxt::ediContent(t)->text(), QString());
  EXPECT_EQ(kxt::ediMyContent(t)->text(), QString());
  EXPECT_EQ(w.form->st.GlobalInf->GetUsbInfoPath(), QString());
}

// The label joins the ids as four hex digits and the serial with "-", e.g. 0x1A2B, 0x3C4D and
// "S&0042" give "1A2B-3C4D-S&0042".
TEST(MediumRecognition, IdentityAndFolders) {
  PackWindow w;
  w.writeMedium();
  w.start();
  PackagingTab& t = w.tab();
  t.btnUsbTypeCheckClick();
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  // "&" shows as one "&": the label has no mnemonic to double it for.
  EXPECT_EQ(kxt::lblPVIDSerial(t)->text(), QStringLiteral("1A2B-3C4D-S&0042"));
  // The content edit shows the stick plus the folder field without its spaces, while the store
  // keeps " Content " as read.
  EXPECT_EQ(kxt::ediContent(t)->text(), w.stick + QStringLiteral("Content"));
  EXPECT_EQ(kxt::ediMyContent(t)->text(), w.stick + QStringLiteral("MyContent"));
  EXPECT_EQ(w.form->st.GlobalInf->GetUsbInfo_Folder(), QStringLiteral(" Content "));
  EXPECT_EQ(w.form->st.GlobalInf->GetUsbInfoPath(), w.stick + QStringLiteral(".cfg/usbinformation"));

  // A medium without a standard folder has none on the tab: the earlier medium's is not kept.
  const kx::XorKeyResult table = kx::readXorKeyFile(w.table());
  ASSERT_TRUE(table.ok);
  // The new ids show as "FFFF" and "000A", zero-padded. With only six fields there is no folder
  // field.
  kxt::writeFile(w.stick + QStringLiteral(".cfg/usbinformation"),
                 kx::buildMediumFile({0xFFFF, 0x000A, {"X", "K2", "A", "U", "D", "T"}}, table.key));
  t.btnUsbTypeCheckClick();
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  EXPECT_EQ(kxt::lblPVIDSerial(t)->text(), QStringLiteral("FFFF-000A-X"));
  EXPECT_EQ(kxt::ediContent(t)->text(), QString());
  // The work folder edit does not depend on the folder field, so it stays filled.
  EXPECT_EQ(kxt::ediMyContent(t)->text(), w.stick + QStringLiteral("MyContent"));
}

// After a recognition has succeeded, a failed one clears the label, both edits and every stored
// value of the earlier medium, not just the fields the new file lacks.
TEST(MediumRecognition, ARecognitionShortOfSixFieldsLeavesNothingOfTheEarlierMedium) {
  const kx::XorKeyResult table =
      kx::readXorKeyFile(kx::xorKeyFilePath(QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig")));
  ASSERT_TRUE(table.ok);
  const struct {
    const char* what;
    QByteArray file;  // the information file afterwards; null: removed
  } cases[] = {
      {"five fields", kx::buildMediumFile({0xFFFF, 0x000A, {"NEW", "K", "A", "U", "D"}}, table.key)},
      {"shorter than the ids", kx::maskMediumBytes(QByteArray("\x01\x02", 2), table.key)},
      {"empty", QByteArray("")},
      {"no medium", QByteArray()},
  };
  for (const auto& c : cases) {
    PackWindow w;
    // The first recognition must succeed with key "k3y"; otherwise there would be no earlier
    // medium for the case to clear.
    w.prepareMedium();
    w.start();
    PackagingTab& t = w.tab();
    t.btnUsbTypeCheckClick();
    ASSERT_EQ(kxt::lblPVIDSerial(t)->text(), QStringLiteral("1A2B-3C4D-S&0042"));
    ASSERT_EQ(w.form->st.GlobalInf->GetUsbInfo_Key(), QStringLiteral("k3y"));
    const QString info = w.stick + QStringLiteral(".cfg/usbinformation");
    // A null QByteArray means the file is removed, while QByteArray("") is empty but not null and
    // writes an empty file.
    if (c.file.isNull())
      QFile::remove(info);
    else
      kxt::writeFile(info, c.file);
    t.btnUsbTypeCheckClick();
    EXPECT_EQ(w.dialogs.messages, QStringList({"No playback USB memory has been recognised."})) << c.what;
    EXPECT_EQ(kxt::lblPVIDSerial(t)->text(), QString()) << c.what;
    EXPECT_EQ(kxt::ediContent(t)->text(), QString()) << c.what;
    EXPECT_EQ(kxt::ediMyContent(t)->text(), QString()) << c.what;
    const TGlobalInfo& g = *w.form->st.GlobalInf;
    // Joining the five values gives an empty string only if every one of them is empty.
    EXPECT_EQ(QStringList({g.GetUsbInfo_Vid(), g.GetUsbInfo_Pid(), g.GetUsbInfo_Serial(), g.GetUsbInfo_Key(),
                           g.GetUsbInfo_Folder()})
                  .join(QString()),
              QString())
        << c.what;
  }
}

TEST(MediumRecognition, TheKeyTableMustBeThereAndWellFormed) {
  PackWindow w;
  w.writeMedium();
  w.start();
  PackagingTab& t = w.tab();
  // An empty text removes the table file; "1 2 3" writes one that is there but not accepted.
  for (const char* text : {"", "1 2 3"}) {
    w.dialogs.messages.clear();
    if (*text)
      w.folder.writeConfig(QStringLiteral("XorKey1.txt"), text);
    else
      w.folder.removeConfig(QStringLiteral("XorKey1.txt"));
    t.btnUsbTypeCheckClick();
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    // The message names the table's path, so the user can tell which file is missing or wrong.
    EXPECT_TRUE(w.dialogs.messages.at(0).contains(w.table())) << w.dialogs.messages.at(0).toStdString();
    EXPECT_EQ(kxt::lblPVIDSerial(t)->text(), QString());
    EXPECT_EQ(w.form->st.GlobalInf->GetUsbInfo_Serial(), QString());
  }
}

// The extra options add fields after the standard ones, and show reports 11 fields. Key and both
// passwords are shown only as "***", while recognition reads their real values. The folder keeps
// its spaces, and the URL keeps its space.
TEST(MediumTool, WriteShowAndRecognitionAgreeOnEveryField) {
  PackWindow w;
  w.writeMedium({QStringLiteral("--save"), QStringLiteral("sv"), QStringLiteral("--admin-mail"), QStringLiteral("a@x"),
                 QStringLiteral("--user-mail"), QStringLiteral("u@x"), QStringLiteral("--help-url"),
                 QStringLiteral("http://h/ p")});
  QString shown;
  ASSERT_EQ(kxt::runMediumTool({QStringLiteral("show"), w.stick, QStringLiteral("--table"), w.table()}, &shown), 0);
  EXPECT_TRUE(shown.contains(QStringLiteral(
      "Vid: 1A2B\nPid: 3C4D\nFields: 11\nSerial: S&0042\nKey: ***\nAdminPwd: ***\nUserPwd: ***\nUserDay: 30\n"
      "UserTime: 12\nFolder:  Content \nSave: sv\nAdminMail: a@x\nUserMail: u@x\nHelpUrl: http://h/ p\n")))
      << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("k3y")));
  w.start();
  w.tab().btnUsbTypeCheckClick();
  const TGlobalInfo& g = *w.form->st.GlobalInf;
  EXPECT_EQ(QStringList({g.GetUsbInfo_Vid(), g.GetUsbInfo_Pid(), g.GetUsbInfo_Serial(), g.GetUsbInfo_Key(),
                         g.GetUsbInfo_AdminPwd(), g.GetUsbInfo_UserPwd(), g.GetUsbInfo_UserDay(),
                         g.GetUsbInfo_UserTime(), g.GetUsbInfo_Folder(), g.GetUsbInfo_Save(), g.GetUsbInfo_AdminMail(),
                         g.GetUsbInfo_UserMail(), g.GetUsbHelp_Url()}),
            QStringList({"1A2B", "3C4D", "S&0042", "k3y", "ap", "up", "30", "12", " Content ", "sv", "a@x", "u@x",
                         "http://h/ p"}));

  // Wrong use and values the file cannot hold are refused without writing.
  QString out;
  // Write with only a vid lacks required fields and exits with 2.
  EXPECT_EQ(kxt::runMediumTool({QStringLiteral("write"), w.stick, QStringLiteral("--vid"), QStringLiteral("1")}, &out),
            2);
  // The serial "a|b" and the empty values are refused with exit 2 as well.
  EXPECT_EQ(kxt::runMediumTool({QStringLiteral("write"),       w.stick,
                                QStringLiteral("--vid"),       QStringLiteral("1"),
                                QStringLiteral("--pid"),       QStringLiteral("2"),
                                QStringLiteral("--serial"),    QStringLiteral("a|b"),
                                QStringLiteral("--key"),       QStringLiteral("k"),
                                QStringLiteral("--admin-pwd"), QString(),
                                QStringLiteral("--user-pwd"),  QString(),
                                QStringLiteral("--user-day"),  QString(),
                                QStringLiteral("--user-time"), QString(),
                                QStringLiteral("--table"),     w.table()},
                               &out),
            2);
  // Show on a folder holding no medium exits with 1.
  EXPECT_EQ(kxt::runMediumTool({QStringLiteral("show"), w.folder.root(), QStringLiteral("--table"), w.table()}, &out),
            1);
  ASSERT_EQ(kxt::runMediumTool({QStringLiteral("show"), w.stick, QStringLiteral("--table"), w.table()}, &out), 0);
  // The output is unchanged, so neither refused write touched the file.
  EXPECT_EQ(out, shown);
}

// For each field, a write that leaves out only that field shows whether it is required (exit 2) or
// optional (exit 0). The usage must list every option, and bracket exactly the optional ones.
TEST(MediumTool, UsageShowsAsRequiredWhatWriteRequires) {
  kxt::ProgramFolder folder;
  const QString table = kx::xorKeyFilePath(folder.configDir());
  const QStringList fields{"--serial", "--key",  "--admin-pwd",  "--user-pwd",  "--user-day", "--user-time",
                           "--folder", "--save", "--admin-mail", "--user-mail", "--help-url"};
  QString usage;
  // With no arguments the tool prints its usage and exits with 2.
  ASSERT_EQ(kxt::runMediumTool({}, &usage), 2);
  for (const QString& option : fields) {
    // Write with every field but this one: the tool tells whether the field is required.
    QStringList args{QStringLiteral("write"), folder.driveRoot(),  QStringLiteral("--vid"),   QStringLiteral("1"),
                     QStringLiteral("--pid"), QStringLiteral("2"), QStringLiteral("--table"), table};
    for (const QString& other : fields)
      if (other != option) args << other << QStringLiteral("v");
    QString out;
    const int code = kxt::runMediumTool(args, &out);
    // Any other code would mean the write failed for a reason other than a missing field, so the
    // loop stops.
    ASSERT_TRUE(code == 0 || code == 2) << out.toStdString();
    const bool required = code == 2;
    EXPECT_TRUE(usage.contains(option + u' ')) << option.toStdString() << "\n" << usage.toStdString();
    EXPECT_EQ(usage.contains(u'[' + option + u' '), !required) << option.toStdString() << "\n" << usage.toStdString();
  }
  // The vid and pid are required and shown without brackets.
  EXPECT_TRUE(usage.contains(QStringLiteral(" --vid HEX --pid HEX ")));
}

// The blank entry is dropped without a word. "notes.xyz" is refused with one message listing the
// accepted types. The tool's own ".-" output is passed over silently. ".PDF" is taken whatever its
// case. Accepted paths are joined with "\n".
TEST(PackagingCommands, ChosenFilesAreOfferedByTheDropRule) {
  PackWindow w;
  w.start();
  PackagingTab& t = w.tab();
  w.dialogs.files = {QStringLiteral("/in/a.mp4"), QStringLiteral("/in/notes.xyz"), QStringLiteral("  "),
                     QStringLiteral("/in/.-1A2B.mp4"), QStringLiteral("/in/b.PDF")};
  t.lblAddInputFileClick();
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), QStringLiteral("/in/a.mp4\n/in/b.PDF"));
  // The tab's message, then the types the settings let the tab take.
  EXPECT_EQ(w.dialogs.messages,
            QStringList({"notes.xyz\r\nFiles of this type cannot be added.\r\nAccepted types: mp4, mov, m4v, avi, wmv, "
                         "mkv, webm, mpg, mpeg, mp3, wav, m4a, aac, flac, pdf, jpg, jpeg, png, gif, bmp"}));
  t.lblClearInputFileClick();
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), QString());
  w.dialogs.files.clear();
  t.lblAddInputFileClick();
  // A cancelled choice adds nothing.
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), QString());
}

TEST(PackagingCommands, FolderChoiceSelectsTheUserFolderASecondLater) {
  PackWindow w;
  w.start();
  PackagingTab& t = w.tab();
  ASSERT_TRUE(kxt::raContent(t)->isChecked());
  // No folder is scripted, so the dialog counts as cancelled and no timer starts.
  t.lblAddOutputFolderClick();  // cancelled
  EXPECT_FALSE(kxt::Timer2(t)->isActive());
  w.dialogs.folders = {QStringLiteral("/media/u/STICK/Out")};
  t.lblAddOutputFolderClick();
  EXPECT_EQ(kxt::ediUserSet(t)->text(), QStringLiteral("/media/u/STICK/Out"));
  EXPECT_TRUE(kxt::raContent(t)->isChecked());
  // The choice fills the edit at once but keeps the content option. Timer2 selects the user folder
  // option after 1000 ms and then stops itself.
  EXPECT_TRUE(kxt::Timer2(t)->isActive());
  EXPECT_EQ(kxt::Timer2(t)->interval(), 1000);
  EXPECT_TRUE(kxt::waitUntil([&] { return kxt::raUserSet(t)->isChecked(); }, 30000));
  EXPECT_FALSE(kxt::Timer2(t)->isActive());
}

TEST(PackagingCommands, NonStopVideoFollowsEveryChangeOfAutomaticDetection) {
  PackWindow w;
  w.start();
  // Shows the page holding the checkboxes, so the automatic detection box can take focus for the
  // key press.
  w.form->PageControl1->setCurrentIndex(2);
  PackagingTab& t = w.tab();
  ASSERT_TRUE(kxt::chkAutoDetection(t)->isChecked());
  kxt::chkTVStream(t)->setChecked(true);
  kxt::chkAutoDetection(t)->setFocus();
  ASSERT_TRUE(kxt::waitUntil([&] { return kxt::chkAutoDetection(t)->hasFocus(); }, 5000));
  QTest::keyClick(kxt::chkAutoDetection(t), Qt::Key_Space);
  EXPECT_FALSE(kxt::chkAutoDetection(t)->isChecked());
  // Turning detection off by key clears and disables non-stop video. Turning it back on enables
  // the box but does not check it again.
  EXPECT_FALSE(kxt::chkTVStream(t)->isChecked());
  EXPECT_FALSE(kxt::chkTVStream(t)->isEnabled());
  kxt::chkAutoDetection(t)->setChecked(true);
  EXPECT_TRUE(kxt::chkTVStream(t)->isEnabled());
  EXPECT_FALSE(kxt::chkTVStream(t)->isChecked());

  // The settings at start count as a change too.
  PackWindow off;
  // These settings are read at start. With the key protection flag OFF, non-stop video is disabled
  // and unchecked even though its own flag is ON.
  off.folder.writeConfig(QStringLiteral("KorvexSet.cfg"), "Usb_Key_Protection_Flg=OFF\nStream_Protection_Flg=ON\n");
  off.start();
  EXPECT_FALSE(kxt::chkTVStream(off.tab())->isEnabled());
  EXPECT_FALSE(kxt::chkTVStream(off.tab())->isChecked());
}

TEST(PackagingCommands, LogSavedUnderTheProposedNameWithBomAndCrLf) {
  PackWindow w;
  w.start();
  PackagingTab& t = w.tab();
  const QString dir = w.folder.root() + QStringLiteral("logs/");
  QDir().mkpath(dir);
  w.dialogs.saveFolder = dir;
  t.lblScrambleLogOutputClick();
  // The proposed name is "Log_" plus date and time, e.g. Log_2024-01-31_235959 style digits,
  // without an extension.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Log_\\d{4}-\\d\\d-\\d\\d_\\d{6}$"))
                  .match(w.dialogs.proposedSaveName)
                  .hasMatch())
      << w.dialogs.proposedSaveName.toStdString();
  EXPECT_EQ(w.dialogs.saveFilter, QStringLiteral("*.txt"));
  const QString empty = dir + w.dialogs.proposedSaveName + QStringLiteral(".txt");
  // An empty log still writes the UTF-8 byte order mark.
  EXPECT_EQ(kxt::readAll(empty), QByteArray("\xEF\xBB\xBF"));

  kxt::mScrnmbleLog(t)->setPlainText(QStringLiteral("[Converted] a.mp4\n[Error:x] \u3042.mp4"));
  w.dialogs.saveFolder.clear();
  w.dialogs.saveTo = dir + QStringLiteral("notes.log");
  t.lblScrambleLogOutputClick();
  // The chosen "notes.log" is saved as "notes.txt". Line breaks become "\r\n", and the non-ASCII
  // character is written as its three UTF-8 bytes.
  EXPECT_EQ(kxt::readAll(dir + QStringLiteral("notes.txt")),
            QByteArray("\xEF\xBB\xBF[Converted] a.mp4\r\n[Error:x] \xE3\x81\x82.mp4"));
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("notes.log")));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());

  // A failed save names the file and the reason, leaves no file and keeps the log.
  w.dialogs.saveTo = dir + QStringLiteral("missing/Log.txt");
  t.lblScrambleLogOutputClick();
  ASSERT_EQ(w.dialogs.messages.size(), 1);
  EXPECT_TRUE(w.dialogs.messages.at(0).startsWith(dir + QStringLiteral("missing/Log.txt\n")));
  // The missing folder is not created to make the save work.
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("missing")));
  // The log is read back with "\r\n" line breaks, unchanged by the failure.
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] a.mp4\r\n[Error:x] \u3042.mp4"));

  // Cancelled: nothing.
  w.dialogs.saveTo.clear();
  t.lblScrambleLogOutputClick();
  // A cancelled save shows nothing new, so the count stays at the earlier failure's one message.
  EXPECT_EQ(w.dialogs.messages.size(), 1);
  t.lblScrambleLogClearClick();
  EXPECT_EQ(w.log(), QString());
}

// The question comes only when the ".txt" name differs from the chosen name and that file exists.
// "notes", "notes.log" and "notes.TXT" all lead to notes.txt. "notes.txt" itself was confirmed in
// the dialog, and other.txt does not exist.
TEST(PackagingCommands, ALogSavedUnderAnotherNameAsksBeforeReplacingAFile) {
  const QString question = QStringLiteral("\r\nThis file already exists. Do you want to replace it?");
  const struct {
    const char* chosen;
    bool answer;
    bool asked;     // the ".txt" name differs from the chosen one and exists
    bool replaced;  // notes.txt holds the log afterwards
  } cases[] = {
      {"notes.log", false, true, false},  {"notes.log", true, true, true},   {"notes", false, true, false},
      {"notes.TXT", true, true, true},    {"notes.txt", false, false, true},  // the name chosen in the dialog itself
      {"other.log", false, false, false},  // other.txt does not exist: nothing to ask
  };
  for (const auto& c : cases) {
    PackWindow w;
    w.start();
    PackagingTab& t = w.tab();
    const QString dir = w.folder.root() + QStringLiteral("logs/");
    kxt::writeFile(dir + QStringLiteral("notes.txt"), "keep me");
    kxt::mScrnmbleLog(t)->setPlainText(QStringLiteral("[Converted] a.mp4"));
    w.dialogs.saveTo = dir + QString::fromUtf8(c.chosen);
    w.dialogs.yes = c.answer;
    t.lblScrambleLogOutputClick();
    // The file the log goes to is worked out from the chosen name, as the tab does.
    const QString target = kx::forceTxtExtension(w.dialogs.saveTo);
    EXPECT_EQ(w.dialogs.messages, c.asked ? QStringList({dir + QStringLiteral("notes.txt") + question}) : QStringList())
        << c.chosen;
    EXPECT_EQ(kxt::readAll(dir + QStringLiteral("notes.txt")),
              c.replaced ? QByteArray("\xEF\xBB\xBF[Converted] a.mp4") : QByteArray("keep me"))
        << c.chosen;
    // When the user declines, nothing is written, so there is no target to read.
    if (!c.asked || c.answer) {
      EXPECT_EQ(kxt::readAll(target), QByteArray("\xEF\xBB\xBF[Converted] a.mp4")) << c.chosen;
    }
  }
}

TEST(PackagingCommands, ScrambleFromTheMenuOpensTheToolOrSaysItIsMissing) {
  PackWindow w;
  w.start();
  w.form->mScramble->trigger();
  EXPECT_EQ(w.dialogs.messages,
            QStringList({"The packaging tool was not found on the playback USB memory. Please check the USB memory."}));
  w.prepareMedium();
  w.form->mScramble->trigger();
  // With the tool present no new message is added; the count stays at the earlier one.
  EXPECT_EQ(w.dialogs.messages.size(), 1);
  ASSERT_TRUE(kxt::waitUntil([&] { return w.calls().size() == 1; }, 30000));
  // The tool is started with no arguments, and the session keeps its path.
  EXPECT_EQ(w.calls().at(0), QStringList({w.stick + QStringLiteral("tools/Scramble")}));
  EXPECT_EQ(w.form->TabSheet6->session().FScramble, w.stick + QStringLiteral("tools/Scramble"));
}

// Exit and Dismara ends the program with exit code 0 and hides the window. When the medium has the
// eject tool in its bin folder, that tool is also started once, from the menu or from the tab's
// button alike.
TEST(PackagingCommands, ExitAndDismaraClosesWithOrWithoutTheEjectTool) {
  {
    PackWindow w;
    w.start();
    w.form->mDismara->trigger();
    EXPECT_TRUE(w.platform.exited);
    EXPECT_EQ(w.platform.exitCode, 0);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    EXPECT_FALSE(w.form->isVisible());
  }
  {
    PackWindow w;
    w.writeMedium();
    kxt::writeRecordingTool(w.stick + QStringLiteral("bin/DISMARA.exe"), w.records);
    w.start();
    kxt::btnDismara(w.tab())->click();
    EXPECT_TRUE(w.platform.exited);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    ASSERT_TRUE(kxt::waitUntil([&] { return w.calls().size() == 1; }, 30000));
    EXPECT_EQ(w.calls().at(0), QStringList({w.stick + QStringLiteral("bin/DISMARA.exe")}));
  }
}
