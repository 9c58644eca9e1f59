// The shipped help pages name the window's controls with the captions each language file gives
// them, so that a user finds on the window the very words the help tells them to look for.
#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "config/GlobalInfo.h"
#include "config/LanguageFile.h"
#include "run/RunNotice.h"
#include "run/WorkList.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

const QString kConfigDir = QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig/");

// Each language: the suffix of its language file and the help page its help tab shows.
const struct {
  const char* suffix;
  const char* page;
} kLanguages[] = {
    {"eng", "help/index_eng.html"},
    {"jp", "help/index_jp.html"},
    {"cn", "help/index_cn.html"},
    {"ko", "help/index_ko.html"},
};

// The keys of the controls the help pages name: the menu and its add-files item, the four tabs,
// the media tab's category "All", output choice, waiting list and log, the three run buttons,
// the caption they show while a run goes, and the PDF tab's image types.
const char* const kNamedControls[] = {
    "CV_M_Tilte",          "CV_M_AddFiles",      "CV_Tab1_Title",      "CV_Tab2_Title",     "CV_Tab3_Title",
    "CV_Tab4_Title",       "CV_Tab1_cb_All",     "CV_Tab1_gr1_Title",  "CV_Tab1_ra_Same",   "CV_Tab1_Tab3_Tetile",
    "CV_Tab1_Tab4_Tetile", "CV_Tab1_btn_Change", "CV_Tab2_btn_Change", "CV_Tab4_btn_Start", "CV_Btn_Stop",
    "CV_Tab2_ra_Jpeg",     "CV_Tab2_ra_Png",
};

// The states a file's row shows in the waiting list, which read the same in every language.
const RowState kNamedStates[] = {RowState::Running, RowState::Finished, RowState::Skip};

// The language file's texts by key, as the window shows them.
QHash<QString, QString> readCaptions(const char* suffix) {
  TGlobalInfo g;
  const QString path =
      kConfigDir + QStringLiteral("Korvex_Language_") + QString::fromUtf8(suffix) + QStringLiteral(".cfg");
  EXPECT_TRUE(getLangeFile(path, g).ok) << path.toStdString();
  QHash<QString, QString> captions;
  for (const auto& k : TGlobalInfo::languageKeys()) captions.insert(k.key, shownCaption((g.*k.get)().trimmed()));
  return captions;
}

// The text a help page shows: its body without the markup, each tag read as a blank.
QString pageText(const char* page) {
  const QString html = QString::fromUtf8(kxt::readAll(kConfigDir + QString::fromUtf8(page)));
  const qsizetype start = html.indexOf(QStringLiteral("<body"));
  const qsizetype end = html.indexOf(QStringLiteral("</body>"));
  EXPECT_TRUE(start >= 0 && end > start) << page;
  QString text = html.mid(start, end - start);
  text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
  text.replace(QStringLiteral("&gt;"), QStringLiteral(">"))
      .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
      .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
      .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return text;
}

bool isLatinLetterOrDigit(QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }

// Whether the text holds the words on their own, not as a piece of a longer Latin word.
bool holdsWords(const QString& text, const QString& words) {
  for (qsizetype at = text.indexOf(words); at >= 0; at = text.indexOf(words, at + 1)) {
    const qsizetype after = at + words.size();
    const bool joinedBefore = at > 0 && isLatinLetterOrDigit(text.at(at - 1)) && isLatinLetterOrDigit(words.front());
    const bool joinedAfter =
        after < text.size() && isLatinLetterOrDigit(text.at(after)) && isLatinLetterOrDigit(words.back());
    if (!joinedBefore && !joinedAfter) return true;
  }
  return false;
}

}  // namespace

TEST(HelpWords, EachPageNamesTheControlsWithItsLanguagesCaptions) {
  for (const auto& language : kLanguages) {
    const QHash<QString, QString> captions = readCaptions(language.suffix);
    // The language file leads its help tab to this page.
    EXPECT_EQ(captions.value(QStringLiteral("CV_Tab3_HelpUrl")), QString::fromUtf8(language.page)) << language.suffix;
    const QString text = pageText(language.page);
    for (const char* key : kNamedControls) {
      const QString caption = captions.value(QString::fromUtf8(key));
      ASSERT_FALSE(caption.isEmpty()) << language.suffix << " " << key;
      EXPECT_TRUE(holdsWords(text, caption))
          << language.page << " does not name " << key << " as the window shows it: " << caption.toStdString();
    }
    for (RowState state : kNamedStates)
      EXPECT_TRUE(holdsWords(text, rowStateText(state)))
          << language.page << " does not name the state " << rowStateText(state).toStdString();
  }
}

TEST(HelpWords, NoOtherPageNamesAControlWithItsEnglishCaption) {
  const QHash<QString, QString> english = readCaptions("eng");
  for (const auto& language : kLanguages) {
    if (QByteArray(language.suffix) == "eng") continue;
    const QHash<QString, QString> captions = readCaptions(language.suffix);
    const QString text = pageText(language.page);
    // The English caption of a control whose own caption differs, standing on its own ("All",
    // "Log" or 「Convert」 on a page whose window shows other words).
    for (const char* key : kNamedControls) {
      const QString inEnglish = english.value(QString::fromUtf8(key));
      if (captions.value(QString::fromUtf8(key)).contains(inEnglish)) continue;
      EXPECT_FALSE(holdsWords(text, inEnglish))
          << language.page << " names " << key << " with the English caption " << inEnglish.toStdString();
    }
    // Latin words in quotes name a control or a state: the language's window shows them as one
    // of its captions, or the list shows them.
    QSet<QString> own(captions.cbegin(), captions.cend());
    for (RowState state : {RowState::Waiting, RowState::Running, RowState::Finished, RowState::Skip})
      own.insert(rowStateText(state));
    const QRegularExpression quoted(QStringLiteral("「([^」]*)」|“([^”]*)”|\"([^\"]*)\""));
    for (auto m = quoted.globalMatch(text); m.hasNext();) {
      const QRegularExpressionMatch match = m.next();
      const QString words = match.captured(match.lastCapturedIndex()).trimmed();
      const bool latin = !words.isEmpty() && std::all_of(words.cbegin(), words.cend(), [](QChar c) {
        return c.unicode() < 0x250 || c == QChar(0x2026);
      });
      if (!latin) continue;
      EXPECT_TRUE(own.contains(words)) << language.page << " quotes " << words.toStdString();
    }
  }
}
