#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include "support/WindowHarness.h"
#include "support/TabControls.h"

using kxt::Window;

namespace {

// A control by its name; a tab bar by the name of its tab widget.
QString controlName(const QWidget* w) {
  if (qobject_cast<const QTabBar*>(w) && w->parentWidget()) return w->parentWidget()->objectName();
  return w->objectName();
}

// The controls that Tab stops at on the tab in front, from the window's tab bar until the
// focus comes round to it again, by their names.
std::string tabStops(TForm4& f) {
  QApplication::setActiveWindow(&f);
  QWidget* start = f.PageControl1->tabBar();
  start->setFocus(Qt::TabFocusReason);
  QStringList stops;
  for (int i = 0; i < 50; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* at = QApplication::focusWidget();
    if (!at || at == start) break;
    stops << controlName(at);
  }
  return stops.join(QLatin1Char(' ')).toStdString();
}

// Presses a key on a control that has the keyboard focus.
void pressOn(QWidget* control, Qt::Key key) {
  QApplication::setActiveWindow(control->window());
  control->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
  QTest::keyClick(control, key);
}

}  // namespace

// Tab goes through each tab row by row, as it reads; a choice of radio buttons is one stop
// (the arrow keys move within it), and a text box passes Tab on instead of taking it.
TEST(Keyboard, TabGoesThroughEachTabInReadingOrder) {
  const struct {
    int tab;
    const char* stops;
  } cases[] = {
      {0,
       "ComboBox1 ListView1 mComment raFFMSame ediFFMUserPath Label1 mDescription PageControl2 ListView2 "
       "lblDAndD btnFFMDelete btnFFMClear btnFFMChange"},
      {1,
       "raPdfPng raPdf600 pdfListView raPdfSameDirectory ediPdfToPngUserPath btnPdfBrowse2 raFileName1 "
       "btnPdfDelete btnPdfClear btnPdfChange"},
      {2,
       "btnUsbTypeCheck PageControl3 mInputFiles lblAddInputFile lblClearInputFile chkAutoDetection chkTVStream "
       "raContent ediContent ediMyContent ediUserSet lblAddOutputFolder btnScrambleStart btnDismara"},
  };
  Window w;
  TForm4& f = w.start();
  for (const auto& c : cases) {
    f.PageControl1->setCurrentIndex(c.tab);
    EXPECT_EQ(tabStops(f), c.stops) << "tab " << c.tab;
  }

  // The other pages of the inner tabs: their own controls take the place of the first page's.
  f.PageControl1->setCurrentIndex(0);
  kxt::PageControl2(f.TabSheet1)->setCurrentIndex(1);
  EXPECT_EQ(tabStops(f),
            "ComboBox1 ListView1 mComment raFFMSame ediFFMUserPath Label1 mDescription PageControl2 mLog "
            "btnFFMDelete btnFFMClear btnFFMChange");
  f.PageControl1->setCurrentIndex(2);
  kxt::PageControl3(f.TabSheet6)->setCurrentIndex(1);
  EXPECT_EQ(tabStops(f),
            "btnUsbTypeCheck PageControl3 mScrnmbleLog lblScrambleLogOutput lblScrambleLogClear chkAutoDetection "
            "chkTVStream raContent ediContent ediMyContent ediUserSet lblAddOutputFolder btnScrambleStart btnDismara");

  // Within a choice the arrow keys move on, and choose.
  f.PageControl1->setCurrentIndex(0);
  pressOn(kxt::raFFMSame(f.TabSheet1), Qt::Key_Down);
  EXPECT_TRUE(kxt::raFFMMyContent(f.TabSheet1)->hasFocus());
  EXPECT_TRUE(kxt::raFFMMyContent(f.TabSheet1)->isChecked());
}

// Enter (and the keypad's Enter) press the focused button, the "+" pickers and links as the
// push buttons; a check box keeps Space for itself.
TEST(Keyboard, EnterPressesTheFocusedButton) {
  Window w;
  TForm4& f = w.start({w.folder.root() + QStringLiteral("clip.mp4")});
  const QString folder = w.folder.path(QStringLiteral("out/"));
  const QString source = w.folder.path(QStringLiteral("in/one.mp4"));
  kxt::writeFile(source, "x");

  f.PageControl1->setCurrentIndex(0);
  w.dialogs.folders = QStringList{folder};
  pressOn(kxt::Label1(f.TabSheet1), Qt::Key_Return);
  EXPECT_EQ(kxt::ediFFMUserPath(f.TabSheet1)->text(), folder);
  EXPECT_TRUE(kxt::raFFMMyContent(f.TabSheet1)->isChecked());
  ASSERT_EQ(f.TabSheet1->FFMList().size(), 1);
  pressOn(kxt::btnFFMClear(f.TabSheet1), Qt::Key_Enter);
  EXPECT_TRUE(f.TabSheet1->FFMList().isEmpty());

  f.PageControl1->setCurrentIndex(1);
  w.dialogs.folders = QStringList{folder};
  pressOn(kxt::btnPdfBrowse2(f.TabSheet2), Qt::Key_Return);
  EXPECT_EQ(kxt::ediPdfToPngUserPath(f.TabSheet2)->text(), folder);

  f.PageControl1->setCurrentIndex(2);
  w.dialogs.files = QStringList{source};
  pressOn(kxt::lblAddInputFile(f.TabSheet6), Qt::Key_Return);
  EXPECT_EQ(kxt::mInputFiles(f.TabSheet6)->toPlainText(), source);
  pressOn(kxt::lblClearInputFile(f.TabSheet6), Qt::Key_Enter);
  EXPECT_TRUE(kxt::mInputFiles(f.TabSheet6)->toPlainText().isEmpty());
  pressOn(kxt::chkAutoDetection(f.TabSheet6), Qt::Key_Return);
  EXPECT_TRUE(kxt::chkAutoDetection(f.TabSheet6)->isChecked());
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

// The "+" pickers and the links are drawn as the labels they were, in the same place: only the
// keyboard focus shows on them.
TEST(Keyboard, LabelButtonsLookLikeLabels) {
  Window w;
  TForm4& f = w.start();
  const struct {
    int tab;
    kx::LabelButton* button;
    QWidget* before;  // the Tab stop before it
  } cases[] = {
      {0, kxt::Label1(f.TabSheet1), kxt::ediFFMUserPath(f.TabSheet1)},
      {2, kxt::lblAddInputFile(f.TabSheet6), kxt::mInputFiles(f.TabSheet6)},
      {2, kxt::lblClearInputFile(f.TabSheet6), kxt::lblAddInputFile(f.TabSheet6)},
      {2, kxt::lblAddOutputFolder(f.TabSheet6), kxt::ediUserSet(f.TabSheet6)},
  };
  for (const auto& c : cases) {
    f.PageControl1->setCurrentIndex(c.tab);
    ASSERT_TRUE(c.button->isVisible());
    QLabel label(c.button->text(), c.button->parentWidget());
    label.setFont(c.button->font());
    label.setPalette(c.button->palette());
    label.resize(c.button->size());
    EXPECT_EQ(c.button->sizeHint(), label.sizeHint()) << c.button->objectName().toStdString();
    EXPECT_EQ(c.button->grab().toImage().convertToFormat(QImage::Format_RGB32),
              label.grab().toImage().convertToFormat(QImage::Format_RGB32))
        << c.button->objectName().toStdString();
    EXPECT_EQ(c.button->cursor().shape(), Qt::PointingHandCursor);
    // Reached with Tab, it shows that it has the focus.
    pressOn(c.before, Qt::Key_Tab);
    ASSERT_TRUE(c.button->hasFocus()) << c.button->objectName().toStdString();
    EXPECT_NE(c.button->grab().toImage().convertToFormat(QImage::Format_RGB32),
              label.grab().toImage().convertToFormat(QImage::Format_RGB32))
        << c.button->objectName().toStdString();
  }
  EXPECT_EQ(kxt::Label1(f.TabSheet1)->pos(), QPoint(338, 73));
}

// The Delete key on the waiting list and on the PDF list removes the chosen row, as the Delete
// button does.
TEST(Keyboard, DeleteRemovesTheChosenRowOfAList) {
  Window w;
  TForm4& f = w.start();
  const QStringList files = {w.folder.path(QStringLiteral("a.mp4")), w.folder.path(QStringLiteral("b.mp4")),
                             w.folder.path(QStringLiteral("c.mp4"))};
  const QStringList pdfs = {w.folder.path(QStringLiteral("a.pdf")), w.folder.path(QStringLiteral("b.pdf")),
                            w.folder.path(QStringLiteral("c.pdf"))};
  for (const QString& file : files) f.TabSheet1->addToWaitingList(file, true);
  for (const QString& pdf : pdfs) f.TabSheet2->addPdf(pdf);
  const struct {
    int tab;
    kx::ReportView* list;
    std::function<QStringList()> paths;
    QStringList left;
  } cases[] = {
      {0, kxt::ListView2(f.TabSheet1), [&] { return f.TabSheet1->FFMList(); }, {files[0], files[2]}},
      {1, kxt::pdfListView(f.TabSheet2), [&] { return f.TabSheet2->pdfList(); }, {pdfs[0], pdfs[2]}},
  };
  for (const auto& c : cases) {
    f.PageControl1->setCurrentIndex(c.tab);
    kxt::chooseRow(c.list, 1);
    pressOn(c.list, Qt::Key_Delete);
    EXPECT_EQ(c.paths(), c.left) << "tab " << c.tab;
    EXPECT_EQ(kxt::rowCount(c.list), 2) << "tab " << c.tab;
  }
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

// While a conversion runs the Delete button is disabled, and the key removes nothing either.
TEST(Keyboard, DeleteRemovesNothingDuringARun) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-i \"%1\" -c:a libmp3lame \"%2.mp3\"\n");
  const QStringList clips = {w.folder.path(QStringLiteral("in/one.wav")), w.folder.path(QStringLiteral("in/two.wav"))};
  for (const QString& clip : clips) ASSERT_TRUE(kxt::makeClip(clip, 1, false, true));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), clips);
  ASSERT_EQ(f.TabSheet1->FFMList(), clips);

  f.TabSheet1->btnFFMChangeClick();
  ASSERT_TRUE(f.TabSheet1->running());
  kx::ReportView* list = kxt::ListView2(f.TabSheet1);
  kxt::chooseRow(list, 1);
  pressOn(list, Qt::Key_Delete);
  EXPECT_EQ(f.TabSheet1->FFMList(), clips);
  EXPECT_TRUE(kxt::waitUntil([&] { return !f.TabSheet1->running(); }, 300000));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished"}));

  // After the run the key works again.
  kxt::chooseRow(list, 1);
  pressOn(list, Qt::Key_Delete);
  EXPECT_EQ(f.TabSheet1->FFMList(), clips.mid(0, 1));
}
