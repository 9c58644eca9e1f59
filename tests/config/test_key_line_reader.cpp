#include <gtest/gtest.h>

#include "config/KeyLineReader.h"
#include "support/TestSupport.h"

using namespace kx;

TEST(KeyLines, SplitsEveryKindOfLineEndAndSkipsTheByteOrderMark) {
  EXPECT_EQ(splitLines("\xEF\xBB\xBF"
                       "a\r\nb\rc\nd"),
            QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines("a\r\n\r\nb\r\n"), QStringList({"a", "", "b"}));
  EXPECT_EQ(splitLines("a\r\r\nb"), QStringList({"a", "", "b"}));
  EXPECT_EQ(splitLines(""), QStringList());
  // Only the file's own mark is skipped: a U+FEFF that begins a later line, or follows the
  // file's mark, stays. (Expected texts are built from QChar: a decoder would drop the marks.)
  const QString mark(QChar(0xFEFF));
  EXPECT_EQ(splitLines("a\n\xEF\xBB\xBF"
                       "b\r\xEF\xBB\xBF"),
            QStringList({QStringLiteral("a"), mark + u'b', mark}));
  EXPECT_EQ(splitLines("\xEF\xBB\xBF\xEF\xBB\xBF"
                       "a"),
            QStringList({mark + u'a'}));
  // A sequence cut by a line end or by the end of the file is replaced and leaves the line end.
  const QStringList cut = splitLines("\xE3\x81\nb\xE3");
  ASSERT_EQ(cut.size(), 2);
  EXPECT_TRUE(cut.at(0).startsWith(QChar(0xFFFD)));
  EXPECT_EQ(cut.at(1), QStringLiteral("b\uFFFD"));
  // Invalid UTF-8 becomes U+FFFD; the rest of the line stays.
  const QStringList bad = splitLines("k=\xff\xfe ok");
  ASSERT_EQ(bad.size(), 1);
  EXPECT_TRUE(bad[0].startsWith(QStringLiteral("k=")));
  EXPECT_TRUE(bad[0].contains(QChar(0xFFFD)));
  EXPECT_TRUE(bad[0].endsWith(QStringLiteral(" ok")));
}

TEST(KeyLines, TheKeyLineRuleAsOneTable) {
  const QStringList keys = {QStringLiteral("cv_title"), QStringLiteral("usb_key_protection_flg")};
  const struct {
    const char* line;
    int key;
    const char* value;
  } cases[] = {
      {"cv_title=Abc", 0, "Abc"},
      {"CV_TITLE=Abc", 0, "Abc"},
      {"CV_title = Abc", 0, "= Abc"},
      {"CV_title:Abc", 0, "Abc"},
      {"  CV_title=Abc", 0, "e=Abc"},
      {"CV_titleX=Abc", 0, "=Abc"},
      {"CV_title", 0, ""},
      {"CV_title=", 0, ""},
      {"CV_title=A\tB", 0, "AB"},
      {"\tCV_title=x", 0, "x"},
      {"CV_title=  spaced  ", 0, "  spaced  "},
      {"Usb_Key_Protection_Flg=ON", 1, "ON"},
      {"note: CV_title=x", -1, ""},
      {"", -1, ""},
      {"\u3000CV_title=x", -1, ""},
  };
  for (const auto& c : cases) {
    QString value;
    EXPECT_EQ(matchKeyLineNoTabs(QString::fromUtf8(c.line), keys, &value), c.key) << c.line;
    if (c.key >= 0) {
      EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.line;
    }
  }
}

TEST(KeyLines, CatalogueVariantKeepsTabsInValues) {
  QString value;
  EXPECT_EQ(matchKeyLine(QStringLiteral("Parameter=-i\t\"%1\""), {QStringLiteral("parameter")}, &value), 0);
  EXPECT_EQ(value, QStringLiteral("-i\t\"%1\""));
}

TEST(KeyLines, UnreadableFileReportsPathAndReason) {
  const TextLines r = readTextLines(QStringLiteral("/nonexistent/dir/file.cfg"));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.startsWith(QStringLiteral("/nonexistent/dir/file.cfg\n")));
  EXPECT_GT(r.error.size(), QStringLiteral("/nonexistent/dir/file.cfg\n").size());
}
