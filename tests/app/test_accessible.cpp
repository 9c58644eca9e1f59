#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>

#include <functional>

#include "support/TabControls.h"
#include "support/WindowHarness.h"

using kxt::Window;

namespace {

// The messages Qt prints while it lives.
class Printed {
 public:
  Printed() : previous_(qInstallMessageHandler(&Printed::take)) { lines().clear(); }
  ~Printed() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList printed;
    return printed;
  }

 private:
  static void take(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
  QtMessageHandler previous_;
};

QAccessibleTableInterface* tableOf(QAbstractItemView* list) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
  return iface ? iface->tableInterface() : nullptr;
}

// The texts of one column as the table interface reads them.
QStringList column(QAbstractItemView* list, int column) {
  QStringList texts;
  QAccessibleTableInterface* table = tableOf(list);
  for (int row = 0; row < table->rowCount(); ++row) {
    QAccessibleInterface* cell = table->cellAt(row, column);
    texts << (cell ? cell->text(QAccessible::Name) : QStringLiteral("(none)"));
  }
  return texts;
}

}  // namespace

// The waiting list and the PDF list answer for the rows they hold the moment they are asked,
// also right after rows came or went (before the list has drawn itself anew), and say nothing.
TEST(Accessible, ReportListsAreReadAsTablesOfTheRowsTheyHoldNow) {
  Window w;
  TForm4& f = w.start();
  MediaTab& media = *f.TabSheet1;
  PdfTab& pdf = *f.TabSheet2;
  const struct {
    kx::ReportView* list;
    std::function<void(const QString&)> add;
    std::function<void()> clear;
    QPushButton* remove;
  } cases[] = {
      {kxt::ListView2(media), [&](const QString& p) { media.addToWaitingList(p, true); },
       [&] { media.btnFFMClearClick(); }, kxt::btnFFMDelete(media)},
      {kxt::pdfListView(pdf), [&](const QString& p) { pdf.addPdf(p); }, [&] { pdf.btnPdfClearClick(); },
       kxt::btnPdfDelete(pdf)},
  };
  const Printed printed;
  for (const auto& c : cases) {
    const std::string name = c.list->objectName().toStdString();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.list);
    ASSERT_NE(tableOf(c.list), nullptr) << name;
    EXPECT_EQ(iface->role(), QAccessible::Table) << name;
    EXPECT_EQ(tableOf(c.list)->rowCount(), 0) << name;
    EXPECT_EQ(tableOf(c.list)->cellAt(0, 1), nullptr) << name;

    for (const char* file : {"/in/one.mp4", "/in/two\nlines.pdf", "/in/three.pdf"}) c.add(QString::fromUtf8(file));
    EXPECT_EQ(column(c.list, 0), QStringList({"1", "2", "3"})) << name;
    EXPECT_EQ(column(c.list, 1), QStringList({"/in/one.mp4", "/in/two␊lines.pdf", "/in/three.pdf"})) << name;
    EXPECT_EQ(column(c.list, 2), QStringList({"Waiting...", "Waiting...", "Waiting..."})) << name;
    const QString fileHeader = c.list->model()->headerData(1, Qt::Horizontal).toString();
    EXPECT_EQ(tableOf(c.list)->columnDescription(1), fileHeader) << name;

    // Children count as a tree view numbers them in its own events: the header row, then each
    // row's cells.
    QAccessibleInterface* header = iface->child(1);
    ASSERT_NE(header, nullptr) << name;
    EXPECT_EQ(header->role(), QAccessible::ColumnHeader) << name;
    EXPECT_EQ(header->text(QAccessible::Name), fileHeader) << name;
    // The header row and each row hold a cell per column, the details columns included.
    const int columns = c.list->model()->columnCount();
    QAccessibleInterface* cell = tableOf(c.list)->cellAt(2, 1);
    EXPECT_EQ(iface->indexOfChild(cell), 3 * columns + 1) << name;
    EXPECT_EQ(iface->child(3 * columns + 1), cell) << name;
    EXPECT_EQ(cell->role(), QAccessible::Cell) << name;
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 2) << name;
    EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells(), QList<QAccessibleInterface*>{header}) << name;

    // Choosing a row through the table chooses it in the list.
    EXPECT_TRUE(tableOf(c.list)->selectRow(1)) << name;
    EXPECT_EQ(c.list->currentIndex().row(), 1) << name;
    EXPECT_EQ(tableOf(c.list)->selectedRows(), QList<int>{1}) << name;
    EXPECT_TRUE(tableOf(c.list)->cellAt(1, 2)->state().selected) << name;
    EXPECT_FALSE(tableOf(c.list)->cellAt(0, 2)->state().selected) << name;

    c.remove->click();
    EXPECT_EQ(column(c.list, 1), QStringList({"/in/one.mp4", "/in/three.pdf"})) << name;
    EXPECT_EQ(tableOf(c.list)->cellAt(2, 1), nullptr) << name;
    c.clear();
    EXPECT_EQ(tableOf(c.list)->rowCount(), 0) << name;
    EXPECT_EQ(tableOf(c.list)->cellAt(0, 1), nullptr) << name;
    EXPECT_EQ(iface->childCount(), columns) << name;  // the header row alone
  }
  EXPECT_EQ(Printed::lines(), QStringList());
}

// The type list has columns that are never shown: their cells say they cannot be seen.
TEST(Accessible, TheTypeListsHiddenColumnsAreInvisibleCells) {
  Window w;
  TForm4& f = w.start();
  QTreeWidget* list = kxt::ListView1(f.TabSheet1);
  ASSERT_GT(list->topLevelItemCount(), 0);
  const Printed printed;
  QAccessibleTableInterface* table = tableOf(list);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), list->topLevelItemCount());
  EXPECT_EQ(table->columnCount(), 10);
  EXPECT_EQ(table->cellAt(0, 4)->text(QAccessible::Name), list->topLevelItem(0)->text(4));
  EXPECT_FALSE(table->cellAt(0, 4)->state().invisible);
  EXPECT_TRUE(table->cellAt(0, 1)->state().invisible);
  EXPECT_EQ(Printed::lines(), QStringList());
}

namespace {
QString accessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name) : QString();
}
}  // namespace

// Every control of the work tabs that can take the keyboard focus has a name to be read by,
// in the window's language where the language file has one, else the built-in English one.
TEST(Accessible, EveryControlThatTakesTheFocusHasAName) {
  const struct {
    bool shipped;  // the shipped language files, or none
    const char* language;
    const char* waitingList;
    const char* sources;
    const char* addFiles;
    const char* userFolder;
    const char* chooseFolder;  // the folder pickers' name, and their tooltip
    const char* comment;
    const char* pdfFiles;
  } cases[] = {
      {true, "ENU", "Waiting List", "Source Files", "Add files…", "This folder:", "Choose a folder", "Comment",
       "PDF files"},
      {true, "KOR", "대기 목록", "원본 파일", "파일 추가…", "지정 폴더", "폴더 선택", "코멘트", "PDF 파일"},
      {true, "JPN", "待機リスト", "元ファイル", "ファイルを追加…", "指定フォルダー", "フォルダーを選ぶ", "コメント",
       "PDF ファイル"},
      {false, "ENU", "Waiting List", "Source Files", "Add files…", "This folder", "Choose a folder", "Comment",
       "PDF files"},
  };
  for (const auto& c : cases) {
    Window w(c.shipped, QString::fromUtf8(c.language));
    // A start file leaves the category box without a chosen category, and so without a text.
    TForm4& f = w.start({w.folder.root() + QStringLiteral("clip.mp4")});
    f.finishTabs();
    for (QWidget* tab :
         {static_cast<QWidget*>(f.TabSheet1), static_cast<QWidget*>(f.TabSheet2), static_cast<QWidget*>(f.TabSheet6)}) {
      for (QWidget* control : tab->findChildren<QWidget*>()) {
        // A combo box's list is a pop-up of its own, read through the box.
        if (control->focusPolicy() == Qt::NoFocus || control->focusProxy() || control->window() != &f) continue;
        EXPECT_FALSE(accessibleName(control).trimmed().isEmpty())
            << c.language << " " << control->metaObject()->className() << " " << control->objectName().toStdString();
      }
    }
    EXPECT_EQ(accessibleName(kxt::ListView2(f.TabSheet1)), QString::fromUtf8(c.waitingList)) << c.language;
    EXPECT_EQ(accessibleName(kxt::mInputFiles(f.TabSheet6)), QString::fromUtf8(c.sources)) << c.language;
    EXPECT_EQ(accessibleName(kxt::lblAddInputFile(f.TabSheet6)), QString::fromUtf8(c.addFiles)) << c.language;
    EXPECT_EQ(accessibleName(kxt::ediFFMUserPath(f.TabSheet1)), QString::fromUtf8(c.userFolder)) << c.language;
    for (QWidget* picker :
         {static_cast<QWidget*>(kxt::Label1(f.TabSheet1)), static_cast<QWidget*>(kxt::btnPdfBrowse2(f.TabSheet2)),
          static_cast<QWidget*>(kxt::lblAddOutputFolder(f.TabSheet6))}) {
      EXPECT_EQ(accessibleName(picker), QString::fromUtf8(c.chooseFolder)) << c.language;
      EXPECT_EQ(picker->toolTip(), QString::fromUtf8(c.chooseFolder)) << c.language;
    }
    EXPECT_EQ(accessibleName(kxt::mComment(f.TabSheet1)), QString::fromUtf8(c.comment)) << c.language;
    EXPECT_EQ(accessibleName(kxt::pdfListView(f.TabSheet2)), QString::fromUtf8(c.pdfFiles)) << c.language;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(kxt::Label1(f.TabSheet1))->role(), QAccessible::Button);
    EXPECT_EQ(accessibleName(kxt::Image1(f.TabSheet1)), QStringLiteral("Waiting")) << c.language;
  }
}

// The media tab's status animation says the state of the waiting list's run.
TEST(Accessible, TheStatusAnimationSaysTheStateOfTheRun) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-i \"%1\" -c:a libmp3lame \"%2.mp3\"\n");
  const QString good = w.folder.path(QStringLiteral("in/good.wav"));
  const QString broken = w.folder.path(QStringLiteral("in/broken.wav"));
  ASSERT_TRUE(kxt::makeClip(good, 1, false, true));
  kxt::writeFile(broken, "not a sound");
  TForm4& f = w.start();
  MediaTab& tab = *f.TabSheet1;
  QLabel* animation = kxt::Image1(tab);
  w.chooseType(w.typeRow(QStringLiteral("1")));
  const struct {
    QStringList files;
    const char* end;
  } cases[] = {
      {{good}, "Finished"},
      {{broken, good}, "Finished with failures"},
  };
  for (const auto& c : cases) {
    tab.btnFFMClearClick();
    EXPECT_EQ(accessibleName(animation), QStringLiteral("Waiting"));
    w.drop(kxt::ListView2(tab)->viewport(), c.files);
    tab.btnFFMChangeClick();
    ASSERT_TRUE(tab.running());
    EXPECT_EQ(accessibleName(animation), QStringLiteral("Running"));
    ASSERT_TRUE(kxt::waitUntil([&] { return !tab.running(); }, 300000));
    EXPECT_EQ(accessibleName(animation), QString::fromUtf8(c.end));
  }
}

// A failed row says why without a mouse: the line under the list follows the row the keyboard
// chooses, a screen reader reads the reason as the description of each of the row's cells, and
// the log's line of the file carries it as the log's description when the cursor is on it.
TEST(Accessible, AFailedRowsReasonIsShownAndReadWithoutAMouse) {
  Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-i \"%1\" -c:a libmp3lame \"%2.mp3\"\n");
  const QString good = w.folder.path(QStringLiteral("in/good.wav"));
  const QString broken = w.folder.path(QStringLiteral("in/broken.wav"));
  ASSERT_TRUE(kxt::makeClip(good, 1, false, true));
  kxt::writeFile(broken, "not a sound");
  TForm4& f = w.start();
  MediaTab& tab = *f.TabSheet1;
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(kxt::ListView2(tab)->viewport(), {broken, good});
  tab.btnFFMChangeClick();
  ASSERT_TRUE(kxt::waitUntil([&] { return !tab.running(); }, 300000));
  kx::ReportView* list = kxt::ListView2(tab);
  const QString reason = kxt::cellTip(list, 0, 0);
  ASSERT_TRUE(reason.startsWith(QStringLiteral("The file is not a video or sound file."))) << reason.toStdString();

  const Printed printed;
  QAccessibleTableInterface* table = tableOf(list);
  for (int column = 0; column < table->columnCount(); ++column) {
    EXPECT_EQ(table->cellAt(0, column)->text(QAccessible::Description), reason) << column;
    EXPECT_EQ(table->cellAt(1, column)->text(QAccessible::Description), QString()) << column;
  }
  list->setFocus();
  kxt::chooseRow(list, 1);
  EXPECT_EQ(kxt::lblReason(tab)->text(), QString());
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_TRUE(kxt::lblReason(tab)->text().startsWith(QStringLiteral("The file is not a video or sound file. — ")));
  EXPECT_EQ(accessibleName(kxt::lblReason(tab)), reason);

  // The log's newest line is the broken file's, written last.
  QPlainTextEdit* log = kxt::mLog(tab);
  QTextCursor c(log->document()->lastBlock());
  log->setTextCursor(c);
  EXPECT_EQ(log->accessibleDescription(), reason);
  log->setTextCursor(QTextCursor(log->document()->firstBlock()));
  EXPECT_EQ(log->accessibleDescription(), QString());
  EXPECT_EQ(Printed::lines(), QStringList());
}
