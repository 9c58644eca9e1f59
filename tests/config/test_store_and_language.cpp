#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "config/GlobalInfo.h"
#include "config/LanguageFile.h"
#include "platform/LanguageName.h"
#include "support/TestSupport.h"

using namespace kx;

TEST(Store, HasAHundredPropertiesThatStartEmpty) {
  int count = 0;
  TGlobalInfo g;
#define KX_INT(n)             \
  {                           \
    ++count;                  \
    EXPECT_EQ(g.Get##n(), 0); \
  }
#define KX_TEXT(n)                     \
  {                                    \
    ++count;                           \
    EXPECT_TRUE(g.Get##n().isEmpty()); \
  }
#define KX_LANG(n) KX_TEXT(n)
#define KX_SET(n) KX_TEXT(n)
#define KX_USB(n) KX_TEXT(n)
#include "config/GlobalInfoProperties.h"
  // 95, three packaging messages (a line that names no file, an output folder that is not
  // set, a saved log that would replace another file), the two texts of the end-of-run notice,
  // the help tab's text for a browser that cannot be loaded, the menu's "Add files…", ten
  // causes of a failed file, the note of a source that ended early, the Stop caption, the time
  // left's words, the media and PDF files at once, the message of an eject that failed and the one of a
  // Convert with nothing waiting, the reason of a restored file that no longer exists and
  // whether last time's lists are offered back; the 25 window texts that once stood only in the
  // code, the three tabs' last add-files folders and the six row actions of the work lists; the
  // five details columns of the two lists and the two lines of their totals; the offer of last
  // time's lists with its two buttons, and the line said when they move to another folder; the
  // totals' words for one file and five names for screen readers; the message of a file that
  // nothing could open.
  EXPECT_EQ(count, 175);
  g.SetCV_title(QStringLiteral("a"));
  g.SetCV_title(QStringLiteral("b"));
  g.SetPage_Count(7);
  EXPECT_EQ(g.GetCV_title(), QStringLiteral("b"));
  EXPECT_EQ(g.GetPage_Count(), 7);
}

TEST(Store, KeyTablesHoldTheFileKeysAndNoKeyBeginsAnother) {
  const auto& lang = TGlobalInfo::languageKeys();
  // With the end-of-run notice's two texts, the help tab's one, the menu's "Add files…", the
  // ten causes of a failure, the note of a source that ended early, the Stop caption, the time
  // left's words, the message of an eject that failed, the one of a Convert with nothing waiting
  // and the reason of a restored file that no longer exists; the 25 texts of captions, titles and
  // messages that once stood only in the code, the six row actions, the end-of-run summary, the
  // five details columns and the two lines of the lists' totals, and the offer of last time's
  // lists with its two buttons and the line said when they move to another folder, the totals'
  // words for one file and five names for screen readers, and the message of a file that nothing
  // could open.
  ASSERT_EQ(lang.size(), 141u);
  // With the media files and the PDFs converted side by side, whether last time's lists are offered back and the
  // three tabs' last add-files folders.
  EXPECT_EQ(TGlobalInfo::settingsKeys().size(), 13u);
  for (const auto& a : lang) {
    EXPECT_NE(a.key, QStringLiteral("CV_Tab1_ra_Mycon"));
    for (const auto& b : lang) {
      if (&a != &b) {
        EXPECT_FALSE(b.key.startsWith(a.key, Qt::CaseInsensitive)) << a.key.toStdString();
      }
    }
  }
}

TEST(Language, NameFromTheEnvironment) {
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* name;
  } cases[] = {
      {"", "", "ja_JP.UTF-8", "JPN"},
      {"", "", "zh_CN.UTF-8", "CHS"},
      {"", "", "zh_TW.UTF-8", "CHT"},
      {"", "", "zh_HK", "ZHH"},
      {"", "", "zh_SG", "ZHI"},
      {"", "", "zh_MO", "ZHM"},
      {"", "", "zh", "CHS"},
      {"", "", "zh_Hans", "CHS"},
      {"", "", "ko_KR.UTF-8", "KOR"},
      {"", "", "en_US.UTF-8", "ENU"},
      {"", "", "en_GB.UTF-8", "ENG"},
      {"", "", "de_DE@euro", "DEU"},
      {"", "", "fr_FR", "FRA"},
      {"", "", "C", "ENU"},
      {"", "", "POSIX", "ENU"},
      {"", "", "C.UTF-8", "ENU"},
      {"", "", "", "ENU"},
      {"", "", "pt_BR", "ENU"},
      {"ko_KR.UTF-8", "", "ja_JP", "KOR"},
      {"", "ja_JP.UTF-8", "en_US", "JPN"},
  };
  for (const auto& c : cases) {
    const auto env = [&](const char* var) {
      const char* v = qstrcmp(var, "LC_ALL") == 0 ? c.lcAll : qstrcmp(var, "LC_MESSAGES") == 0 ? c.lcMessages : c.lang;
      return QString::fromUtf8(v);
    };
    EXPECT_EQ(languageNameFromEnvironment(env), QString::fromUtf8(c.name)) << c.lang << " " << c.lcAll;
  }
}

TEST(Language, FilePairsByLanguageName) {
  const QString dir = QStringLiteral("/opt/korvex/");
  const struct {
    const char* name;
    const char* tag;
  } cases[] = {{"JPN", "jp"}, {"jpn", "jp"}, {"CHS", "cn"}, {"KOR", "ko"}, {"CHT", "eng"}, {"ENU", "eng"}, {"", "eng"}};
  for (const auto& c : cases) {
    const LanguagePaths p = chooseLanguagePaths(QString::fromUtf8(c.name), dir);
    EXPECT_EQ(p.sCommandPath,
              dir + QStringLiteral("ConvertConfig/Korvex_") + QString::fromUtf8(c.tag) + QStringLiteral(".cfg"));
    EXPECT_EQ(p.sLanguagePath, dir + QStringLiteral("ConvertConfig/Korvex_Language_") + QString::fromUtf8(c.tag) +
                                   QStringLiteral(".cfg"));
  }
}

TEST(Language, ReaderFillsTheStoreByTheKeyLineRule) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("lang.cfg"));
  kxt::writeFile(path,
                 "\xEF\xBB\xBF"
                 "cv_title=First\r"
                 "CV_M_Exit=  Quit  \r"
                 "Korvex_Msg04=Not \t accepted\r"
                 "CV_Tab1_Title=    Tab    \r"
                 "CV_title=Second\r"
                 "CV_M_Tilte=Menu\r"
                 "CV_M_Tilte\r"
                 "CV_Tab1_ra_Mycon=never\r"
                 "heading without a key\r");
  TGlobalInfo g;
  ASSERT_TRUE(getLangeFile(path, g).ok);
  EXPECT_EQ(g.GetCV_title(), QStringLiteral("Second"));
  EXPECT_EQ(g.GetCV_M_Exit(), QStringLiteral("  Quit  "));
  EXPECT_EQ(g.GetKorvex_Msg04(), QStringLiteral("Not  accepted"));
  EXPECT_EQ(g.GetCV_Tab1_Title(), QStringLiteral("    Tab    "));
  EXPECT_EQ(g.GetCV_M_Tilte(), QString());
  EXPECT_EQ(g.GetCV_Tab1_ra_Mycon(), QString());
}

TEST(Language, ShippedFilesHoldEveryKey) {
  for (const char* tag : {"jp", "cn", "ko", "eng"}) {
    const QString path = QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig/Korvex_Language_") + QString::fromUtf8(tag) +
                         QStringLiteral(".cfg");
    TGlobalInfo g;
    ASSERT_TRUE(getLangeFile(path, g).ok) << tag;
    for (const auto& k : TGlobalInfo::languageKeys()) {
      if (k.key == QLatin1String("CV_Tab4_ra_UserSet")) continue;  // built in without a caption
      EXPECT_FALSE((g.*k.get)().trimmed().isEmpty()) << tag << " " << k.key.toStdString();
    }
    // Each key once: a second line would silently win over the first one a translator edits.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QByteArray> keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const qsizetype eq = line.indexOf('=');
      if (eq <= 0) continue;
      const QByteArray key = line.left(eq);
      EXPECT_FALSE(keys.contains(key)) << tag << " " << key.constData();
      keys.insert(key);
    }
  }
}

TEST(Language, AFileThatCannotBeReadReportsItsPath) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("lang.cfg"));
  QDir().mkpath(path);  // a folder where the file should be
  TGlobalInfo g;
  const ReadResult r = getLangeFile(path, g);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.startsWith(path));
}
