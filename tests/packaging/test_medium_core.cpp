/*
 * Checks how the medium information file is read: its bytes are XOR-masked with a key table, then
 * parsed into two hex ids and up to eleven text fields stored in TGlobalInfo. readInto masks and
 * writes a file, then reads it through getUsbInfomationKey. readUnmasked first fills the store
 * with an earlier medium's values. fieldsOf lists the stored fields in file order. Other tests
 * cover the key table text, the content folder path and the identity string.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "config/GlobalInfo.h"
#include "packaging/MediumInfo.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// Neighbouring key bytes differ, so a mask that used the wrong key position would change the
// expected bytes.
XorKey testKey() {
  XorKey k{};
  for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(i * 37 + 11);
  return k;
}

// Reads one unmasked file (a null one: no file) into the store.
MediumReadResult readInto(TGlobalInfo& g, const QByteArray& plain) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("drive/.cfg/usbinformation"));
  // A null array writes no file, which tests the missing case; an empty but non-null array writes
  // an empty file.
  if (!plain.isNull()) kxt::writeFile(path, maskMediumBytes(plain, testKey()));
  g.SetUsbInfoPath(path);
  const MediumReadResult r = getUsbInfomationKey(g, testKey());
  // Even a missing or short file must read with ok set; whether all fields were present is
  // reported in complete.
  EXPECT_TRUE(r.ok);
  return r;
}

// The store after reading one unmasked file, starting from a medium read earlier.
TGlobalInfo readUnmasked(const QByteArray& plain) {
  // The old values let each case show that fields the file lacks are cleared rather than kept from
  // the earlier medium.
  TGlobalInfo g;
  g.SetUsbInfo_Vid(QStringLiteral("OLDV"));
  g.SetUsbInfo_Pid(QStringLiteral("OLDP"));
  g.SetUsbInfo_Serial(QStringLiteral("OLD-SERIAL"));
  g.SetUsbInfo_Key(QStringLiteral("old key"));
  g.SetUsbHelp_Url(QStringLiteral("old url"));
  readInto(g, plain);
  return g;
}

QStringList fieldsOf(const TGlobalInfo& g) {
  return {g.GetUsbInfo_Serial(),    g.GetUsbInfo_Key(),      g.GetUsbInfo_AdminPwd(), g.GetUsbInfo_UserPwd(),
          g.GetUsbInfo_UserDay(),   g.GetUsbInfo_UserTime(), g.GetUsbInfo_Folder(),   g.GetUsbInfo_Save(),
          g.GetUsbInfo_AdminMail(), g.GetUsbInfo_UserMail(), g.GetUsbHelp_Url()};
}

}  // namespace

// The first four bytes are two little-endian 16-bit ids written as four uppercase hex digits, so
// 2B 1A gives 1A2B and 0A 00 gives 000A. The rest splits on CR LF or '|' and keeps blanks around
// fields; missing trailing fields come back empty.
TEST(MediumInfo, ReadingTable) {
  const struct {
    QByteArray plain;
    const char* vid;
    const char* pid;
    QStringList fields;
  } cases[] = {
      {QByteArray("\x2B\x1A\x4D\x3C", 4) + "S0042\r\nK\r\nA\r\nU\r\nD\r\nT\r\nContent",
       "1A2B",
       "3C4D",
       {"S0042", "K", "A", "U", "D", "T", "Content", "", "", "", ""}},
      {QByteArray("\xFF\xFF\x0A\x00", 4) + "S|K|A|U|D|T",
       "FFFF",
       "000A",
       {"S", "K", "A", "U", "D", "T", "", "", "", "", ""}},
      // Six lines that each end in CR LF: a seventh, empty field.
      {QByteArray("\x01\x00\x02\x00", 4) + "S\r\nK\r\nA\r\nU\r\nD\r\nT\r\n",
       "0001",
       "0002",
       {"S", "K", "A", "U", "D", "T", "", "", "", "", ""}},
      // Mixed separators, empty fields, blanks kept, a lone LF is no separator, past eleven ignored.
      {QByteArray("\x00\x00\x00\x00", 4) + "A&B&&C\r\n key \r\n|u\nx|d|t| Content |sv|am|um|url|extra",
       "0000",
       "0000",
       {"A&B&&C", " key ", "", "u\nx", "d", "t", " Content ", "sv", "am", "um", "url"}},
      // Bytes above 127 read as Latin-1.
      {QByteArray("\x00\x00\x00\x00", 4) + "S\xE9|K|A|U|D|T",
       "0000",
       "0000",
       {QStringLiteral("S\u00E9"), "K", "A", "U", "D", "T", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    const TGlobalInfo g = readUnmasked(c.plain);
    EXPECT_EQ(g.GetUsbInfo_Vid(), QLatin1String(c.vid));
    EXPECT_EQ(g.GetUsbInfo_Pid(), QLatin1String(c.pid));
    EXPECT_EQ(fieldsOf(g), c.fields) << c.plain.toStdString();
  }
}

TEST(MediumInfo, CRLFAndBarSeparatorsAgree) {
  const QByteArray head("\x2B\x1A\x4D\x3C", 4);
  EXPECT_EQ(fieldsOf(readUnmasked(head + "S\r\nK\r\nA\r\nU\r\nD\r\nT\r\nF")),
            fieldsOf(readUnmasked(head + "S|K|A|U|D|T|F")));
}

TEST(MediumInfo, AFileShortOfSixFieldsLeavesNothingOfTheEarlierMedium) {
  // Ids of one medium beside the serial of another would describe no real stick.
  const struct {
    const char* what;
    QByteArray plain;  // null: no file
  } cases[] = {
      {"five fields", QByteArray("\x2B\x1A\x4D\x3C", 4) + "S|K|A|U|D"},
      {"one field", QByteArray("\x2B\x1A\x4D\x3C", 4)},
      {"shorter than the ids", QByteArray("\x2B\x1A\x4D", 3)},
      {"empty", QByteArray("")},
      {"missing", QByteArray()},
  };
  for (const auto& c : cases) {
    TGlobalInfo g;
    // A full eleven-field file first fills every field, so any value that survived the second read
    // would show as non-empty.
    ASSERT_TRUE(readInto(g, QByteArray("\x01\x00\x02\x00", 4) + "S|K|A|U|D|T|F|s|am|um|url").complete);
    ASSERT_FALSE(fieldsOf(g).contains(QString()));
    const MediumReadResult r = readInto(g, c.plain);
    EXPECT_FALSE(r.complete) << c.what;
    EXPECT_EQ(g.GetUsbInfo_Vid() + g.GetUsbInfo_Pid(), QString()) << c.what;
    EXPECT_EQ(fieldsOf(g), QStringList(11, QString())) << c.what;
    // Each short input clears both ids and all fields, which leaves the identity of an empty
    // store.
    EXPECT_EQ(mediumIdentity(g), QStringLiteral("--")) << c.what;
  }
}

TEST(MediumInfo, MaskCoversTheWholeFileAndIsItsOwnInverse) {
  const XorKey k = testKey();
  QByteArray plain(80, 'a');
  // Byte 0 is masked with k[0] and byte 37 with k[1], so the key repeats across all 80 bytes, and
  // applying the mask twice restores the input.
  const QByteArray masked = maskMediumBytes(plain, k);
  EXPECT_EQ(uint8_t(masked.at(0)), uint8_t('a' ^ k[0]));
  EXPECT_EQ(uint8_t(masked.at(37)), uint8_t('a' ^ k[1]));
  EXPECT_EQ(maskMediumBytes(masked, k), plain);
  MediumRecord r{0x1A2B, 0x3C4D, {"S", "K", "A", "U", "D", "T", " Content "}};
  // buildMediumFile gives a masked file, so unmasking and parsing it must return the record's ids
  // in hex and its fields, blanks included.
  const MediumContent c = parseMediumContent(maskMediumBytes(buildMediumFile(r, k), k));
  EXPECT_EQ(c.vid, QStringLiteral("1A2B"));
  EXPECT_EQ(c.pid, QStringLiteral("3C4D"));
  EXPECT_EQ(c.fields, r.fields);
}

TEST(MediumInfo, KeyTableText) {
  QString ok;
  // Builds the numbers 0 to 35, even ones as plain decimals and odd ones as hex followed by a
  // comma; for example, i=11 gives "0xb, ".
  for (int i = 0; i < 36; ++i) ok += (i % 2 ? QStringLiteral("0x%1, ").arg(i, 0, 16) : QString::number(i) + u' ');
  // The '#' comment holds numbers of its own, which must be skipped for the count to stay at 36.
  const XorKeyResult r = parseXorKeyText(QStringLiteral("# comment 1 2 3\n") + ok + QStringLiteral(" # end\n"));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  for (size_t i = 0; i < 36; ++i) EXPECT_EQ(r.key[i], i);
  // The parser rejects too few numbers, no text at all, 256 (outside the byte range) and a
  // non-number, and each rejection carries an error text.
  for (const char* bad : {"1 2 3", "", "256 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                          "x 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}) {
    const XorKeyResult b = parseXorKeyText(QString::fromLatin1(bad));
    EXPECT_FALSE(b.ok) << bad;
    EXPECT_FALSE(b.error.isEmpty());
  }
  const XorKeyResult missing = readXorKeyFile(QStringLiteral("/nonexistent/XorKey1.txt"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains(QStringLiteral("/nonexistent/XorKey1.txt")));
  // The shipped table is well formed.
  EXPECT_TRUE(readXorKeyFile(xorKeyFilePath(QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig"))).ok);
}

TEST(MediumInfo, ContentFolderAndIdentity) {
  // The folder field is trimmed, backslashes become slashes and a leading one is dropped before it
  // is joined to the drive root; a blank field gives an empty path.
  EXPECT_EQ(mediumContentFolder(QStringLiteral("/media/u/STICK/"), QStringLiteral(" Content ")),
            QStringLiteral("/media/u/STICK/Content"));
  EXPECT_EQ(mediumContentFolder(QStringLiteral("/m/"), QStringLiteral("\\Content\\Sub")),
            QStringLiteral("/m/Content/Sub"));
  EXPECT_EQ(mediumContentFolder(QStringLiteral("/m/"), QStringLiteral("  ")), QString());
  TGlobalInfo g;
  // The identity joins vid, pid and serial with '-', so an empty store gives "--", and characters
  // such as '&' in the serial are kept.
  EXPECT_EQ(mediumIdentity(g), QStringLiteral("--"));
  g.SetUsbInfo_Vid(QStringLiteral("1A2B"));
  g.SetUsbInfo_Pid(QStringLiteral("3C4D"));
  g.SetUsbInfo_Serial(QStringLiteral("S&0042"));
  EXPECT_EQ(mediumIdentity(g), QStringLiteral("1A2B-3C4D-S&0042"));
}
