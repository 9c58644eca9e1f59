/*
 * Checks the text helpers against tables of inputs and expected results: trimming, ChangeEnter's
 * line-break rule, full-width to half-width folding, splitting paths, splitting command lines by
 * the Windows rules, one-pass percent substitution and turning a typed folder into an absolute
 * one. Each loop tags a failure with its input, so the failing row is named in the output.
 */
#include <gtest/gtest.h>

#include "util/CommandLine.h"
#include "util/TextRules.h"
#include "util/UserFolder.h"

using namespace kx;

// The ideographic space U+3000 survives trimming, while ASCII blanks, tabs, line ends and the
// control character 0x01 are removed. Text made only of blanks becomes empty.
TEST(TextRules, TrimRemovesControlCharactersButKeepsIdeographicSpace) {
  EXPECT_EQ(trimText(QStringLiteral(" \t\r\n abc \x01")), QStringLiteral("abc"));
  EXPECT_EQ(trimText(QStringLiteral("\u3000abc\u3000 ")), QStringLiteral("\u3000abc\u3000"));
  EXPECT_EQ(trimText(QStringLiteral("   ")), QString());
}

// A bar stays as it is unless the text also holds a literal backslash-n. Once it does, both bars
// and backslash-n become CRLF and one more CRLF ends the text, so "a\\n" gives two of them.
TEST(TextRules, ChangeEnterTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"abc", "abc"},
      {"a|b", "a|b"},
      {"a\\nb", "a\r\nb\r\n"},
      {"a\\n", "a\r\n\r\n"},
      {"\\na", "\r\na\r\n"},
      {"a|b\\nc", "a\r\nb\r\nc\r\n"},
      {"a\\n\\nb", "a\r\n\r\nb\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeEnter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The second row shows U+3000 becoming an ordinary space while a character outside the full-width
// forms is kept. Each result has as many characters as its input.
TEST(TextRules, ToDBCTurnsFullWidthFormsIntoHalfWidthAndKeepsLength) {
  EXPECT_EQ(ToDBC(QStringLiteral(".ｍｐ４")), QStringLiteral(".mp4"));
  EXPECT_EQ(ToDBC(QStringLiteral("！\u3000～ア")), QStringLiteral("! ~ア"));
}

// The extension is the text from the last dot of the name part only, so a dot in a folder name
// does not count and ".bashrc" is all extension. The folder part keeps its trailing slash and is
// empty for a bare name.
TEST(TextRules, FileNameParts) {
  EXPECT_EQ(extractFileExt(QStringLiteral("/a.b/clip.MP4")), QStringLiteral(".MP4"));
  EXPECT_EQ(extractFileExt(QStringLiteral("/a.b/clip")), QString());
  EXPECT_EQ(extractFileExt(QStringLiteral("/x/.bashrc")), QStringLiteral(".bashrc"));
  EXPECT_EQ(extractFileName(QStringLiteral("/x/y/z.mp4")), QStringLiteral("z.mp4"));
  EXPECT_EQ(extractFilePath(QStringLiteral("/x/y/z.mp4")), QStringLiteral("/x/y/"));
  EXPECT_EQ(extractFilePath(QStringLiteral("z.mp4")), QString());
}

// In the fifth row, c\\\"d has three backslashes before a quote and gives one backslash and a
// literal quote. e\\"f g" has two, which give one backslash, and the quote opens a quoted run that
// keeps the blank. Rows with program set show that the first argument takes no escapes.
TEST(CommandLine, SplitsWithTheWindowsRules) {
  const struct {
    const char* line;
    bool program;
    QStringList args;
  } cases[] = {
      {R"(-i "%1" "%2.mp4")", false, {"-i", "%1", "%2.mp4"}},
      {R"(  a   b	c )", false, {"a", "b", "c"}},
      {R"("a b"c d)", false, {"a bc", "d"}},
      {R"("say ""hi""")", false, {"say \"hi\""}},
      {R"(a\\b \"q\" c\\\"d e\\"f g")", false, {"a\\\\b", "\"q\"", "c\\\"d", "e\\f g"}},
      {R"("")", false, {""}},
      {R"("C:\Program Files\x.exe" -i "a b")", true, {"C:\\Program Files\\x.exe", "-i", "a b"}},
      {R"(C:\tools\x\" -v)", true, {"C:\\tools\\x\\\"", "-v"}},
      {"", false, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommandLine(QString::fromUtf8(c.line), c.program), c.args) << c.line;
}

// The third call shows that a "%" not followed by 1 or 2 is copied as it is: "%%1" gives "%" then
// S, and "%3" and the trailing "%" pass unchanged.
TEST(CommandLine, SubstitutesInOnePass) {
  EXPECT_EQ(substitutePercentArgs(QStringLiteral("%2.mp4"), QStringLiteral("/in"), QStringLiteral("/o/x")),
            QStringLiteral("/o/x.mp4"));
  // A "%2" brought in by the source name is not substituted again.
  EXPECT_EQ(substitutePercentArgs(QStringLiteral("%1"), QStringLiteral("/a%2b"), QStringLiteral("X")),
            QStringLiteral("/a%2b"));
  EXPECT_EQ(substitutePercentArgs(QStringLiteral("100%%1%3%"), QStringLiteral("S"), QStringLiteral("T")),
            QStringLiteral("100%S%3%"));
}

// Every row resolves against the given home, not the real one. "~bob" is a relative name under
// that home rather than another user's folder, and a leading dash stays part of the name. Blank
// input gives an empty result rather than home.
TEST(TextRules, TypedUserFolderBecomesAbsolute) {
  const QString home = QStringLiteral("/home/ann");
  const struct {
    const char* typed;
    const char* folder;
  } cases[] = {
      {"~/Videos", "/home/ann/Videos"},
      {"~", "/home/ann"},
      {"out", "/home/ann/out"},
      {"-vf evil", "/home/ann/-vf evil"},
      {"  /media/ann/STICK/MyContent/ ", "/media/ann/STICK/MyContent"},
      {"/a/./b/../c", "/a/c"},
      {"~bob", "/home/ann/~bob"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveUserFolder(QString::fromUtf8(c.typed), home), QString::fromUtf8(c.folder)) << c.typed;
}
