/*
 * Tests for the main window, run through the kxt::Window harness, which stands in for the
 * platform, the dialogs and the program's folder. They check start-up defaults, the
 * single-instance rule and the show socket, and how the packaging settings file is read and
 * written back. They also cover the type list, the PDF list, the status animations and the fonts
 * used for names. Each test builds a fresh harness, optionally writes config files into its
 * folder, calls start() and then drives the tabs of PageControl1 directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include "support/WindowHarness.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"
#include "util/FileNames.h"

using kxt::Window;

TEST(Window, StartsWithItsBuiltInTextsWhenNothingIsConfigured) {
  // With false the harness supplies no language texts, so every caption checked below is the
  // control's built-in one: Japanese tab captions, English menu items.
  Window w(false);
  TForm4& f = w.start();
  ASSERT_TRUE(f.started());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Korvex"));
  // The client area starts at the fixed design size, 857 by 601.
  EXPECT_EQ(f.centralWidget()->size(), QSize(857, 601));
  ASSERT_EQ(f.PageControl1->count(), 4);
  // Tab captions keep their four leading and trailing spaces.
  EXPECT_EQ(f.PageControl1->tabText(0), QStringLiteral("    動画 / オーディオ変換    "));
  EXPECT_EQ(f.PageControl1->tabText(1), QStringLiteral("    PDF / 画像変換    "));
  EXPECT_EQ(f.PageControl1->tabText(2), QStringLiteral("    Scrambleパラメタ    "));
  EXPECT_EQ(f.PageControl1->tabText(3), QStringLiteral("    TAMBORIX    "));
  EXPECT_EQ(f.PageControl1->currentIndex(), 0);
  // "Menu", with Alt+M.
  EXPECT_EQ(f.mMenu->title(), QStringLiteral("&Menu"));
  EXPECT_EQ(f.mDismara->text(), QStringLiteral("Exit && Dismara"));
  EXPECT_EQ(f.mAddFiles->text(), QStringLiteral("Add files…"));
  EXPECT_EQ(kxt::chkTVStream(f.TabSheet6)->text(), QStringLiteral("non-stop video\u3000(映像の停止・先送り等の禁止)"));
  EXPECT_EQ(kxt::raContent(f.TabSheet6)->text(), QStringLiteral("USB標準フォルダ\u3000\u3000"));
  EXPECT_EQ(kxt::raMyContent(f.TabSheet6)->text(), QStringLiteral("USB作業フォルダ "));
  EXPECT_TRUE(kxt::raFFMSame(f.TabSheet1)->isChecked());
  // Without settings, the user output folder defaults to the drive root joined with MyContent.
  EXPECT_EQ(kxt::ediFFMUserPath(f.TabSheet1)->text(), w.folder.driveRoot() + QStringLiteral("MyContent"));
  // Grey base colour: no conversion type is chosen yet, so the waiting list cannot take files (see
  // WaitingListColourFollowsTheChoices).
  EXPECT_EQ(kxt::ListView2(f.TabSheet1)->palette().color(QPalette::Base), QColor(227, 227, 227));
  EXPECT_TRUE(kxt::lblTotalProgress(f.TabSheet2)->text().isEmpty());
  EXPECT_TRUE(kxt::ProgressBar1(f.TabSheet1)->isHidden());
  // The PDF library directory is derived from the program directory, not the config directory.
  EXPECT_EQ(f.st.PDFiumDllDir, w.folder.programDir() + QStringLiteral("ConvertConfig"));
  EXPECT_EQ(f.TabSheet1->session().FGIFState, QStringLiteral("0"));
  EXPECT_TRUE(kxt::Image1(f.TabSheet1)->movie() == nullptr);  // no animation files: nothing shown
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  EXPECT_TRUE(kxt::chkAutoDetection(f.TabSheet6)->isChecked());
  // The harness wrote no catalogue, so the type list has no rows.
  EXPECT_EQ(kxt::ListView1(f.TabSheet1)->topLevelItemCount(), 0);
}

TEST(Window, StartFileIsQueuedAndSkipsTheSingleInstanceRule) {
  Window w;
  // Even though another copy is reported as running, a file argument makes this copy start anyway.
  w.platform.otherCopyRunning = true;
  // Only the first argument is queued; the second never reaches the waiting list.
  TForm4& f = w.start({QStringLiteral("/movies/clip.mp4"), QStringLiteral("ignored")});
  ASSERT_TRUE(f.started());
  EXPECT_FALSE(w.platform.exited);
  // waitingRows(n) reads column n of the waiting list: the row number, then the path, then the
  // state.
  EXPECT_EQ(w.waitingRows(0), QStringList({"1"}));
  EXPECT_EQ(w.waitingRows(1), QStringList({"/movies/clip.mp4"}));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting..."}));
  EXPECT_EQ(f.TabSheet1->FFMList(), QStringList({"/movies/clip.mp4"}));
  // Once a file is queued the list turns white, the colour that means it accepts files.
  EXPECT_EQ(kxt::ListView2(f.TabSheet1)->palette().color(QPalette::Base), QColor(Qt::white));
  // The start file narrows the type list, and no category is selected.
  EXPECT_EQ(kxt::ComboBox1(f.TabSheet1)->currentIndex(), -1);
  // Every row left after the narrowing names .mp4 in column 5.
  for (int i = 0; i < kxt::ListView1(f.TabSheet1)->topLevelItemCount(); ++i)
    EXPECT_TRUE(kxt::ListView1(f.TabSheet1)->topLevelItem(i)->text(5).contains(QStringLiteral(".mp4")));
}

TEST(Window, SecondCopyWithoutAFileEndsAtOnce) {
  // The empty argument and a bare "/movies" both count as no file, so the second copy exits.
  for (const char* arg : {"", "/movies"}) {
    Window w;
    w.platform.otherCopyRunning = true;
    // *arg is false only for the empty C string, which is then passed as no arguments at all.
    TForm4& f = w.start(*arg ? QStringList{QString::fromUtf8(arg)} : QStringList{});
    EXPECT_FALSE(f.started()) << arg;
    EXPECT_TRUE(w.platform.exited);
    EXPECT_EQ(w.platform.exitCode, 0);
    EXPECT_FALSE(f.isVisible());
  }
}

// The settings are saved when the user leaves the packaging tab, not every time a tab changes.
TEST(Window, LeavingThePackagingTabSavesOnce) {
  Window w(false);
  // Lower-case key and value are written in the input so the test can show that they come back
  // normalised.
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"), "usb_key_protection_flg=on\nSavePath_Type=1\n");
  TForm4& f = w.start();
  const QString path = w.folder.configDir() + QStringLiteral("KorvexSet.cfg");
  // bSetSaveFlg is -1 before the packaging tab is visited, 0 while it is shown, and back to -1
  // once leaving it has saved.
  EXPECT_EQ(f.bSetSaveFlg, -1);
  f.PageControl1->setCurrentIndex(2);
  EXPECT_EQ(f.iTabIndex, 2);
  EXPECT_EQ(f.bSetSaveFlg, 0);
  kxt::raMyContent(f.TabSheet6)->setChecked(true);
  f.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(f.iTabIndex, 0);
  EXPECT_EQ(f.bSetSaveFlg, -1);
  // The written file begins with the three marker bytes and uses CRLF line ends. Keys are written
  // in their canonical case, and SavePath_Type 2 (the user work folder) adds an empty
  // SavePath_Value.
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF"
                                           "Usb_Key_Protection_Flg=ON\r\nSavePath_Type=2\r\nSavePath_Value=\r\n"));

  // The file is overwritten behind the window's back. Visiting tabs 1, 3 and 0 never leaves tab 2,
  // so nothing may be written.
  kxt::writeFile(path, "untouched\n");
  for (int tab : {1, 3, 0}) f.PageControl1->setCurrentIndex(tab);
  EXPECT_EQ(f.iTabIndex, 0);
  EXPECT_EQ(kxt::readAll(path), QByteArray("untouched\n"));

  // Closing writes the file again from what it holds now: the one unknown line is kept with the
  // marker bytes and CRLF, and no key is added.
  f.close();
  EXPECT_TRUE(w.platform.exited);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF"
                                           "untouched\r\n"));
}

// The packaging tab is built after the window shows; a close that comes first still saves the
// settings that were read, not the controls' built-in state.
TEST(Window, AWindowClosedBeforeItsLaterTabsWereBuiltKeepsTheSettings) {
  // Builds the form directly instead of calling start(), so the window never shows and the
  // packaging tab is never built.
  Window w(false);
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"),
                       "Usb_Key_Protection_Flg=OFF\nSavePath_Type=3\nSavePath_Value=/out\n");
  w.form = std::make_unique<TForm4>(w.platform, w.dialogs, QList<QByteArray>());
  EXPECT_FALSE(w.form->TabSheet6->built());
  // The close must save the values read from the file, since the unbuilt controls hold only their
  // defaults.
  w.form->close();
  EXPECT_TRUE(w.platform.exited);
  EXPECT_EQ(kxt::readAll(w.folder.configDir() + QStringLiteral("KorvexSet.cfg")),
            QByteArray("\xEF\xBB\xBF"
                       "Usb_Key_Protection_Flg=OFF\r\nSavePath_Type=3\r\nSavePath_Value=/out\r\n"));
}

// A missing settings file stays missing through a visit to the packaging tab and a close, and no
// error message is raised.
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

TEST(Window, SettingsAreAppliedToThePackagingTab) {
  Window w(false);
  // The extension list is split on '|' with its case kept. SavePath_Value has surrounding spaces,
  // and the test expects them unchanged in the edit box.
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"),
                       "Encryption_name_extension=.mp4|.PDF\nUsb_Key_Protection_Flg=OFF\nStream_Protection_Flg=ON\n"
                       "SavePath_Type=3\nSavePath_Value= /out \n");
  TForm4& f = w.start();
  // With the USB key protection flag OFF, auto detection is unchecked. The stream box is then
  // disabled and unchecked even though Stream_Protection_Flg is ON.
  EXPECT_FALSE(kxt::chkAutoDetection(f.TabSheet6)->isChecked());
  EXPECT_FALSE(kxt::chkTVStream(f.TabSheet6)->isEnabled());
  EXPECT_FALSE(kxt::chkTVStream(f.TabSheet6)->isChecked());
  EXPECT_TRUE(kxt::raUserSet(f.TabSheet6)->isChecked());
  EXPECT_EQ(kxt::ediUserSet(f.TabSheet6)->text(), QStringLiteral(" /out "));
  EXPECT_EQ(f.TabSheet6->session().Encryption_name_extensionList, QStringList({".mp4", ".PDF"}));
}

TEST(Window, WaitingListColourFollowsTheChoices) {
  // Grey means the waiting list cannot take files; white means it can.
  const QColor grey(227, 227, 227);
  const QColor white(Qt::white);
  {
    Window w;
    TForm4& f = w.start();
    EXPECT_EQ(w.paintedWaitingListColour(), grey);
    // Choosing catalogue row "1" allows files; changing the category afterwards clears the choice
    // and turns the list grey again.
    w.chooseType(w.typeRow(QStringLiteral("1")));
    EXPECT_EQ(w.paintedWaitingListColour(), white);
    kxt::ComboBox1(f.TabSheet1)->setCurrentIndex(1);
    f.TabSheet1->ComboBox1Change();
    EXPECT_EQ(w.paintedWaitingListColour(), grey);
  }
  {
    Window w;
    // A start file makes the list white at once. Picking the Video category then drops that state.
    TForm4& f = w.start({w.folder.path(QStringLiteral("clip.mp4"))});
    EXPECT_EQ(w.paintedWaitingListColour(), white);
    kxt::ComboBox1(f.TabSheet1)->setCurrentIndex(kxt::ComboBox1(f.TabSheet1)->findText(QStringLiteral("Video")));
    f.TabSheet1->ComboBox1Change();
    EXPECT_EQ(w.paintedWaitingListColour(), grey);
  }
}

TEST(Window, APerUserSettingsCopyIsReadAndWrittenInsteadOfTheOneBesideTheProgram) {
  Window w(false);
  const QByteArray beside = "Usb_Key_Protection_Flg=ON\nSavePath_Type=1\n";
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"), beside);
  // When a per-user copy exists, it is read instead of the file beside the program, and saving
  // goes to it.
  const QString perUser = w.platform.userConfigDir() + QStringLiteral("KorvexSet.cfg");
  // Written under the harness folder at config/korvex; the test expects it to be the same file as
  // perUser.
  kxt::writeFile(w.folder.path(QStringLiteral("config/korvex/KorvexSet.cfg")),
                 "Usb_Key_Protection_Flg=OFF\nSavePath_Type=3\nSavePath_Value=/own\n");
  TForm4& f = w.start();
  EXPECT_FALSE(kxt::chkAutoDetection(f.TabSheet6)->isChecked());
  EXPECT_EQ(kxt::ediUserSet(f.TabSheet6)->text(), QStringLiteral("/own"));
  f.PageControl1->setCurrentIndex(2);
  kxt::raMyContent(f.TabSheet6)->setChecked(true);
  f.close();
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  EXPECT_EQ(kxt::readAll(perUser), QByteArray("\xEF\xBB\xBF"
                                              "Usb_Key_Protection_Flg=OFF\r\nSavePath_Type=2\r\nSavePath_Value=\r\n"));
  // The copy beside the program is left byte for byte as it was written.
  EXPECT_EQ(kxt::readAll(w.folder.configDir() + QStringLiteral("KorvexSet.cfg")), beside);
}

// The drag-and-drop hint label is shown only while inner page 0, the waiting list, is current.
TEST(Window, InnerTabShowsTheDropHintOnlyOnTheWaitingList) {
  Window w(false);
  TForm4& f = w.start();
  kxt::PageControl2(f.TabSheet1)->setCurrentIndex(1);
  EXPECT_FALSE(kxt::lblDAndD(f.TabSheet1)->isVisible());
  kxt::PageControl2(f.TabSheet1)->setCurrentIndex(0);
  EXPECT_TRUE(kxt::lblDAndD(f.TabSheet1)->isVisible());
}

TEST(Window, AnimationsLoadFromConvertConfigAndABrokenOneIsReported) {
  Window w;
  TForm4& f = w.start();
  // The waiting animation comes from the config directory.
  ASSERT_NE(kxt::Image1(f.TabSheet1)->movie(), nullptr);
  EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie()->fileName(),
            w.folder.configDir() + QStringLiteral("Korvex_status_Wait.gif"));
  ASSERT_NE(kxt::Image2(f.TabSheet6)->movie(), nullptr);
  QMovie* waiting = kxt::Image1(f.TabSheet1)->movie();
  // A damaged Run picture: loading it must report once, with a message starting with its path, and
  // keep the current movie.
  w.folder.writeConfig(QStringLiteral("Korvex_status_Run.gif"), "not a picture");
  f.TabSheet1->LoadGifTwo();
  EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie(), waiting);
  ASSERT_EQ(w.dialogs.messages.size(), 1);
  EXPECT_TRUE(w.dialogs.messages[0].startsWith(w.folder.configDir() + QStringLiteral("Korvex_status_Run.gif")));
  // A missing Finish picture also leaves the waiting animation in place.
  w.folder.removeConfig(QStringLiteral("Korvex_status_Finish.gif"));
  f.TabSheet1->LoadGifThree();
  EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie(), waiting);
}

TEST(Window, MenuExitClosesTheWindowThroughTheCloseHandler) {
  Window w(false);
  TForm4& f = w.start();
  // The Exit action goes through the normal close path, so the platform exit is recorded with code
  // 0.
  f.mExit->trigger();
  EXPECT_TRUE(w.platform.exited);
  EXPECT_EQ(w.platform.exitCode, 0);
  EXPECT_FALSE(f.isVisible());
}

TEST(Window, ClickingARowOfTheTypeListDoesNotScrollItSideways) {
  Window w;
  TForm4& f = w.start();
  QTreeWidget* list = kxt::ListView1(f.TabSheet1);
  QScrollBar* sideways = list->horizontalScrollBar();
  // The visible columns fit beside the vertical scroll bar: no sideways bar covers the last row.
  ASSERT_TRUE(list->verticalScrollBar()->isVisible());
  EXPECT_EQ(sideways->maximum(), 0);
  EXPECT_FALSE(sideways->isVisible());
  // Column 4 is the last visible column, and its right edge lands exactly on the viewport's edge.
  EXPECT_EQ(list->header()->sectionViewportPosition(4) + list->header()->sectionSize(4), list->viewport()->width());
  // The window is made active so the mouse and key events below reach the list.
  QApplication::setActiveWindow(&f);
  const int menuColumn = 4;
  // Clicks the first, the third and the last row in column 4, scrolling each into view first.
  for (int row : {0, 2, list->topLevelItemCount() - 1}) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    const QRect cell = list->visualRect(list->model()->index(row, menuColumn));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(list->currentItem(), item) << row;
    // Selecting a row copies its column 3, the conversion ID, into the session.
    EXPECT_EQ(f.TabSheet1->session().selected.Conv_ID, item->text(3)) << row;
    EXPECT_EQ(sideways->value(), 0) << row;
  }
  // Moving with the keys scrolls up and down, never sideways.
  list->setCurrentItem(list->topLevelItem(0), menuColumn);
  // Presses Down once per row after the first, so the last row ends up current.
  for (int i = 0; i + 1 < list->topLevelItemCount(); ++i) QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(list->topLevelItemCount() - 1));
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
  EXPECT_EQ(sideways->value(), 0);
}

TEST(Window, APdfToStartWithIsOnThePdfListWithThePdfTabShown) {
  Window plain;
  // Counts all type rows on a plain start, to show later that a PDF start file does not narrow the
  // list.
  const int allTypes = kxt::ListView1(plain.start().TabSheet1)->topLevelItemCount();
  Window w;
  // A file always starts a copy of its own.
  w.platform.otherCopyRunning = true;
  // The upper-case .PDF extension is still taken as a PDF.
  const QString pdf = w.folder.path(QStringLiteral("docs/Report.PDF"));
  ASSERT_TRUE(kxt::makePdf(pdf, 2));
  TForm4& f = w.start({pdf});
  ASSERT_TRUE(f.started());
  // A PDF start file switches to the PDF tab, index 1, and updates iTabIndex as well.
  EXPECT_EQ(f.PageControl1->currentIndex(), 1);
  EXPECT_EQ(f.iTabIndex, 1);
  EXPECT_EQ(f.TabSheet2->pdfList(), QStringList({pdf}));
  kx::ReportView* pdfs = kxt::pdfListView(f.TabSheet2);
  ASSERT_EQ(kxt::rowCount(pdfs), 1);
  EXPECT_EQ(kxt::cellText(pdfs, 0, 0), QStringLiteral("1"));
  EXPECT_EQ(kxt::cellText(pdfs, 0, 1), pdf);
  EXPECT_EQ(kxt::cellText(pdfs, 0, 2), QStringLiteral("Waiting..."));
  // The media tab starts as without a file.
  EXPECT_TRUE(f.TabSheet1->FFMList().isEmpty());
  EXPECT_TRUE(f.st.lumatoFile.isEmpty());
  EXPECT_EQ(kxt::rowCount(kxt::ListView2(f.TabSheet1)), 0);
  EXPECT_EQ(kxt::ListView1(f.TabSheet1)->topLevelItemCount(), allTypes);
  EXPECT_EQ(kxt::ComboBox1(f.TabSheet1)->currentIndex(), 0);

  // A drop goes to the PDF list too, and the run converts the file.
  const QString more = w.folder.path(QStringLiteral("docs/more.pdf"));
  ASSERT_TRUE(kxt::makePdf(more, 1));
  // Dropping onto the PDF list's viewport appends the file after the start file.
  w.drop(pdfs->viewport(), {more});
  EXPECT_EQ(f.TabSheet2->pdfList(), QStringList({pdf, more}));
  // Picks 72 dpi before running every queued file to the end.
  kxt::raPdf72(f.TabSheet2)->setChecked(true);
  kxt::runToEnd(*f.TabSheet2);
  EXPECT_EQ(kxt::cellText(pdfs, 0, 2), QStringLiteral("Finished"));
  // Report.PDF has two pages, so its output folder, named after the file without extension, holds
  // one numbered PNG per page.
  EXPECT_EQ(QDir(w.folder.root() + QStringLiteral("docs/Report")).entryList(QDir::Files, QDir::Name),
            QStringList({"001.png", "002.png"}));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

TEST(Window, ASecondCopyWithoutAFileBringsTheRunningWindowForward) {
  // The running copy listens whether or not a copy that ended left its socket behind.
  for (bool leftBehind : {false, true}) {
    Window first;
    // An empty file at the socket path stands in for a socket left by a copy that ended.
    if (leftBehind) kxt::writeFile(first.platform.showSocket, "");
    TForm4& running = first.start();
    // Another active window, together with the minimise, gives the second copy something visible
    // to undo.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    running.showMinimized();
    ASSERT_TRUE(kxt::waitUntil([&] { return running.isMinimized() && !running.isActiveWindow(); }, 5000));

    Window second;
    second.platform.otherCopyRunning = true;
    // Sharing the socket path is what lets the second copy reach the first one.
    second.platform.showSocket = first.platform.showSocket;
    TForm4& again = second.start();
    EXPECT_FALSE(again.started()) << leftBehind;
    EXPECT_TRUE(second.platform.exited);
    EXPECT_EQ(second.platform.exitCode, 0);
    EXPECT_FALSE(again.isVisible());
    // The running window must come back from minimised and become active.
    EXPECT_TRUE(kxt::waitUntil([&] { return !running.isMinimized() && running.isActiveWindow(); }, 5000)) << leftBehind;
    EXPECT_TRUE(running.isVisible());
  }
}

// Names with control characters show them as signs; every sign is drawn by the fonts of the
// lists, labels and logs that show names, not as an empty box.
TEST(Window, ControlCharacterSignsAreInTheFontsThatShowNames) {
  Window w;
  TForm4& f = w.start();
  // Every list, label and log that can show a file name.
  const QList<QWidget*> shows = {kxt::ListView2(f.TabSheet1),
                                 kxt::mLog(f.TabSheet1),
                                 kxt::lblFN(f.TabSheet1),
                                 kxt::pdfListView(f.TabSheet2),
                                 kxt::lblTotalProgress(f.TabSheet2),
                                 kxt::mInputFiles(f.TabSheet6),
                                 kxt::mScrnmbleLog(f.TabSheet6)};
  QString names;
  // Builds code points 0 to 0x1F, then adds DEL (0x7F) and NEL (0x85).
  for (char16_t c = 0; c < 0x20; ++c) names += QChar(c);
  names += QChar(char16_t(0x7F));
  names += QChar(char16_t(0x85));
  // visibleName turns each control character into a printable sign; each sign is then looked up in
  // every widget's font.
  const QString signs = kx::visibleName(names);
  for (QWidget* widget : shows) {
    const QFontMetrics metrics(widget->font());
    for (const uint sign : signs.toUcs4())
      EXPECT_TRUE(metrics.inFontUcs4(sign)) << widget->metaObject()->className() << " U+" << std::hex << sign;
  }
}

TEST(Window, ALargeCatalogueFillsTheTypeListInOneInsertion) {
  Window w;
  QByteArray catalogue;
  // Ten thousand entries; CONV_TYPE cycles through Type0 to Type4, so each type gets 2000 rows.
  const int entries = 10000;
  for (int i = 1; i <= entries; ++i) {
    const QByteArray n = QByteArray::number(i);
    catalogue += "[Entry " + n + "]\r\nCONV_TYPE=Type" + QByteArray::number(i % 5) + "\r\nCONV_ID=" + n +
                 "\r\nLIST_MENU=Menu " + n + "\r\nExe=FFMPeg.exe\r\ninput_format=.mp4|.mov\r\n" +
                 "Parameter=-i \"%1\" \"%2.mp4\"\r\nDescription=from the catalogue\r\n";
  }
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), catalogue);
  // CONV_ID 0 fills the description box, not a row. CONV_ID 9999 overrides row 9998's description
  // and adds a comment whose \n turns into CRLF.
  w.folder.writeConfig(QStringLiteral("Korvex_eng.cfg"),
                       "CONV_ID=0\nDescription=Pick one.\nCONV_ID=9999\nDescription=Late\nComment=x\\ny\n");
  TForm4& f = w.start();
  QTreeWidget* list = kxt::ListView1(f.TabSheet1);
  ASSERT_EQ(list->topLevelItemCount(), entries);
  EXPECT_EQ(list->topLevelItem(entries - 1)->text(4), QStringLiteral("Menu 10000"));
  // The last entry has no comment-file entry, so it keeps its catalogue description.
  EXPECT_EQ(list->topLevelItem(entries - 1)->text(8), QStringLiteral("from the catalogue"));
  EXPECT_EQ(list->topLevelItem(9998)->text(8), QStringLiteral("Late"));
  EXPECT_EQ(list->topLevelItem(9998)->text(9), QStringLiteral("x\r\ny\r\n"));
  // Six choices: the all-types entry plus the five types.
  EXPECT_EQ(kxt::ComboBox1(f.TabSheet1)->count(), 6);
  EXPECT_EQ(kxt::mDescription(f.TabSheet1)->toPlainText(), QStringLiteral("Pick one."));

  int insertions = 0;
  // Counts rowsInserted signals to show each refill adds all of its rows in one batch.
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, [&] { ++insertions; });
  QComboBox* categories = kxt::ComboBox1(f.TabSheet1);
  categories->setCurrentIndex(categories->findText(QStringLiteral("Type3")));
  f.TabSheet1->ComboBox1Change();
  // Type3 is every i with i % 5 == 3, which is 10000 / 5 = 2000 rows, added in one insertion.
  EXPECT_EQ(list->topLevelItemCount(), entries / 5);
  EXPECT_EQ(insertions, 1);
  categories->setCurrentIndex(0);
  // Going back to all types refills all 10000 rows, again in one insertion.
  f.TabSheet1->ComboBox1Change();
  EXPECT_EQ(list->topLevelItemCount(), entries);
  EXPECT_EQ(insertions, 2);
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

// An animation plays only while it can be seen: on another tab, or hidden between packaging
// runs, it decodes and repaints nothing.
// An animation fills its square with the colour of the page around it: no box shows where
// its pictures are transparent, on either tab that has one.
TEST(Window, StatusAnimationsShowNoBoxOnTheirPage) {
  Window w;
  TForm4& f = w.start();
  // Tab 0 holds the waiting animation and tab 2 the packaging one; each is forced visible before
  // the grab.
  for (auto [tab, picture] : {std::pair<int, QLabel*>{0, kxt::Image1(f.TabSheet1)}, {2, kxt::Image2(f.TabSheet6)}}) {
    f.PageControl1->setCurrentIndex(tab);
    picture->show();
    const QImage shot = f.grab().toImage();
    // The top left corner of each picture is transparent; the page is just left of it.
    const QPoint corner = picture->mapTo(&f, QPoint(2, 2));
    EXPECT_TRUE(picture->autoFillBackground()) << tab;
    // The point 6 pixels left of the corner is page; matching colours mean the picture's filled
    // background matches the page.
    EXPECT_EQ(shot.pixelColor(corner), shot.pixelColor(corner - QPoint(6, 0))) << tab;
  }
}

TEST(Window, StatusAnimationsPlayOnlyWhileTheyCanBeSeen) {
  Window w;
  TForm4& f = w.start();
  QMovie* waiting = kxt::Image1(f.TabSheet1)->movie();
  QMovie* packaging = kxt::Image2(f.TabSheet6)->movie();
  ASSERT_TRUE(waiting && packaging);
  // At start only the waiting animation is on screen, so it runs while the hidden packaging one
  // stays paused.
  EXPECT_EQ(waiting->state(), QMovie::Running);
  EXPECT_EQ(packaging->state(), QMovie::Paused);
  f.PageControl1->setCurrentIndex(1);
  EXPECT_EQ(waiting->state(), QMovie::Paused);
  // The packaging tab alone does not start its animation, because Image2 stays hidden until a run
  // shows it.
  f.PageControl1->setCurrentIndex(2);
  EXPECT_EQ(packaging->state(), QMovie::Paused);
  kxt::Image2(f.TabSheet6)->show();
  EXPECT_EQ(packaging->state(), QMovie::Running);
  kxt::Image2(f.TabSheet6)->hide();
  EXPECT_EQ(packaging->state(), QMovie::Paused);
  f.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(waiting->state(), QMovie::Running);
  // A picture loaded while its tab is hidden waits for the tab.
  f.PageControl1->setCurrentIndex(1);
  // A movie loaded while tab 1 is current starts paused and runs only once tab 0 is shown again.
  f.TabSheet1->LoadGifTwo();
  EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie()->state(), QMovie::Paused);
  f.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(kxt::Image1(f.TabSheet1)->movie()->state(), QMovie::Running);
}
