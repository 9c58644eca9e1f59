/*
 * Checks the file-name and drop-rule helpers against fixed tables and a real scratch folder.
 * Control characters and line separators must come out as visible marks, and names whose bytes are
 * not valid UTF-8 as escaped bytes. A dropped folder must split into files that can be offered and
 * files that are only named as unusable. Hand-chosen files go through the same sorting and a
 * list's own test. The refusal message is checked with a given reason, a blank one and an empty
 * one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "support/TestSupport.h"
#include "util/DropRules.h"
#include "util/FileNames.h"

using namespace kx;

// Each case pairs a raw name with the text expected on screen. The backslash-n case shows that
// only real control characters are replaced, not their escaped spelling, and an empty name stays
// empty.
TEST(FileNames, ControlCharactersOfANameAreShownVisibly) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"line\nbreak.mov", "line␊break.mov"}, {"a\r\nb\tc", "a␍␊b␉c"},
      {"del\x7f.mp4", "del␡.mp4"},           {"sep\u2028line\u2029para.mp4", "sep<U+2028>line<U+2029>para.mp4"},
      {"c1\u0085.mp4", "c1<U+0085>.mp4"},    {"日本語 vidéo.mp4", "日本語 vidéo.mp4"},
      {"\\n stays.mp4", "\\n stays.mp4"},    {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(visibleName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

// roundTrips says whether the bytes come back unchanged after decoding and re-encoding. Each
// offending byte of a name that does not round-trip is shown as \xHH, while valid UTF-8 is shown
// as it is, even a real replacement character.
TEST(FileNames, NamesThatAreNotValidTextAreShownByteForByte) {
  const struct {
    QByteArray bytes;
    bool roundTrips;
    const char* shown;
  } cases[] = {
      {"clip.mp4", true, "clip.mp4"},
      {"caf\xc3\xa9 \xe6\x97\xa5.mp4", true, "café 日.mp4"},
      {"\xef\xbf\xbd.mp4", true, "\xef\xbf\xbd.mp4"},  // a real U+FFFD in the name
      {"\xf0\x9f\x8e\xac.mp4", true, "\xf0\x9f\x8e\xac.mp4"},
      {"clip\xff.mp4", false, "clip\\xFF.mp4"},
      {"caf\xe9.mp4", false, "caf\\xE9.mp4"},              // Latin-1
      {"\xed\xa0\x80.mp4", false, "\\xED\\xA0\\x80.mp4"},  // an encoded surrogate
      {"\xc0\xaf.mp4", false, "\\xC0\\xAF.mp4"},           // an overlong "/"
      {"cut\xe6\x97", false, "cut\\xE6\\x97"},
      {"a\nb\xff", false, "a␊b\\xFF"},
  };
  for (const auto& c : cases) {
    // The failure is labelled with a hex dump because the raw bytes may not print.
    EXPECT_EQ(nameRoundTrips(c.bytes), c.roundTrips) << c.bytes.toHex().constData();
    EXPECT_EQ(shownBytes(c.bytes), QString::fromUtf8(c.shown)) << c.bytes.toHex().constData();
  }
}

// The folder holds a plain name, a hidden file, a name with an invalid byte, a name with a
// newline, and a subfolder whose own name is invalid.
TEST(FileNames, ADroppedFolderNamesTheFilesItCannotOffer) {
  kxt::ProgramFolder folder(false);
  const QByteArray dir = QFile::encodeName(folder.root()) + "drop";
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(dir)));
  // mkdir is called on the raw bytes so that the invalid name reaches the file system unchanged.
  ASSERT_EQ(::mkdir((dir + "/sub\xff").constData(), 0755), 0);
  for (const QByteArray& name : {QByteArray("good.mp4"), QByteArray(".hidden.mp4"), QByteArray("bad\xff.mp4"),
                                 QByteArray("line\nbreak.mp4"), QByteArray("sub\xff/inner.mp4")})
    ASSERT_TRUE(kxt::writeRawFile(dir + '/' + name, "x")) << name.constData();

  DroppedFiles listed = listDroppedPath(dir);
  // Sorted so that the test does not depend on the order of the directory listing.
  listed.files.sort();
  const QString base = QFile::decodeName(dir) + QLatin1Char('/');
  // Hidden files and names with newlines are still offered. Only the name that does not round-trip
  // is reported, in escaped form. The file inside the bad-named subfolder appears in neither list
  // when the parent folder is dropped.
  EXPECT_EQ(listed.files, QStringList({base + ".hidden.mp4", base + "good.mp4", base + "line\nbreak.mp4"}));
  EXPECT_EQ(listed.unusable, QStringList({base + "bad\\xFF.mp4"}));

  // The bad file itself, a file inside a folder with a bad name, and a path that names nothing.
  EXPECT_EQ(listDroppedPath(dir + "/bad\xff.mp4").unusable, QStringList({base + "bad\\xFF.mp4"}));
  // Dropping the bad-named subfolder itself does report its inner file, with the escape in the
  // folder part of the path.
  EXPECT_EQ(listDroppedPath(dir + "/sub\xff").unusable, QStringList({base + "sub\\xFF/inner.mp4"}));
  const DroppedFiles missing = listDroppedPath(dir + "/missing.mp4");
  // A path that names nothing gives two empty lists, not an error.
  EXPECT_TRUE(missing.files.isEmpty() && missing.unusable.isEmpty());
  EXPECT_EQ(filesOfDroppedPath(base + "good.mp4"), QStringList({base + "good.mp4"}));

  // localFileBytes must give back the exact bytes of a percent-encoded file URL. A name containing
  // a real percent sign must come back with the sign intact.
  EXPECT_EQ(localFileBytes(QUrl::fromEncoded("file://" + (dir + "/bad\xff.mp4").toPercentEncoding("/"))),
            dir + "/bad\xff.mp4");
  EXPECT_EQ(localFileBytes(QUrl::fromLocalFile(base + "50%.mp4")), dir + "/50%.mp4");
}

// Files chosen for a list: sorted as a drop, sorted out by the list's test, and the names of
// those refused said with the language's reason, or the built-in one.
TEST(FileNames, ChosenFilesAreSortedOutByTheListsTest) {
  kxt::ProgramFolder folder(false);
  const QString base = folder.root();
  for (const char* name : {"b.PDF", "A.pdf", "line\nbreak.txt", "c.mp4"})
    kxt::writeFile(base + QString::fromUtf8(name), "x");
  // The unsorted order and the empty entry are deliberate. The empty path lands in no list and the
  // taken files come back sorted. Files refused by acceptedAsPdf are reported by their visible
  // name only, with the newline shown as a mark.
  const OfferedFiles offer =
      sortOffer(chosenPaths({base + "c.mp4", base + "b.PDF", QString(), base + "line\nbreak.txt", base + "A.pdf"}),
                acceptedAsPdf);
  EXPECT_EQ(offer.taken, QStringList({base + "A.pdf", base + "b.PDF"}));
  EXPECT_EQ(offer.refused, QStringList({"c.mp4", "line␊break.txt"}));
  EXPECT_TRUE(offer.unusable.isEmpty());

  const struct {
    const char* reason;
    const char* message;
  } cases[] = {
      {"Not taken.", "c.mp4\r\nline␊break.txt\r\nNot taken."},
      {"  ", "c.mp4\r\nline␊break.txt\r\nFiles of this type cannot be added."},
      {"", "c.mp4\r\nline␊break.txt\r\nFiles of this type cannot be added."},
  };
  // A reason that is only spaces counts as none, so it gets the built-in sentence just as an empty
  // one does. Names and reason are joined by CRLF.
  for (const auto& c : cases)
    EXPECT_EQ(refusedFilesMessage(offer.refused, QString::fromUtf8(c.reason)), QString::fromUtf8(c.message))
        << c.reason;
}
