#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>
#include <QWebEngineView>
#include <QWindow>

#include "support/WindowHarness.h"
#include "help/HelpTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"

using kxt::Window;

namespace {
// The help tab's browser view, as the help module made it.
QWebEngineView* browser(const TForm4& f) { return qobject_cast<QWebEngineView*>(kxt::WebBrowser1(f.TabSheet5)); }
}  // namespace

TEST(Texts, EveryShippedLanguageReachesTheWindow) {
  const struct {
    const char* language;
    const char* tab0;
    const char* column4;
    const char* helpTitle;
    const char* addFiles;
  } cases[] = {
      {"JPN", "    動画 / オーディオ変換    ", "変換内容", "Korvex ヘルプ", "ファイルを追加…"},
      {"CHS", "    视频 / 音频转换    ", "转换内容", "Korvex 帮助", "添加文件…"},
      {"KOR", "    동영상 / 오디오 변환    ", "변환 내용", "Korvex 도움말", "파일 추가…"},
      {"ENU", "    Video / Audio    ", "Conversion", "Korvex Help", "Add files…"},
      {"CHT", "    Video / Audio    ", "Conversion", "Korvex Help", "Add files…"},
  };
  for (const auto& c : cases) {
    Window w(true, QString::fromUtf8(c.language));
    TForm4& f = w.start();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Korvex")) << c.language;
    EXPECT_EQ(f.PageControl1->tabText(0), QString::fromUtf8(c.tab0)) << c.language;
    EXPECT_EQ(kxt::ListView1(f.TabSheet1)->headerItem()->text(4), QString::fromUtf8(c.column4)) << c.language;
    EXPECT_EQ(f.mAddFiles->text(), QString::fromUtf8(c.addFiles)) << c.language;
    EXPECT_TRUE(w.dialogs.messages.isEmpty()) << c.language;
    // Every catalogue row took its description from the language's comment file.
    EXPECT_FALSE(kxt::mComment(f.TabSheet1)->toPlainText().isEmpty());
    f.PageControl1->setCurrentIndex(3);
    ASSERT_TRUE(kxt::waitUntil([&] { return kxt::WebBrowser1(f.TabSheet5) != nullptr; }, 5000));
    EXPECT_TRUE(kxt::waitUntil([&] { return browser(f)->title() == QString::fromUtf8(c.helpTitle); }, 20000))
        << c.language << " " << browser(f)->title().toStdString();
  }
}

TEST(Texts, TrimmedOrAsStoredAndBlankLeavesTheBuiltInCaption) {
  Window w(false);
  w.folder.writeConfig(QStringLiteral("Korvex_Language_eng.cfg"),
                       "CV_Tab1_btn_Delete=  Abc  \n"
                       "CV_Tab1_Title=  Abc  \n"
                       "CV_Tab1_lv1_Col02=Kind\n"
                       "CV_Tab1_lv1_Col03=Group\n"
                       "CV_Tab2_ra_Dpi4=   \n"
                       "CV_M_Exit=Quit\n"
                       "CV_Tab4_lbl_Title02= two \n"
                       "CV_title=\\nTitle\n");
  TForm4& f = w.start();
  EXPECT_EQ(kxt::btnFFMDelete(f.TabSheet1)->text(), QStringLiteral("Abc"));
  EXPECT_EQ(f.PageControl1->tabText(0), QStringLiteral("  Abc  "));
  EXPECT_EQ(kxt::ListView1(f.TabSheet1)->headerItem()->text(4), QStringLiteral("Kind"));
  EXPECT_EQ(kxt::ListView1(f.TabSheet1)->headerItem()->text(2), QStringLiteral("Group"));
  EXPECT_EQ(kxt::ListView1(f.TabSheet1)->headerItem()->text(1), QStringLiteral("Title"));
  EXPECT_EQ(kxt::raPdf600(f.TabSheet2)->text(), QStringLiteral("600(x8)"));
  EXPECT_EQ(f.mExit->text(), QStringLiteral("Quit"));
  EXPECT_EQ(f.windowTitle(), QStringLiteral("\\nTitle"));
  EXPECT_EQ(f.PageControl1->tabText(1), QStringLiteral("    PDF / 画像変換    "));
  EXPECT_EQ(kxt::GroupBox4(f.TabSheet1)->title(), QStringLiteral("出力場所"));
  f.PageControl1->setCurrentIndex(3);
  ASSERT_TRUE(kxt::waitUntil([&] { return kxt::WebBrowser1(f.TabSheet5) != nullptr; }, 5000));
  ASSERT_NE(browser(f), nullptr);
  EXPECT_TRUE(browser(f)->url().isEmpty());
}

TEST(Texts, ALanguageFileThatCannotBeReadIsReportedAndTheStartGoesOn) {
  Window w;
  w.folder.removeConfig(QStringLiteral("Korvex_Language_eng.cfg"));
  QDir().mkpath(w.folder.configDir() + QStringLiteral("Korvex_Language_eng.cfg"));
  TForm4& f = w.start();
  ASSERT_TRUE(f.started());
  ASSERT_EQ(w.dialogs.messages.size(), 1);
  EXPECT_TRUE(w.dialogs.messages[0].startsWith(w.folder.configDir() + QStringLiteral("Korvex_Language_eng.cfg")));
  EXPECT_EQ(f.PageControl1->tabText(0), QStringLiteral("    動画 / オーディオ変換    "));
  EXPECT_GT(kxt::ListView1(f.TabSheet1)->topLevelItemCount(), 0);
}

TEST(Texts, AMissingLocalHelpPageStaysALocalFile) {
  Window w(false);
  w.folder.writeConfig(QStringLiteral("Korvex_Language_eng.cfg"), "CV_Tab3_HelpUrl=  help/index_eng.html  \n");
  TForm4& f = w.start(QStringList(), false);
  EXPECT_EQ(f.TabSheet5->address(), QUrl::fromLocalFile(w.folder.configDir() + QStringLiteral("help/index_eng.html")));
}

// The browser engine is made when the help tab is first shown, not at start: until then the
// window is a plain raster window, and opening the tab does not make it again.
TEST(Texts, TheHelpPageIsMadeWhenTheHelpTabIsFirstOpened) {
  Window w;
  TForm4& f = w.start();
  const WId window = f.winId();
  for (int tab : {1, 2, 0}) {
    f.PageControl1->setCurrentIndex(tab);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(kxt::WebBrowser1(f.TabSheet5), nullptr);
  EXPECT_TRUE(f.findChildren<QWebEngineView*>().isEmpty());
  EXPECT_EQ(f.windowHandle()->surfaceType(), QSurface::RasterSurface);

  f.PageControl1->setCurrentIndex(3);
  ASSERT_NE(browser(f), nullptr);
  EXPECT_EQ(browser(f)->url(), f.TabSheet5->address());
  EXPECT_TRUE(kxt::waitUntil([&] { return browser(f)->title() == QStringLiteral("Korvex Help"); }, 20000))
      << browser(f)->title().toStdString();
  EXPECT_TRUE(kxt::WebBrowser1(f.TabSheet5)->isVisible());
  EXPECT_EQ(kxt::WebBrowser1(f.TabSheet5)->geometry(),
            QRect(2, 3, f.TabSheet5->width() - 4, f.TabSheet5->height() - 6));
  EXPECT_EQ(f.winId(), window);
  EXPECT_EQ(f.windowHandle()->surfaceType(), QSurface::RasterSurface);

  // Later visits keep the one browser and its page.
  QWidget* first = kxt::WebBrowser1(f.TabSheet5);
  f.PageControl1->setCurrentIndex(0);
  f.PageControl1->setCurrentIndex(3);
  EXPECT_EQ(kxt::WebBrowser1(f.TabSheet5), first);
  EXPECT_EQ(f.findChildren<QWebEngineView*>().size(), 1);
}

// Without its module (a folder that lost the file, a broken copy, a machine without the
// browser engine) the help tab says why in the user's language, and the window works on.
TEST(Texts, AHelpModuleThatCannotBeLoadedIsExplainedInTheTab) {
  const struct {
    const char* language;
    const char* module;  // the file's bytes; null: no file
    const char* text;
    const char* reason;
  } cases[] = {
      {"ENU", nullptr, "The help page cannot be shown: ", ": No such file or directory"},
      {"JPN", nullptr, "ヘルプを表示できません：", ": No such file or directory"},
      {"ENU", "not a library", "The help page cannot be shown: ", "Cannot load library"},
  };
  for (const auto& c : cases) {
    Window w(true, QString::fromUtf8(c.language));
    w.platform.helpModule = w.folder.programDir() + QStringLiteral("libkorvex-help.so");
    if (c.module) kxt::writeFile(w.platform.helpModule, c.module);
    TForm4& f = w.start();
    f.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(kxt::WebBrowser1(f.TabSheet5), nullptr);
    ASSERT_NE(kxt::helpMissing(f.TabSheet5), nullptr);
    EXPECT_TRUE(kxt::helpMissing(f.TabSheet5)->isVisible());
    const QString text = kxt::helpMissing(f.TabSheet5)->text();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.text))) << text.toStdString();
    EXPECT_TRUE(text.contains(w.platform.helpModule)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    // Opening the tab again does not try again or stack a second text.
    f.PageControl1->setCurrentIndex(0);
    f.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(f.TabSheet5->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(kxt::WebBrowser1(f.TabSheet5), nullptr);
  }
}

// Controls that size themselves to their captions fit the caption they show, whether the
// language file replaced the built-in one (measured only then) or left it.
TEST(Texts, CaptionsFitTheTextTheyShow) {
  for (const bool shippedTexts : {true, false}) {
    Window w(shippedTexts);
    if (!shippedTexts) w.folder.writeConfig(QStringLiteral("Korvex_Language_eng.cfg"), "CV_title=Korvex\n");
    TForm4& f = w.start();
    const struct {
      int tab;
      QWidget* control;
    } fitted[] = {
        {0, kxt::raFFMSame(f.TabSheet1)},         {0, kxt::lblDAndD(f.TabSheet1)},
        {1, kxt::raFileName1(f.TabSheet2)},       {1, kxt::raFileName2(f.TabSheet2)},
        {2, kxt::lblTitle01(f.TabSheet6)},        {2, kxt::lblTitle04(f.TabSheet6)},
        {2, kxt::raContent(f.TabSheet6)},         {2, kxt::raMyContent(f.TabSheet6)},
        {2, kxt::lblDescriptiont01(f.TabSheet6)}, {2, kxt::lblDescriptiont02(f.TabSheet6)},
    };
    for (const auto& c : fitted) {
      f.PageControl1->setCurrentIndex(c.tab);
      ASSERT_TRUE(c.control->isVisible());
      EXPECT_EQ(c.control->size(), c.control->sizeHint())
          << c.control->metaObject()->className() << " " << c.control->property("text").toString().toStdString();
    }
    EXPECT_EQ(kxt::raFFMSame(f.TabSheet1)->text(),
              shippedTexts ? QStringLiteral("Same folder as the source file") : QStringLiteral("元ファイルと同じ場所"));
    EXPECT_EQ(kxt::lblTitle04(f.TabSheet6)->text(), shippedTexts ? QStringLiteral("4. Where the converted files go")
                                                                 : QStringLiteral("4.変換ファイルの出力先選択"));
  }
}

namespace {
// Every text a control shows on a tab page: captions, titles, tab captions, visible column
// headers and the category box's own first choice. What the user typed or the catalogue and
// its comment file hold (folders, the type list's rows, the comment boxes) is no caption.
QStringList visibleTexts(QWidget* page) {
  QStringList texts;
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->count() > 0) texts << c->itemText(0);
    if (auto* v = qobject_cast<QTreeView*>(w))
      for (int i = 0; i < v->model()->columnCount(); ++i)
        if (!v->isColumnHidden(i) && v->columnWidth(i) > 0)
          texts << v->model()->headerData(i, Qt::Horizontal).toString();
  }
  return texts;
}

// The words that stay as they are in every language: the row states, the log's prefixes,
// format and product names, and the abbreviations a Japanese window uses as they are.
QString withoutKeptWords(QString text) {
  static const QRegularExpression kept(QStringLiteral(
      "Waiting\\.\\.\\.|Running\\.\\.\\.|Finished|Skip|OK|NG|PNG|JPEG|MP4|PDF|USB|dpi|Korvex|Lumato|Scramble|"
      "Dismara|Content|FFmpeg|No\\.|ID|TAMBORIX"));
  return text.remove(kept);
}
}  // namespace

// In Japanese no caption of the window is left in English.
TEST(Texts, TheJapaneseWindowShowsNoEnglishCaption) {
  Window w(true, QStringLiteral("JPN"));
  TForm4& f = w.start();
  f.finishTabs();
  static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
  QStringList texts{f.windowTitle(), f.mMenu->title()};
  for (QAction* a : f.mMenu->actions()) texts << a->text();
  for (int i = 0; i < f.PageControl1->count(); ++i) texts << f.PageControl1->tabText(i);
  for (int tab : {0, 1, 2}) {
    f.PageControl1->setCurrentIndex(tab);
    texts << visibleTexts(f.PageControl1->widget(tab));
  }
  QStringList left;
  for (const QString& t : texts)
    if (english.match(withoutKeptWords(t)).hasMatch()) left << t;
  EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
  EXPECT_GT(texts.size(), 60);
  // The menu has its Alt-letter, in the way of the language.
  EXPECT_EQ(f.mMenu->title(), QStringLiteral("メニュー(&M)"));
  EXPECT_EQ(kxt::ComboBox1(f.TabSheet1)->itemText(0), QStringLiteral("すべて"));
}

TEST(Texts, TheMenuHasAnAltLetterInEveryLanguage) {
  const struct {
    const char* language;
    const char* title;
  } cases[] = {{"ENU", "&Menu"}, {"CHS", "菜单(&M)"}, {"KOR", "메뉴(&M)"}};
  for (const auto& c : cases) {
    Window w(true, QString::fromUtf8(c.language));
    EXPECT_EQ(w.start().mMenu->title(), QString::fromUtf8(c.title)) << c.language;
  }
  Window bare(false);
  EXPECT_EQ(bare.start().mMenu->title(), QStringLiteral("&Menu"));
}
