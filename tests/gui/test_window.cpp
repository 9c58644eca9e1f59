/*
 * Tests for the main window, run through the harness Window. start() builds a TForm4 from optional
 * start arguments. The harness fakes the platform: another running copy, exit and exit code. It
 * also fakes the program folder with its config files, and it records messages in
 * dialogs.messages. Judging by these tests, Window(false) gives a folder without the animation
 * files and the default Window provides them. Each test reads the window's widgets and its st
 * state after driving tabs, menus or handlers directly, and some also read the settings file on
 * disk.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "gui/WindowHarness.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"

using kxt::Window;

// With no settings file the window falls back to fixed texts, a fixed size, four top tabs with the
// first selected, default radio and check states, and no message.
TEST(Window, StartsWithItsBuiltInTextsWhenNothingIsConfigured) {
  Window w(false);
  TForm4& f = w.start();
  ASSERT_TRUE(f.started());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Korvex"));
  EXPECT_EQ(f.centralWidget()->size(), QSize(857, 601));
  ASSERT_EQ(f.PageControl1->count(), 4);
  EXPECT_EQ(f.PageControl1->tabText(0), QStringLiteral("    動画 / オーディオ変換    "));
  EXPECT_EQ(f.PageControl1->tabText(1), QStringLiteral("    PDF / 画像変換    "));
  EXPECT_EQ(f.PageControl1->tabText(2), QStringLiteral("    Scrambleパラメタ    "));
  EXPECT_EQ(f.PageControl1->tabText(3), QStringLiteral("    TAMBORIX    "));
  EXPECT_EQ(f.PageControl1->currentIndex(), 0);
  EXPECT_EQ(f.mMenu->title(), QStringLiteral("Menu"));
  EXPECT_EQ(f.mDismara->text(), QStringLiteral("Exit && Dismara"));
  EXPECT_EQ(f.TabSheet6->chkTVStream->text(), QStringLiteral("non-stop video\u3000(映像の停止・先送り等の禁止)"));
  EXPECT_EQ(f.TabSheet6->raContent->text(), QStringLiteral("USB標準フォルダ\u3000\u3000"));
  EXPECT_EQ(f.TabSheet6->raMyContent->text(), QStringLiteral("USB作業フォルダ "));
  EXPECT_TRUE(f.TabSheet1->raFFMSame->isChecked());
  // The user output path defaults to the drive root followed by MyContent.
  EXPECT_EQ(f.TabSheet1->ediFFMUserPath->text(), w.folder.driveRoot() + QStringLiteral("MyContent"));
  // A grey base means no conversion type is chosen yet; the colour test below shows it turning
  // white once one is.
  EXPECT_EQ(f.TabSheet1->ListView2->palette().color(QPalette::Base), QColor(227, 227, 227));
  EXPECT_TRUE(f.TabSheet2->lblTotalProgress->text().isEmpty());
  EXPECT_TRUE(f.TabSheet1->ProgressBar1->isHidden());
  EXPECT_EQ(f.st.PDFiumDllDir, w.folder.programDir() + QStringLiteral("ConvertConfig"));
  EXPECT_EQ(f.st.FGIFState, QStringLiteral("0"));
  EXPECT_TRUE(f.TabSheet1->Image1->movie() == nullptr);  // no animation files: nothing shown
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  EXPECT_TRUE(f.TabSheet6->chkAutoDetection->isChecked());
  EXPECT_EQ(f.TabSheet1->ListView1->topLevelItemCount(), 0);
}

// A start file lets the window open even while another copy runs, and only the first argument is
// queued; "ignored" never reaches FFMList.
TEST(Window, StartFileIsQueuedAndSkipsTheSingleInstanceRule) {
  Window w;
  w.platform.otherCopyRunning = true;
  TForm4& f = w.start({QStringLiteral("/movies/clip.mp4"), QStringLiteral("ignored")});
  ASSERT_TRUE(f.started());
  EXPECT_FALSE(w.platform.exited);
  // waitingRows takes a column: 0 is the row number, 1 the path, 2 the state.
  EXPECT_EQ(w.waitingRows(0), QStringList({"1"}));
  EXPECT_EQ(w.waitingRows(1), QStringList({"/movies/clip.mp4"}));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting..."}));
  EXPECT_EQ(f.st.FFMList, QStringList({"/movies/clip.mp4"}));
  EXPECT_EQ(f.TabSheet1->ListView2->palette().color(QPalette::Base), QColor(Qt::white));
  // The start file narrows the type list, and no category is selected.
  EXPECT_EQ(f.TabSheet1->ComboBox1->currentIndex(), -1);
  // Every type still listed names .mp4 in column 5.
  for (int i = 0; i < f.TabSheet1->ListView1->topLevelItemCount(); ++i)
    EXPECT_TRUE(f.TabSheet1->ListView1->topLevelItem(i)->text(5).contains(QStringLiteral(".mp4")));
}

// Both no argument and a folder argument count as no file, so the second copy never starts, exits
// with 0 and stays hidden.
TEST(Window, SecondCopyWithoutAFileEndsAtOnce) {
  for (const char* arg : {"", "/movies"}) {
    Window w;
    w.platform.otherCopyRunning = true;
    // An empty C string yields no argument at all rather than one empty argument.
    TForm4& f = w.start(*arg ? QStringList{QString::fromUtf8(arg)} : QStringList{});
    EXPECT_FALSE(f.started()) << arg;
    EXPECT_TRUE(w.platform.exited);
    EXPECT_EQ(w.platform.exitCode, 0);
    EXPECT_FALSE(f.isVisible());
  }
}

// bSetSaveFlg is -1 outside the packaging tab and 0 inside it. Leaving the tab writes the file
// once with a BOM and CRLF endings, and the Usb key comes back in different case. Choosing
// raMyContent gives SavePath_Type=2 and an empty SavePath_Value.
TEST(Window, LeavingThePackagingTabSavesOnce) {
  Window w(false);
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"), "usb_key_protection_flg=on\nSavePath_Type=1\n");
  TForm4& f = w.start();
  const QString path = w.folder.configDir() + QStringLiteral("KorvexSet.cfg");
  EXPECT_EQ(f.st.bSetSaveFlg, -1);
  f.PageControl1->setCurrentIndex(2);
  EXPECT_EQ(f.st.iTabIndex, 2);
  EXPECT_EQ(f.st.bSetSaveFlg, 0);
  f.TabSheet6->raMyContent->setChecked(true);
  f.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(f.st.iTabIndex, 0);
  EXPECT_EQ(f.st.bSetSaveFlg, -1);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF"
                                           "Usb_Key_Protection_Flg=ON\r\nSavePath_Type=2\r\nSavePath_Value=\r\n"));

  // The marker shows whether anything writes again; tabs 1, 3 and 0 never enter tab 2, so nothing
  // is saved.
  kxt::writeFile(path, "untouched\n");
  for (int tab : {1, 3, 0}) f.PageControl1->setCurrentIndex(tab);
  EXPECT_EQ(f.st.iTabIndex, 0);
  EXPECT_EQ(kxt::readAll(path), QByteArray("untouched\n"));

  // After closing, the file holds the marker line again, now with a BOM and CRLF.
  f.close();
  EXPECT_TRUE(w.platform.exited);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF"
                                           "untouched\r\n"));
}

// A missing settings file stays missing through entering the packaging tab, leaving it and
// closing, and nothing is reported.
TEST(Window, NoSettingsFileIsEverCreated) {
  Window w;
  w.folder.removeConfig(QStringLiteral("KorvexSet.cfg"));
  TForm4& f = w.start();
  f.PageControl1->setCurrentIndex(2);
  f.PageControl1->setCurrentIndex(1);
  f.close();
  EXPECT_FALSE(QFileInfo::exists(w.folder.configDir() + QStringLiteral("KorvexSet.cfg")));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

// Usb OFF clears auto-detection, and Stream ON still leaves chkTVStream disabled and unchecked.
// SavePath_Type=3 selects raUserSet with the value kept, spaces included, and the extensions are
// split on '|'.
TEST(Window, SettingsAreAppliedToThePackagingTab) {
  Window w(false);
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"),
                       "Encryption_name_extension=.mp4|.PDF\nUsb_Key_Protection_Flg=OFF\nStream_Protection_Flg=ON\n"
                       "SavePath_Type=3\nSavePath_Value= /out \n");
  TForm4& f = w.start();
  EXPECT_FALSE(f.TabSheet6->chkAutoDetection->isChecked());
  EXPECT_FALSE(f.TabSheet6->chkTVStream->isEnabled());
  EXPECT_FALSE(f.TabSheet6->chkTVStream->isChecked());
  EXPECT_TRUE(f.TabSheet6->raUserSet->isChecked());
  EXPECT_EQ(f.TabSheet6->ediUserSet->text(), QStringLiteral(" /out "));
  EXPECT_EQ(f.st.Encryption_name_extensionList, QStringList({".mp4", ".PDF"}));
}

// ComboBox1Change is called after setCurrentIndex because setting the index alone is not relied on
// to repaint the list.
TEST(Window, WaitingListColourFollowsTheChoices) {
  const QColor grey(227, 227, 227);
  const QColor white(Qt::white);
  {
    Window w;
    TForm4& f = w.start();
    EXPECT_EQ(w.paintedWaitingListColour(), grey);
    w.chooseType(w.typeRow(QStringLiteral("1")));
    EXPECT_EQ(w.paintedWaitingListColour(), white);
    f.TabSheet1->ComboBox1->setCurrentIndex(1);
    f.TabSheet1->ComboBox1Change();
    EXPECT_EQ(w.paintedWaitingListColour(), grey);
  }
  {
    Window w;
    // The start file alone is enough to make the list white; choosing the Video category turns it
    // grey again.
    TForm4& f = w.start({w.folder.path(QStringLiteral("clip.mp4"))});
    EXPECT_EQ(w.paintedWaitingListColour(), white);
    f.TabSheet1->ComboBox1->setCurrentIndex(f.TabSheet1->ComboBox1->findText(QStringLiteral("Video")));
    f.TabSheet1->ComboBox1Change();
    EXPECT_EQ(w.paintedWaitingListColour(), grey);
  }
}

// The copy in the per-user folder wins over the one beside the program. Its OFF and /own are
// shown, the save goes only to it, and the file beside the program keeps its exact bytes.
TEST(Window, APerUserSettingsCopyIsReadAndWrittenInsteadOfTheOneBesideTheProgram) {
  Window w(false);
  const QByteArray beside = "Usb_Key_Protection_Flg=ON\nSavePath_Type=1\n";
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"), beside);
  const QString perUser = w.platform.userConfigDir() + QStringLiteral("KorvexSet.cfg");
  kxt::writeFile(w.folder.path(QStringLiteral("config/korvex/KorvexSet.cfg")),
                 "Usb_Key_Protection_Flg=OFF\nSavePath_Type=3\nSavePath_Value=/own\n");
  TForm4& f = w.start();
  EXPECT_FALSE(f.TabSheet6->chkAutoDetection->isChecked());
  EXPECT_EQ(f.TabSheet6->ediUserSet->text(), QStringLiteral("/own"));
  f.PageControl1->setCurrentIndex(2);
  f.TabSheet6->raMyContent->setChecked(true);
  f.close();
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  EXPECT_EQ(kxt::readAll(perUser), QByteArray("\xEF\xBB\xBF"
                                              "Usb_Key_Protection_Flg=OFF\r\nSavePath_Type=2\r\nSavePath_Value=\r\n"));
  EXPECT_EQ(kxt::readAll(w.folder.configDir() + QStringLiteral("KorvexSet.cfg")), beside);
}

// Only index 0 of the inner PageControl2 shows the drop hint.
TEST(Window, InnerTabShowsTheDropHintOnlyOnTheWaitingList) {
  Window w(false);
  TForm4& f = w.start();
  f.TabSheet1->PageControl2->setCurrentIndex(1);
  EXPECT_FALSE(f.TabSheet1->lblDAndD->isVisible());
  f.TabSheet1->PageControl2->setCurrentIndex(0);
  EXPECT_TRUE(f.TabSheet1->lblDAndD->isVisible());
}

// Reloading a broken Run animation keeps the waiting movie and gives exactly one message, which
// starts with the file's path. A missing Finish animation also leaves the waiting movie in place.
TEST(Window, AnimationsLoadFromConvertConfigAndABrokenOneIsReported) {
  Window w;
  TForm4& f = w.start();
  ASSERT_NE(f.TabSheet1->Image1->movie(), nullptr);
  EXPECT_EQ(f.TabSheet1->Image1->movie()->fileName(), w.folder.configDir() + QStringLiteral("Korvex_status_Wait.gif"));
  ASSERT_NE(f.TabSheet6->Image2->movie(), nullptr);
  QMovie* waiting = f.TabSheet1->Image1->movie();
  w.folder.writeConfig(QStringLiteral("Korvex_status_Run.gif"), "not a picture");
  f.TabSheet1->LoadGifTwo();
  EXPECT_EQ(f.TabSheet1->Image1->movie(), waiting);
  ASSERT_EQ(w.dialogs.messages.size(), 1);
  EXPECT_TRUE(w.dialogs.messages[0].startsWith(w.folder.configDir() + QStringLiteral("Korvex_status_Run.gif")));
  w.folder.removeConfig(QStringLiteral("Korvex_status_Finish.gif"));
  f.TabSheet1->LoadGifThree();
  EXPECT_EQ(f.TabSheet1->Image1->movie(), waiting);
}

// Exit from the menu goes through the close handler, so the window hides and the platform exits
// with 0.
TEST(Window, MenuExitClosesTheWindowThroughTheCloseHandler) {
  Window w(false);
  TForm4& f = w.start();
  f.mExit->trigger();
  EXPECT_TRUE(w.platform.exited);
  EXPECT_EQ(w.platform.exitCode, 0);
  EXPECT_FALSE(f.isVisible());
}
