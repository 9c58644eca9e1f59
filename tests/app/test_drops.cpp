/*
 * Tests how the window's tabs take files that are dropped on them or chosen through "Add files…":
 * the media list, the PDF list, the packaging memo and the help tab, which takes nothing. Each
 * test builds a DropWindow, which writes a catalogue, a settings file, a language file and a tree
 * of sample files before it starts the window. The tests then drop paths, URLs or raw byte names
 * on a tab's viewport, or hand the harness's dialog a list of chosen files and trigger the action.
 * Results are read back from the tab's list, its rows, the messages the harness's dialogs recorded
 * and, for the remembered folders, the settings file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "help/HelpTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"
#include "support/WindowHarness.h"
#include "util/FileNames.h"

using kxt::Window;

namespace {

const QByteArray kCatalogue =
    "[mp4]\nCONV_TYPE=Video\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.mp4| .MOV\n"
    "Parameter=-i \"%1\" \"%2.mp3\"\n"
    "[none]\nCONV_TYPE=Video\nCONV_ID=2\nLIST_MENU=Nothing accepted\nExe=FFMPeg.exe\ninput_format=\n";

struct DropWindow : Window {
  // All files are written before start(), so they are in place when the window starts.
  DropWindow() : Window(false) {
    folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
    // The packaging tab's accepted types come from this key: its rejection message reads "Accepted
    // types: mp4, pdf".
    folder.writeConfig(QStringLiteral("KorvexSet.cfg"), "Encryption_name_extension=.mp4|.PDF\n");
    folder.writeConfig(QStringLiteral("Korvex_Language_eng.cfg"), "Korvex_Msg04=cannot be added\n");
    // Mixed-case names check the sort order (a before B). notes.txt, noext and Report.pdf.txt
    // match no type. The sub/ folders check that a dropped folder is listed one level deep only.
    for (const char* f : {"in/B.mp4", "in/a.mp4", "in/c.MOV", "in/notes.txt", "in/sub/deep.mp4", "in/noext",
                          "pdf/B.pdf", "pdf/a.pdf", "pdf/Report.PDF", "pdf/Report.pdf.txt", "pdf/sub/deep.pdf",
                          "pack/.-1A2B.mp4", "pack/one.mp4", "pack/two.wav", "pack/three.pdf"})
      kxt::writeFile(folder.path(QString::fromUtf8(f)), "x");
    start();
  }
  // folder.root() must end in a separator, since the relative path is appended directly.
  QString p(const char* relative) const { return folder.root() + QString::fromUtf8(relative); }
};

}  // namespace

// Until a type is chosen, a drop gives one message and adds nothing. Once a type is chosen that
// has no suffixes, a drop gives a second message and still adds nothing.
TEST(Drops, MediaTabNeedsAChosenTypeWithSuffixes) {
  DropWindow w;
  QWidget* list = kxt::ListView2(w.form->TabSheet1)->viewport();
  w.drop(list, {w.p("in/a.mp4"), w.p("in/B.mp4"), w.p("in/c.MOV")});
  EXPECT_EQ(w.dialogs.messages, QStringList({"Select the item you want to transform"}));
  EXPECT_TRUE(w.form->TabSheet1->FFMList().isEmpty());

  w.chooseType(w.typeRow(QStringLiteral("2")));
  // Confirms that the type really took hold, so the next message comes from the empty suffix list
  // and not from a missing choice.
  ASSERT_EQ(w.form->TabSheet1->session().LExe, QStringLiteral("FFMPeg.exe"));
  w.drop(list, {w.p("in/a.mp4"), w.p("in/B.mp4")});
  EXPECT_EQ(w.dialogs.messages.last(), QStringLiteral("Selected the item Input_Format Error"));
  // Exactly two messages: the second drop added only the Input_Format error.
  EXPECT_EQ(w.dialogs.messages.size(), 2);
  EXPECT_TRUE(w.form->TabSheet1->FFMList().isEmpty());
}

// Dropped files are sorted without regard to case (c, B, a gives a, B, c). Files of other types
// leave no message, and each row starts numbered and "Waiting...".
TEST(Drops, MediaTabSortsFiltersAndListsFoldersOneLevelDeep) {
  DropWindow w;
  w.chooseType(w.typeRow(QStringLiteral("1")));
  EXPECT_EQ(w.form->TabSheet1->session().SuffixList, QStringList({".mp4", ".mov"}));
  w.drop(kxt::ListView2(w.form->TabSheet1)->viewport(),
         {w.p("in/c.MOV"), w.p("in/B.mp4"), w.p("in/a.mp4"), w.p("in/notes.txt")});
  EXPECT_EQ(w.form->TabSheet1->FFMList(), QStringList({w.p("in/a.mp4"), w.p("in/B.mp4"), w.p("in/c.MOV")}));
  EXPECT_EQ(w.waitingRows(0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting...", "Waiting...", "Waiting..."}));

  w.form->TabSheet1->btnFFMClearClick();
  w.drop(kxt::ListView2(w.form->TabSheet1)->viewport(), {w.p("in")});
  QStringList got = w.form->TabSheet1->FFMList();
  got.sort();
  EXPECT_EQ(got, QStringList({w.p("in/B.mp4"), w.p("in/a.mp4"), w.p("in/c.MOV")}));
  EXPECT_EQ(w.dialogs.messages, QStringList());
}

// The PDF list keeps duplicates: a.pdf dropped twice gives two rows. Report.pdf.txt is refused
// because only the last suffix counts.
TEST(Drops, PdfTabAddsNumberedRows) {
  DropWindow w;
  w.form->PageControl1->setCurrentIndex(1);
  PdfTab* t = w.form->TabSheet2;
  w.drop(kxt::pdfListView(t)->viewport(),
         {w.p("pdf/B.pdf"), w.p("pdf/a.pdf"), w.p("pdf/Report.pdf.txt"), w.p("pdf/a.pdf")});
  EXPECT_EQ(w.form->TabSheet2->pdfList(), QStringList({w.p("pdf/a.pdf"), w.p("pdf/a.pdf"), w.p("pdf/B.pdf")}));
  ASSERT_EQ(kxt::rowCount(kxt::pdfListView(t)), 3);
  EXPECT_EQ(kxt::cellText(kxt::pdfListView(t), 2, 0), QStringLiteral("3"));
  EXPECT_EQ(kxt::cellText(kxt::pdfListView(t), 2, 2), QStringLiteral("Waiting..."));
  // The folder adds three more rows (a.pdf, B.pdf, Report.PDF), so uppercase .PDF is accepted and
  // nothing is taken from pdf/sub.
  w.drop(kxt::pdfListView(t)->viewport(), {w.p("pdf")});
  EXPECT_EQ(w.form->TabSheet2->pdfList().size(), 6);  // a, B and Report.PDF; nothing from sub/
  EXPECT_FALSE(w.form->TabSheet2->pdfList().contains(w.p("pdf/sub/deep.pdf")));
  EXPECT_TRUE(w.form->TabSheet2->pdfList().contains(w.p("pdf/Report.PDF")));
}

// File managers write a file's address with or without "localhost"; both name the same path.
// A file on another host is no drop for Korvex.
TEST(Drops, AddressesWithLocalhostNameTheSamePath) {
  DropWindow w;
  w.form->PageControl1->setCurrentIndex(1);
  PdfTab* t = w.form->TabSheet2;
  w.dropUrls(kxt::pdfListView(t)->viewport(), {QUrl(QStringLiteral("file://localhost") + w.p("pdf/a.pdf"))});
  EXPECT_EQ(t->pdfList(), QStringList({w.p("pdf/a.pdf")}));
  w.dropUrls(kxt::pdfListView(t)->viewport(), {QUrl(QStringLiteral("file://server") + w.p("pdf/B.pdf"))});
  EXPECT_EQ(t->pdfList(), QStringList({w.p("pdf/a.pdf")}));
}

TEST(Drops, PackagingTabOffersFilesOnly) {
  DropWindow w;
  w.form->PageControl1->setCurrentIndex(2);
  QPlainTextEdit* memo = kxt::mInputFiles(w.form->TabSheet6);
  // Neither the folder nor ".-1A2B.mp4", though it ends in .mp4, reaches the memo, and neither is
  // reported.
  w.drop(memo->viewport(), {w.p("pack"), w.p("pack/.-1A2B.mp4")});
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  w.drop(memo->viewport(), {w.p("pack/one.mp4"), w.p("pack/two.wav"), w.p("pack/three.pdf")});
  EXPECT_EQ(memo->toPlainText(), w.p("pack/one.mp4") + QLatin1Char('\n') + w.p("pack/three.pdf"));
  // A rejected name is followed by the language file's Korvex_Msg04 text and the accepted types,
  // joined with "\r\n".
  EXPECT_EQ(w.dialogs.messages, QStringList({"two.wav\r\ncannot be added\r\nAccepted types: mp4, pdf"}));
}

TEST(Drops, HelpTabTakesNothing) {
  DropWindow w;
  w.form->PageControl1->setCurrentIndex(3);
  // The drop goes to the help tab's own widget, so neither list may change.
  w.drop(w.form->TabSheet5, {w.p("in/a.mp4"), w.p("pdf/a.pdf")});
  EXPECT_TRUE(w.form->TabSheet1->FFMList().isEmpty());
  EXPECT_TRUE(w.form->TabSheet2->pdfList().isEmpty());
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

TEST(Drops, NamesThatAreNotValidTextAreNamedInAMessage) {
  DropWindow w;
  w.chooseType(w.typeRow(QStringLiteral("1")));
  // Names are built as raw bytes with bytes that are not valid text, so they can only be dropped
  // through dropBytes.
  const QByteArray in = QFile::encodeName(w.p("raw"));
  ASSERT_TRUE(QDir().mkpath(w.p("raw/folder")));
  for (const QByteArray& name : {QByteArray("bad\xff.mp4"), QByteArray("ok.mp4"), QByteArray("folder/inner\xe9.mp4"),
                                 QByteArray("folder/fine.mp4"), QByteArray("folder/other\xff.txt")})
    ASSERT_TRUE(kxt::writeRawFile(in + '/' + name, "x")) << name.constData();

  w.dropBytes(kxt::ListView2(w.form->TabSheet1)->viewport(), {in + "/bad\xff.mp4", in + "/ok.mp4", in + "/folder"});
  // Unusable names are neither queued nor silently dropped. Valid names are still taken, including
  // fine.mp4 from one level into the folder. The message lists each unusable name with its bad
  // bytes written as \xFF-style escapes.
  EXPECT_EQ(w.form->TabSheet1->FFMList(), QStringList({w.p("raw/folder/fine.mp4"), w.p("raw/ok.mp4")}));
  // One message names every file the tab would have taken; the .txt file is not one of them.
  EXPECT_EQ(w.dialogs.messages,
            QStringList({kx::unusableNamesMessage({w.p("raw/folder/inner\\xE9.mp4"), w.p("raw/bad\\xFF.mp4")})}));

  w.form->PageControl1->setCurrentIndex(2);
  // The packaging memo refuses such a name with the same message and stays empty.
  w.dropBytes(kxt::mInputFiles(w.form->TabSheet6), {in + "/bad\xff.mp4"});
  EXPECT_EQ(w.dialogs.messages.last(), kx::unusableNamesMessage({w.p("raw/bad\\xFF.mp4")}));
  EXPECT_TRUE(kxt::mInputFiles(w.form->TabSheet6)->toPlainText().isEmpty());
}

TEST(Drops, AStartFileThatIsNotValidTextIsNamedAndNothingIsQueued) {
  // A plain Window is used here: the unusable name arrives as a start file, not as a drop.
  Window w;
  const QByteArray path = QFile::encodeName(w.folder.root()) + "clip\xff.mp4";
  ASSERT_TRUE(kxt::writeRawFile(path, "x"));
  w.platform.otherCopyRunning = true;  // a start file is a reason to open a second window
  TForm4& f = w.startWithBytes({path});
  ASSERT_TRUE(f.started());
  EXPECT_EQ(w.dialogs.messages, QStringList({kx::unusableNamesMessage({w.folder.root() + "clip\\xFF.mp4"})}));
  // With its only start file refused, the window starts as it would without one: no rows, no
  // lumatoFile and the combo box at index 0.
  EXPECT_EQ(kxt::rowCount(kxt::ListView2(f.TabSheet1)), 0);
  EXPECT_TRUE(f.TabSheet1->FFMList().isEmpty());
  EXPECT_TRUE(f.st.lumatoFile.isEmpty());
  EXPECT_EQ(kxt::ComboBox1(f.TabSheet1)->currentIndex(), 0);  // the whole catalogue, as without a file
}

TEST(Drops, TheMessageForUnusableNamesIsInTheUsersLanguage) {
  // The window is started with the "JPN" language, and the message must use the Japanese text with
  // a full-width colon before the path.
  Window w(true, QStringLiteral("JPN"));
  const QByteArray path = QFile::encodeName(w.folder.root()) + "clip\xff.mp4";
  ASSERT_TRUE(kxt::writeRawFile(path, "x"));
  w.platform.otherCopyRunning = true;
  ASSERT_TRUE(w.startWithBytes({path}).started());
  ASSERT_EQ(w.dialogs.messages.size(), 1);
  EXPECT_TRUE(w.dialogs.messages[0].startsWith(QStringLiteral("次のファイル名は")))
      << w.dialogs.messages[0].toStdString();
  EXPECT_TRUE(
      w.dialogs.messages[0].endsWith(QStringLiteral("：\n") + w.folder.root() + QStringLiteral("clip\\xFF.mp4")));
}

// "Add files…" (Ctrl+O) hands the files chosen in the file dialog to the list of the tab in
// front by that list's rules, sorted as a drop is; the chosen files a list does not take are
// named, with the reason of the language file.
TEST(AddFiles, EachListTakesTheChosenFilesByItsRules) {
  DropWindow w;
  TForm4& f = *w.form;
  w.chooseType(w.typeRow(QStringLiteral("1")));
  // Each case gives a tab, the files the dialog returns, a reader for that tab's list, the
  // expected list and the one expected message.
  const struct {
    int tab;
    QStringList chosen;
    std::function<QStringList()> list;
    QStringList taken;
    const char* message;  // null: none
  } cases[] = {
      {0,
       {w.p("in/c.MOV"), w.p("in/notes.txt"), w.p("in/B.mp4"), w.p("in/a.mp4")},
       [&] { return f.TabSheet1->FFMList(); },
       {w.p("in/a.mp4"), w.p("in/B.mp4"), w.p("in/c.MOV")},
       "notes.txt\r\ncannot be added\r\nAccepted types: mp4, mov"},
      {1,
       {w.p("pdf/Report.PDF"), w.p("pdf/Report.pdf.txt"), w.p("pdf/a.pdf")},
       [&] { return f.TabSheet2->pdfList(); },
       {w.p("pdf/a.pdf"), w.p("pdf/Report.PDF")},
       "Report.pdf.txt\r\ncannot be added\r\nAccepted types: pdf"},
      {1,
       {w.p("pdf/B.pdf"), w.p("in/notes.txt"), w.p("in/a.mp4")},
       [&] { return f.TabSheet2->pdfList(); },
       {w.p("pdf/a.pdf"), w.p("pdf/Report.PDF"), w.p("pdf/B.pdf")},
       "a.mp4\r\nnotes.txt\r\ncannot be added\r\nAccepted types: pdf"},
      {2,
       {w.p("pack/one.mp4"), w.p("pack/two.wav")},
       [&] { return f.TabSheet6->inputPaths(); },
       {w.p("pack/one.mp4")},
       "two.wav\r\ncannot be added\r\nAccepted types: mp4, pdf"},
  };
  // Cases run in order on one window, so the second tab-1 case sees the rows of the first. Newly
  // chosen files are appended after the rows already there, sorted only among themselves, and
  // refused names are listed sorted.
  for (const auto& c : cases) {
    f.PageControl1->setCurrentIndex(c.tab);
    // The Ctrl+O shortcut reaches the window only while it is the active window.
    QApplication::setActiveWindow(&f);
    // Cleared so each case compares only its own messages.
    w.dialogs.messages.clear();
    w.dialogs.files = c.chosen;
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(c.list(), c.taken) << "tab " << c.tab;
    EXPECT_EQ(w.dialogs.messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
        << "tab " << c.tab;
  }
  // One dialog per case, four in all.
  EXPECT_EQ(w.dialogs.filesAsked, 4);
}

// The media tab asks for a type with suffixes before it opens the dialog, with a drop's
// messages; then the menu and a click on the drop hint open the same dialog. Cancelling adds
// nothing.
TEST(AddFiles, TheMediaTabNeedsAChosenTypeFirstAndItsDropHintOpensTheDialog) {
  DropWindow w;
  TForm4& f = *w.form;
  w.dialogs.files = QStringList{w.p("in/a.mp4")};
  // With no type chosen, and then with a type that has no suffixes, the action shows a drop's
  // messages and never opens the dialog (filesAsked stays 0).
  f.mAddFiles->trigger();
  w.chooseType(w.typeRow(QStringLiteral("2")));
  f.mAddFiles->trigger();
  EXPECT_EQ(w.dialogs.messages,
            QStringList({"Select the item you want to transform", "Selected the item Input_Format Error"}));
  EXPECT_EQ(w.dialogs.filesAsked, 0);
  EXPECT_TRUE(f.TabSheet1->FFMList().isEmpty());

  w.chooseType(w.typeRow(QStringLiteral("1")));
  // Clicking the drop hint opens the same dialog as the menu item.
  QTest::mouseClick(kxt::lblDAndD(f.TabSheet1), Qt::LeftButton);
  EXPECT_EQ(w.dialogs.filesAsked, 1);
  EXPECT_EQ(f.TabSheet1->FFMList(), QStringList({w.p("in/a.mp4")}));
  // An empty file list stands for a cancelled dialog: filesAsked rises, but rows and messages stay
  // as they were.
  w.dialogs.files.clear();
  f.mAddFiles->trigger();
  EXPECT_EQ(w.dialogs.filesAsked, 2);
  EXPECT_EQ(f.TabSheet1->FFMList(), QStringList({w.p("in/a.mp4")}));
  EXPECT_EQ(w.dialogs.messages.size(), 2);
}

// The help tab has no list: the menu item is off while it is in front.
TEST(AddFiles, TheHelpTabHasNoListToAddTo) {
  DropWindow w;
  TForm4& f = *w.form;
  // Ctrl+O is the action's shortcut, and the action comes first in the menu.
  EXPECT_EQ(f.mAddFiles->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(f.mMenu->actions().first(), f.mAddFiles);
  // Tab 3 is the help tab: the action is disabled there and enabled again on a list tab.
  f.PageControl1->setCurrentIndex(3);
  EXPECT_FALSE(f.mAddFiles->isEnabled());
  f.PageControl1->setCurrentIndex(1);
  EXPECT_TRUE(f.mAddFiles->isEnabled());
}

// Each tab's dialog is titled with its purpose, offers the tab's types and every file, and opens
// in the folder the tab last took files from; that folder is kept in the settings file.
TEST(AddFiles, TheDialogIsFilteredAndRemembersTheFolderOfEachTab) {
  DropWindow w;
  TForm4& f = *w.form;
  w.chooseType(w.typeRow(QStringLiteral("1")));
  const struct {
    int tab;
    const char* title;
    QStringList filters;
    const char* chosen;
  } cases[] = {
      {0, "Add video or audio files to convert", {"Accepted files (*.mp4 *.mov)", "All files (*)"}, "in/a.mp4"},
      {1, "Add PDF files to turn into images", {"Accepted files (*.pdf)", "All files (*)"}, "pdf/sub/deep.pdf"},
      {2, "Add source files to protect", {"Accepted files (*.mp4 *.pdf)", "All files (*)"}, "pack/one.mp4"},
  };
  // On the first open, each tab starts in the home folder, even after another tab has taken files
  // from elsewhere.
  for (const auto& c : cases) {
    f.PageControl1->setCurrentIndex(c.tab);
    w.dialogs.files = {w.p(c.chosen)};
    f.mAddFiles->trigger();
    EXPECT_EQ(w.dialogs.filesTitle, QString::fromUtf8(c.title)) << c.tab;
    EXPECT_EQ(w.dialogs.filesFilters, c.filters) << c.tab;
    // The first time: the home folder, whatever another tab chose.
    EXPECT_EQ(w.dialogs.filesFolder, w.platform.home) << c.tab;
  }
  // On the second open, each tab opens in the folder of the file it last took; for the PDF tab
  // this is pdf/sub.
  for (const auto& c : cases) {
    f.PageControl1->setCurrentIndex(c.tab);
    w.dialogs.files.clear();
    f.mAddFiles->trigger();
    EXPECT_EQ(w.dialogs.filesFolder, QFileInfo(w.p(c.chosen)).absolutePath()) << c.tab;
  }
  // Cancelling keeps the folder.
  f.PageControl1->setCurrentIndex(0);
  // dialogs.files is still empty from the last loop, so this is a cancel, and the media tab keeps
  // "in".
  f.mAddFiles->trigger();
  EXPECT_EQ(w.dialogs.filesFolder, w.p("in"));

  // Kept in the settings file as soon as it is chosen, so a crash loses none of them.
  const QByteArray settings = kxt::readAll(w.folder.configDir() + QStringLiteral("KorvexSet.cfg"));
  // Each tab's folder has its own key, and each line ends with "\r\n".
  EXPECT_TRUE(settings.contains(("AddFiles_Folder_Media=" + w.p("in") + "\r\n").toUtf8())) << settings.constData();
  EXPECT_TRUE(settings.contains(("AddFiles_Folder_Pdf=" + w.p("pdf/sub") + "\r\n").toUtf8())) << settings.constData();
  EXPECT_TRUE(settings.contains(("AddFiles_Folder_Packaging=" + w.p("pack") + "\r\n").toUtf8()))
      << settings.constData();
  f.close();

  // The next start opens each dialog where the last one left off.
  Window again(false);
  // A second window is started on the saved settings alone, to show that the folders survive a
  // restart.
  again.folder.writeConfig(QStringLiteral("KorvexSet.cfg"), settings);
  TForm4& g = again.start();
  // The tabs are finished before the PDF tab is used.
  g.finishTabs();
  g.PageControl1->setCurrentIndex(1);
  g.mAddFiles->trigger();
  EXPECT_EQ(again.dialogs.filesFolder, w.p("pdf/sub"));
}
