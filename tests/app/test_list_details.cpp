#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/MediaDetails.h"
#include "support/TabControls.h"
#include "support/WindowHarness.h"

using kxt::Window;

namespace {

const QByteArray kCatalogue =
    "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.mp4|.wav\n"
    "Parameter=-i \"%1\" -vn -c:a libmp3lame \"%2.mp3\"\n";

QStringList headers(const QAbstractItemView* list) {
  QStringList out;
  for (int i = 0; i < list->model()->columnCount(); ++i) out << list->model()->headerData(i, Qt::Horizontal).toString();
  return out;
}

QStringList tips(const QAbstractItemView* list) {
  QStringList out;
  for (int row = 0; row < kxt::rowCount(list); ++row) out << kxt::cellTip(list, row, 0);
  return out;
}

QString totals(const QWidget* tab) { return kx::controlNamed<QLabel>(tab, "lblTotals")->text(); }

}  // namespace

TEST(ListDetails, WaitingFilesShowWhatTheyAreAndAnUnreadableFileSaysWhyAtOnce) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  const QString both = w.folder.path(QStringLiteral("in/both.mp4"));
  const QString sound = w.folder.path(QStringLiteral("in/sound.wav"));
  const QString text = w.folder.path(QStringLiteral("in/text.wav"));
  ASSERT_TRUE(kxt::makeClip(both, 3));
  ASSERT_TRUE(kxt::makeClip(sound, 2, false, true));
  kxt::writeFile(text, "not a sound");
  TForm4& f = w.start();
  kx::ReportView* list = kxt::ListView2(f.TabSheet1);
  EXPECT_EQ(headers(list), QStringList({"No.", "File Name", "State", "Duration", "Picture", "Codecs", "Size"}));
  // The first columns stay where they were; the details follow, within a sideways scroll.
  EXPECT_EQ(list->columnWidth(1), 450);
  for (int column = 3; column < 7; ++column) EXPECT_GT(list->columnWidth(column), 0) << column;

  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(list->viewport(), {both, sound, text});
  ASSERT_EQ(kxt::rowCount(list), 3);
  // Rows come at once; the details follow as ffprobe reads them.
  ASSERT_TRUE(kxt::waitUntil(
      [&] {
        return !kxt::cellText(list, 0, 3).isEmpty() && !kxt::cellText(list, 1, 3).isEmpty() &&
               !kxt::cellTip(list, 2, 0).isEmpty();
      },
      30000));

  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting...", "Waiting...", "Waiting..."}));
  EXPECT_EQ(w.waitingRows(3), QStringList({"0:03", "0:02", ""}));
  EXPECT_EQ(w.waitingRows(4), QStringList({QString::fromUtf8("160×120"), "", ""}));
  EXPECT_EQ(w.waitingRows(5), QStringList({"h264 / aac", "pcm_s16le", ""}));
  EXPECT_EQ(w.waitingRows(6),
            QStringList({kx::fileSizeText(QFileInfo(both).size()), kx::fileSizeText(QFileInfo(sound).size()), "11 B"}));
  // The unreadable file says why before any run, in its cells and for a screen reader; the run
  // still decides, so it stays waiting.
  EXPECT_EQ(
      tips(list).join(QLatin1Char('|')).toStdString(),
      std::string("||The file is not a video or sound file.\ntext.wav: Invalid data found when processing input"));
  EXPECT_EQ(list->model()->index(2, 3).data(Qt::AccessibleDescriptionRole).toString(), kxt::cellTip(list, 2, 0));

  // Its length is not known, so the total is at least one.
  EXPECT_EQ(totals(f.TabSheet1), QStringLiteral("Waiting: 3 files, 0:05+ in all"));
  kxt::chooseRow(list, 2);
  kxt::btnFFMDelete(f.TabSheet1)->click();
  EXPECT_EQ(totals(f.TabSheet1), QStringLiteral("Waiting: 2 files, 0:05 in all"));
  kxt::btnFFMClear(f.TabSheet1)->click();
  EXPECT_EQ(totals(f.TabSheet1), QString());
}

TEST(ListDetails, PdfsShowTheirPagesAndTheirTotal) {
  Window w;
  TForm4& f = w.start();
  f.PageControl1->setCurrentIndex(1);
  PdfTab* tab = f.TabSheet2;
  kx::ReportView* list = kxt::pdfListView(tab);
  const QString three = w.folder.path(QStringLiteral("docs/a three.pdf"));
  const QString two = w.folder.path(QStringLiteral("docs/b two.pdf"));
  const QString text = w.folder.path(QStringLiteral("docs/c text.pdf"));
  ASSERT_TRUE(kxt::makePdf(three, 3));
  ASSERT_TRUE(kxt::makePdf(two, 2));
  kxt::writeFile(text, "not a PDF");
  EXPECT_EQ(headers(list).value(3), QStringLiteral("Pages"));
  // The page count is seen without scrolling sideways.
  int width = 0;
  for (int column = 0; column < 4; ++column) width += list->columnWidth(column);
  EXPECT_LE(width, list->viewport()->width());

  // A drop lists the files by name.
  w.drop(list->viewport(), {three, two, text});
  ASSERT_TRUE(kxt::waitUntil([&] { return !kxt::cellTip(list, 2, 0).isEmpty(); }, 30000))
      << kxt::columnTexts(list, 1).join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(kxt::columnTexts(list, 3), QStringList({"3", "2", ""}));
  EXPECT_EQ(kxt::columnTexts(list, 2), QStringList({"Waiting...", "Waiting...", "Waiting..."}));
  // The cause in the language file's words alone.
  EXPECT_EQ(kxt::cellTip(list, 2, 0), QStringLiteral("The PDF is damaged or is not a PDF."));
  EXPECT_EQ(totals(tab), QStringLiteral("Waiting: 3 files, 5+ pages"));
  kxt::chooseRow(list, 2);
  kxt::btnPdfDelete(tab)->click();
  EXPECT_EQ(totals(tab), QStringLiteral("Waiting: 2 files, 5 pages"));
}

// Pages are counted beside the window: a PDF that makes its reader wait (here a FIFO that no one
// writes yet, as a stalled share would) never holds up the window; the next PDF is counted once
// it has been read.
TEST(ListDetails, APdfThatKeepsItsReaderWaitingHoldsNothingUp) {
  Window w;
  TForm4& f = w.start();
  f.PageControl1->setCurrentIndex(1);
  kx::ReportView* list = kxt::pdfListView(f.TabSheet2);
  const QString slow = w.folder.path(QStringLiteral("docs/slow/a slow.pdf"));
  const QString two = w.folder.path(QStringLiteral("docs/b two.pdf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(slow).constData(), 0600), 0);
  ASSERT_TRUE(kxt::makePdf(two, 2));
  // Whatever happens below, the reader is let go before the window goes.
  struct Writer {
    QByteArray path;
    int fd = -1;
    bool closed = false;
    bool open() {
      fd = fd >= 0 ? fd : ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return fd >= 0;
    }
    void close() {
      if (fd >= 0) ::close(fd);
      fd = -1;
      closed = true;
    }
    ~Writer() {
      if (!closed) kxt::waitUntil([&] { return open(); }, 30000);
      close();
    }
  } writer{QFile::encodeName(slow)};

  // A folder's drop takes every entry that is no folder, special files too.
  w.drop(list->viewport(), {QFileInfo(slow).absolutePath()});
  w.drop(list->viewport(), {two});
  // The reader of the first PDF has it open and waits; the window goes on answering meanwhile.
  ASSERT_TRUE(kxt::waitUntil([&] { return writer.open(); }, 30000));
  bool answered = false;
  QTimer::singleShot(0, [&] { answered = true; });
  EXPECT_TRUE(kxt::waitUntil([&] { return answered; }, 30000));
  EXPECT_EQ(kxt::columnTexts(list, 3), QStringList({"", ""}));
  // Once the first is read (nothing came: it says why it has no count), the second is counted.
  writer.close();
  ASSERT_TRUE(kxt::waitUntil([&] { return kxt::columnTexts(list, 3).value(1) == QLatin1String("2"); }, 30000));
  EXPECT_EQ(kxt::columnTexts(list, 3).value(0), QString());
  EXPECT_FALSE(kxt::cellTip(list, 0, 0).isEmpty());
}

namespace {

// The window with its two work lists, each with four files to drop: a, b, c and d.
struct TwoLists {
  struct List {
    int tab;
    kx::ReportView* list;
    QPushButton* remove;
    QStringList files;
  };
  TwoLists() {
    w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
    QStringList sounds, pdfs;
    for (const char* name : {"a", "b", "c", "d"}) {
      sounds << w.folder.path(QStringLiteral("in/%1.wav").arg(QLatin1String(name)));
      pdfs << w.folder.path(QStringLiteral("docs/%1.pdf").arg(QLatin1String(name)));
      kxt::writeFile(sounds.last(), "x");
      kxt::writeFile(pdfs.last(), "x");
    }
    TForm4& f = w.start();
    f.finishTabs();
    w.chooseType(w.typeRow(QStringLiteral("1")));
    lists = {{0, kxt::ListView2(f.TabSheet1), kxt::btnFFMDelete(f.TabSheet1), sounds},
             {1, kxt::pdfListView(f.TabSheet2), kxt::btnPdfDelete(f.TabSheet2), pdfs}};
  }
  // The list's tab in front, its files dropped on it.
  void show(const List& l) {
    w.form->PageControl1->setCurrentIndex(l.tab);
    w.drop(l.list->viewport(), l.files);
    ASSERT_EQ(kxt::rowCount(l.list), 4) << l.tab;
  }
  Window w;
  std::vector<List> lists;
};

}  // namespace

// Shift, Ctrl and Ctrl+A choose several rows of a work list, as in any file list, and Delete
// removes them together; the other rows keep their numbers.
TEST(ListDetails, SeveralChosenRowsAreDeletedTogether) {
  TwoLists two;
  for (const auto& l : two.lists) {
    two.show(l);
    const auto click = [&](int row, Qt::KeyboardModifiers keys) {
      const QRect cell = l.list->visualRect(l.list->model()->index(row, 1));
      QTest::mouseClick(l.list->viewport(), Qt::LeftButton, keys, cell.center());
    };
    click(0, Qt::NoModifier);
    click(2, Qt::ControlModifier);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(l.list->chosenRows(), QList<int>({0, 2, 3})) << l.tab;
    l.remove->click();
    EXPECT_EQ(kxt::columnTexts(l.list, 0), QStringList({"2"})) << l.tab;

    two.w.drop(l.list->viewport(), l.files);
    l.list->setFocus();
    QTest::keyClick(l.list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(l.list->chosenRows().size(), 5) << l.tab;
    QTest::keyClick(l.list, Qt::Key_Delete);
    EXPECT_EQ(kxt::rowCount(l.list), 0) << l.tab;
  }
}

// Alt+Up and Alt+Down move every chosen waiting row, which stay chosen; a waiting row dragged
// in the list goes where it is dropped, and a place it may not take refuses the drop.
TEST(ListDetails, ChosenRowsMoveTogetherAndARowIsDraggedToItsPlace) {
  TwoLists two;
  for (const auto& l : two.lists) {
    two.show(l);
    const auto cell = [&](int row) { return l.list->visualRect(l.list->model()->index(row, 1)).center(); };
    QTest::mouseClick(l.list->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1));
    QTest::mouseClick(l.list->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(3));
    l.list->setFocus();
    QTest::keyClick(l.list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(kxt::columnTexts(l.list, 0), QStringList({"2", "1", "4", "3"})) << l.tab;
    EXPECT_EQ(l.list->chosenRows(), QList<int>({0, 2})) << l.tab;
    QTest::keyClick(l.list, Qt::Key_Up, Qt::AltModifier);  // the top one cannot: none moves
    EXPECT_EQ(kxt::columnTexts(l.list, 0), QStringList({"2", "1", "4", "3"})) << l.tab;
    QTest::keyClick(l.list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(kxt::columnTexts(l.list, 0), QStringList({"1", "2", "3", "4"})) << l.tab;

    // Row 4 dragged onto row 1, then row 1 (now second) dropped below the last row.
    const auto dragRow = [&](int from, QPoint to) {
      std::unique_ptr<QMimeData> data(l.list->rowDragData(from));
      QDragEnterEvent enter(to, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(l.list->viewport(), &enter);
      QDragMoveEvent move(to, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(l.list->viewport(), &move);
      if (!move.isAccepted()) return false;
      QDropEvent drop(QPointF(to), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(l.list->viewport(), &drop);
      return drop.isAccepted();
    };
    EXPECT_TRUE(dragRow(3, cell(0))) << l.tab;
    EXPECT_EQ(kxt::columnTexts(l.list, 0), QStringList({"4", "1", "2", "3"})) << l.tab;
    EXPECT_TRUE(dragRow(1, QPoint(cell(0).x(), l.list->viewport()->height() - 2))) << l.tab;
    EXPECT_EQ(kxt::columnTexts(l.list, 0), QStringList({"4", "2", "3", "1"})) << l.tab;
    // A drag from another list is not taken.
    std::unique_ptr<QMimeData> foreign(two.lists[1 - l.tab].list->rowDragData(0));
    QDragMoveEvent move(cell(0), Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(l.list->viewport(), &move);
    EXPECT_FALSE(move.isAccepted()) << l.tab;
  }
}
