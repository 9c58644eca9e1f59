/*
 * Tests the conversion catalogue readers and their use with the shipped files. readParameterData
 * turns "[title]" sections into ConversionEntry rows, filtered by category and input suffix, and
 * lists categories in first-seen order. readCommentData merges per-CONV_ID descriptions and
 * comments into those rows and picks out the start texts of block 0. The helper read writes text
 * into a fresh ProgramFolder and parses it. The last tests read the shipped ConvertConfig files
 * and run each conversion with ffmpeg.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "media/Catalogue.h"
#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "support/TestSupport.h"
#include "util/ProcessRunner.h"
#include "util/TextRules.h"

using namespace kx;

namespace {

// Two entries; the .mov suffix is accepted by both, .mp4 only by the first.
const char* kWorkedCatalogue =
    "[MP4 to MP3]\n"
    "CONV_TYPE=Audio\n"
    "CONV_ID=1\n"
    "LIST_MENU=MP4 to MP3\n"
    "Exe=FFMPeg.exe\n"
    "input_format=.mp4|.mov\n"
    "Parameter=-i \"%1\" -vn \"%2.mp3\"\n"
    "[MOV to MP4]\n"
    "CONV_TYPE=Video\n"
    "CONV_ID=2\n"
    "LIST_MENU=MOV to MP4\n"
    "Exe=FFMPeg.exe\n"
    "input_format=.mov\n"
    "Parameter=-i \"%1\" \"%2.mp4\"\n";

// Block 0 holds the start texts; repeated Description or Comment lines within a block are joined
// with "|".
const char* kWorkedComments =
    "CONV_ID=0\n"
    "Description=Pick a conversion type.\n"
    "Description=Then drop files on the waiting list.\n"
    "Comment=Converted files are written next to the source\\nor into the MyContent folder.\n"
    "CONV_ID=1\n"
    "Description=Audio track only.\n"
    "Comment=Stereo\n"
    "Comment=Same bit rate\n";

CatalogueRead read(const QByteArray& text, const QString& type, const QString& fileType = QString()) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("KorvexParameter.cfg"));
  kxt::writeFile(path, text);
  return readParameterData(path, type, fileType);
}

QStringList menus(const CatalogueRead& r) {
  QStringList out;
  for (const auto& e : r.rows) out << e.MENU;
  return out;
}

}  // namespace

TEST(Catalogue, WorkedExample) {
  // "ALL" keeps every row, the title keeps its brackets, and categories appear in first-seen
  // order.
  const CatalogueRead all = read(kWorkedCatalogue, QStringLiteral("ALL"));
  ASSERT_EQ(all.rows.size(), 2u);
  EXPECT_EQ(all.rows[0].Title, QStringLiteral("[MP4 to MP3]"));
  EXPECT_EQ(all.rows[0].Conv_ID, QStringLiteral("1"));
  EXPECT_EQ(all.rows[0].Parameter, QStringLiteral("-i \"%1\" -vn \"%2.mp3\""));
  EXPECT_EQ(menus(all), QStringList({"MP4 to MP3", "MOV to MP4"}));
  EXPECT_EQ(all.categories, QStringList({"Audio", "Video"}));
  EXPECT_TRUE(all.allCategories);

  // Filtering by category drops the other rows and clears allCategories.
  EXPECT_EQ(menus(read(kWorkedCatalogue, QStringLiteral("Video"))), QStringList({"MOV to MP4"}));
  EXPECT_FALSE(read(kWorkedCatalogue, QStringLiteral("Video")).allCategories);
  // "all" in lower case also keeps every row, and both entries accept .mov.
  EXPECT_EQ(read(kWorkedCatalogue, QStringLiteral("all"), QStringLiteral(".mov")).rows.size(), 2u);
  // An empty type filters by nothing but the suffix, which matches regardless of case.
  EXPECT_EQ(menus(read(kWorkedCatalogue, QString(), QStringLiteral(".MP4"))), QStringList({"MP4 to MP3"}));
}

TEST(Catalogue, EdgeCases) {
  // An empty file still yields one blank row and no categories.
  const CatalogueRead empty = read("", QStringLiteral("ALL"));
  ASSERT_EQ(empty.rows.size(), 1u);
  EXPECT_TRUE(empty.rows[0].Conv_ID.isEmpty() && empty.rows[0].Title.isEmpty());
  EXPECT_TRUE(empty.categories.isEmpty());

  // Categories merge regardless of case, keeping the first spelling trimmed. A value starts after
  // as many characters as its key plus "=": "  CONV_ID=5" gives "D=5", "Exe2=tool.exe" gives
  // "=tool.exe" and "Comments: x" gives ": x".
  const QByteArray cases =
      "[a]\nCONV_TYPE=Audio\nCONV_ID=1\n[b]\nCONV_TYPE=audio\nCONV_ID=2\n"
      "[c]\nCONV_TYPE=Video  \n  CONV_ID=5\nExe2=tool.exe\nComments: x\n"
      "[d]\nCONV_TYPE=Last\ninput_format=.ｍｐ４\n";
  const CatalogueRead all = read(cases, QStringLiteral("ALL"));
  EXPECT_EQ(all.categories, QStringList({"Audio", "Video", "Last"}));
  ASSERT_EQ(all.rows.size(), 4u);
  EXPECT_EQ(all.rows[2].Conv_ID, QStringLiteral("D=5"));
  EXPECT_EQ(all.rows[2].AppExe, QStringLiteral("=tool.exe"));
  EXPECT_EQ(all.rows[2].Comment, QStringLiteral(": x"));
  EXPECT_EQ(read(cases, QStringLiteral("audio")).rows.size(), 2u);
  EXPECT_EQ(read(cases, QStringLiteral("Video")).rows.size(), 1u);
  // Only entry d lists a suffix, and its full-width suffix still matches ".MP4", so one row is
  // kept.
  EXPECT_EQ(read(cases, QStringLiteral("ALL"), QStringLiteral(".MP4")).rows.size(), 1u);

  // Key lines before the first header belong to the first entry.
  const CatalogueRead early = read("CONV_ID=9\n[x]\nLIST_MENU=m\n", QStringLiteral("ALL"));
  ASSERT_EQ(early.rows.size(), 1u);
  EXPECT_EQ(early.rows[0].Conv_ID, QStringLiteral("9"));
}

TEST(Catalogue, MissingFileIsSkippedAndUnreadableFileReports) {
  // A missing catalogue reports exists as false rather than an error.
  EXPECT_FALSE(readParameterData(QStringLiteral("/nonexistent/KorvexParameter.cfg"), QStringLiteral("ALL"), {}).exists);
  kxt::ProgramFolder folder(false);
  // A folder cannot be read as a file, so ok is false and an error text is set.
  const CatalogueRead r = readParameterData(folder.configDir(), QStringLiteral("ALL"), {});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
}

TEST(Catalogue, CommentFileWorkedExample) {
  std::vector<ConversionEntry> rows = read(kWorkedCatalogue, QStringLiteral("ALL")).rows;
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("Korvex_eng.cfg"));
  kxt::writeFile(path, kWorkedComments);
  const CommentRead r = readCommentData(path, rows);
  EXPECT_TRUE(r.hasInitTexts);
  // The escaped "\n" in the start comment is kept as written.
  EXPECT_EQ(r.InitDescription, QStringLiteral("Pick a conversion type.|Then drop files on the waiting list."));
  EXPECT_EQ(r.InitComment,
            QStringLiteral("Converted files are written next to the source\\nor into the MyContent folder."));
  EXPECT_EQ(rows[0].Description, QStringLiteral("Audio track only."));
  EXPECT_EQ(rows[0].Comment, QStringLiteral("Stereo|Same bit rate"));
  // The second entry has no block in the comment file, so its texts stay empty.
  EXPECT_TRUE(rows[1].Description.isEmpty() && rows[1].Comment.isEmpty());
}

TEST(Catalogue, CommentFileEdgeCases) {
  std::vector<ConversionEntry> rows(3);
  rows[0].Conv_ID = QStringLiteral("0");
  rows[1].Conv_ID = QStringLiteral("7");
  rows[2].Conv_ID = QStringLiteral("7");
  rows[1].Comment = QStringLiteral("catalogue comment");
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("c.cfg"));
  // The escaped "\n" becomes CRLF and a line without "=" is kept whole. Block "0 " updates row 0
  // but is not the start block, and the later "CONV_ID=0" both sets the start text and overwrites
  // row 0.
  kxt::writeFile(path,
                 "CONV_ID=0 \nDescription=for zero\n"
                 "CONV_ID=7\nDescription=a\\nb\nDescription=   \nDescription no equals\n"
                 "CONV_ID=0\nDescription=init\n");
  const CommentRead r = readCommentData(path, rows);
  EXPECT_EQ(rows[0].Description, QStringLiteral("init"));  // "0 " joins the row but is not the start block
  EXPECT_EQ(rows[1].Description, QStringLiteral("a\r\nb\r\nDescription no equals\r\n"));
  // Only the first row with ID 7 is updated; its catalogue comment is cleared.
  EXPECT_EQ(rows[1].Comment, QString());  // replaced, also when the block gives none
  EXPECT_TRUE(rows[2].Description.isEmpty());
  EXPECT_TRUE(r.hasInitTexts);
  EXPECT_EQ(r.InitDescription, QStringLiteral("init"));
  // Each block names the row it changed, in the file's order.
  EXPECT_EQ(r.updatedRows, (std::vector<size_t>{0, 1, 0}));
}

TEST(Catalogue, SuffixListTrimsLowerCasesAndKeepsRepeats) {
  // Parts are trimmed and lower-cased, empty parts dropped, and repeats kept.
  EXPECT_EQ(suffixList(QStringLiteral(" .MP4 |.mov||.mp4| ")), QStringList({".mp4", ".mov", ".mp4"}));
  EXPECT_TRUE(suffixList(QString()).isEmpty());
}

TEST(Catalogue, ShippedCatalogueHasCommentsForEveryEntryInEveryLanguage) {
  const QString dir = QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig/");
  const CatalogueRead all = readParameterData(dir + QStringLiteral("KorvexParameter.cfg"), QStringLiteral("ALL"), {});
  // The shipped catalogue must have at least 12 entries in at least two categories.
  ASSERT_GE(all.rows.size(), 12u);
  EXPECT_GE(all.categories.size(), 2);
  for (const char* tag : {"jp", "cn", "ko", "eng"}) {
    std::vector<ConversionEntry> rows = all.rows;
    const CommentRead r =
        readCommentData(dir + QStringLiteral("Korvex_") + QString::fromUtf8(tag) + QStringLiteral(".cfg"), rows);
    EXPECT_TRUE(r.hasInitTexts) << tag;
    for (const auto& e : rows) {
      EXPECT_FALSE(e.Description.isEmpty()) << tag << " " << e.Conv_ID.toStdString();
      EXPECT_FALSE(e.Comment.isEmpty()) << tag << " " << e.Conv_ID.toStdString();
      // Every shipped parameter ends with a closing quote, which is its quoted output argument.
      EXPECT_TRUE(e.Parameter.trimmed().endsWith(QLatin1Char('"'))) << e.Conv_ID.toStdString();
    }
  }
}

TEST(Catalogue, EveryShippedConversionRunsWithTheInstalledFFmpeg) {
  kxt::ProgramFolder folder(false);
  // Names hold "%d" and "%%": a tool must take them literally, never as a frame pattern.
  const QString video = folder.path(QStringLiteral("in/clip%d 100%%.mp4"));
  const QStringList sources = {video, folder.path(QStringLiteral("in/tone%d.wav")),
                               folder.path(QStringLiteral("in/tone%03d.mp3"))};
  for (const QString& s : sources) ASSERT_TRUE(kxt::makeClip(s, 1, s == video));
  const CatalogueRead all = readParameterData(QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig/KorvexParameter.cfg"),
                                              QStringLiteral("ALL"), {});
  for (const ConversionEntry& e : all.rows) {
    const QStringList suffixes = suffixList(e.Input_Format);
    // Each entry is run on the first source whose suffix it accepts; an entry accepting none fails
    // the test.
    const auto accepted = std::find_if(sources.begin(), sources.end(),
                                       [&](const QString& s) { return suffixes.contains(extractFileExt(s)); });
    ASSERT_NE(accepted, sources.end()) << e.MENU.toStdString();
    const QString source = *accepted;
    // A folder per CONV_ID keeps each entry's output alone for the file-list check below.
    const QString outDir = folder.root() + QStringLiteral("out/") + e.Conv_ID;
    const QString base = outDir + QLatin1Char('/') + bareName(extractFileName(source));
    QDir().mkpath(outDir);
    // Every shipped entry names its one output file, which Korvex checks and shows.
    const ConversionCall call = conversionCall(e.Parameter, source, base);
    EXPECT_EQ(call.output.kind, OutputKind::File) << e.MENU.toStdString();
    const QString target = call.output.path;
    // The tool is looked up in the config folder first, then on PATH.
    EXPECT_EQ(kxt::runTool(findConversionTool(folder.configDir(), e.AppExe), call.arguments).exitCode, 0)
        << e.MENU.toStdString();
    EXPECT_GT(QFileInfo(target).size(), 0) << e.MENU.toStdString() << " " << target.toStdString();
    // Exactly the one file that the log names, nothing numbered beside it.
    EXPECT_EQ(QDir(outDir).entryList(QDir::Files), QStringList({extractFileName(target)})) << e.MENU.toStdString();
  }
}

// A value repeated from the entry before is kept as written; a key an entry lacks stays empty
// even when the entry before had it.
TEST(Catalogue, RepeatedAndMissingValuesStayPerEntry) {
  const CatalogueRead r = read(
      "[A]\nCONV_TYPE=Video\nExe=FFMPeg.exe\nParameter=-i \"%1\" \"%2.mp4\"\n"
      "[B]\nCONV_TYPE=Video\nParameter=-i \"%1\" \"%2.mp4\"\n"
      "[C]\nCONV_TYPE= video \nExe=FFMPeg.exe\nParameter=-i \"%1\" \"%2.webm\"\n"
      "[D]\nCONV_TYPE=Audio\nExe=ffmpeg.exe\n",
      QStringLiteral("ALL"));
  ASSERT_EQ(r.rows.size(), 4u);
  const QString exe[] = {"FFMPeg.exe", "", "FFMPeg.exe", "ffmpeg.exe"};
  const QString parameter[] = {"-i \"%1\" \"%2.mp4\"", "-i \"%1\" \"%2.mp4\"", "-i \"%1\" \"%2.webm\"", ""};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.rows[i].AppExe, exe[i]) << i;
    EXPECT_EQ(r.rows[i].Parameter, parameter[i]) << i;
  }
  EXPECT_EQ(r.rows[2].Conv_Type, QStringLiteral(" video "));
  EXPECT_EQ(r.categories, QStringList({"Video", "Audio"}));
}
