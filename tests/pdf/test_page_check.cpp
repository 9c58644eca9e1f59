/*
 * Tests the checks on renderer output. They cover whether a page image file is whole, cut or of
 * another format; which error lines report a failed write; how error output arriving in pieces is
 * joined into lines and judged; and whether a folder of page files matches the page count. Real
 * PNG and JPEG bytes come from running pdftocairo on a one-page PDF made by kxt::makePdf, and the
 * broken cases are cut from those bytes. renderedPagesProblem joins the set check with a check of
 * each file, handing files that are neither PNG nor JPEG to a decoder the caller gives.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "pdf/PageCheck.h"
#include "support/TestSupport.h"

using kx::PageImage;

namespace {

// One page rendered by the real pdftocairo: its bytes.
QByteArray renderedPage(const QTemporaryDir& tmp, const char* typeSwitch) {
  const QString pdf = tmp.path() + QStringLiteral("/one.pdf");
  // Both calls share one temporary folder, so the PDF is made only by the first and rendered again
  // by the second.
  if (!QFileInfo::exists(pdf)) {
    EXPECT_TRUE(kxt::makePdf(pdf, 1, 595, 842));
  }
  const QString root = tmp.path() + QStringLiteral("/page");
  // -singlefile makes pdftocairo write the root plus an extension, with no page number, so the
  // file read back is page.png or page.jpg.
  EXPECT_EQ(QProcess::execute(QStringLiteral("pdftocairo"),
                              {"-r", "72", QString::fromLatin1(typeSwitch), "-singlefile", pdf, root}),
            0);
  const QString ext =
      QString::fromLatin1(typeSwitch) == QStringLiteral("-png") ? QStringLiteral(".png") : QStringLiteral(".jpg");
  return kxt::readAll(root + ext);
}

}  // namespace

TEST(PageCheck, WholeAndCutImages) {
  QTemporaryDir tmp;
  const QByteArray png = renderedPage(tmp, "-png");
  const QByteArray jpg = renderedPage(tmp, "-jpeg");
  ASSERT_GT(png.size(), 100);
  ASSERT_GT(jpg.size(), 100);
  // A block lost in the middle, as when a write in between failed and a later one did not.
  const QByteArray pngHole = png.left(png.size() / 2 - 50) + png.mid(png.size() / 2 + 50);
  // The first 40 bytes and the final 12 (the IEND chunk) are kept and everything between is
  // zeroed. Size and both ends then match a whole file while the data does not.
  const QByteArray pngZeros = png.left(40) + QByteArray(png.size() - 52, '\0') + png.right(12);
  // The cuts rest on the PNG layout: 8 signature bytes, a 25-byte IHDR chunk (so left(33) is the
  // header alone) and a 12-byte IEND chunk at the end. A JPEG starts and ends with a 2-byte
  // marker. A trailing byte after IEND counts as broken just as a cut does.
  const struct {
    const char* what;
    QByteArray bytes;
    PageImage state;
  } cases[] = {
      {"png", png, PageImage::Whole},
      {"jpeg", jpg, PageImage::Whole},
      {"empty", QByteArray(), PageImage::Broken},
      {"png signature only", png.left(8), PageImage::Broken},
      {"png cut in half", png.left(png.size() / 2), PageImage::Broken},
      {"png without IEND", png.left(png.size() - 12), PageImage::Broken},
      {"png one byte short", png.left(png.size() - 1), PageImage::Broken},
      {"png with a hole", pngHole, PageImage::Broken},
      {"png zeroed inside", pngZeros, PageImage::Broken},
      {"png with bytes after IEND", png + "x", PageImage::Broken},
      {"png header without image data", png.left(33) + png.right(12), PageImage::Broken},
      {"jpeg cut in half", jpg.left(jpg.size() / 2), PageImage::Broken},
      {"jpeg without end marker", jpg.left(jpg.size() - 2), PageImage::Broken},
      {"jpeg start marker only", jpg.left(2), PageImage::Broken},
      {"text", "not an image at all\n", PageImage::OtherFormat},
      {"gif", "GIF89a\x01\x00\x01\x00", PageImage::OtherFormat},
  };
  // Every case is written to the same path, one after another, before it is judged.
  for (const auto& c : cases) {
    const QString path = tmp.path() + QStringLiteral("/case");
    kxt::writeFile(path, c.bytes);
    EXPECT_EQ(kx::pageImageState(path), c.state) << c.what;
  }
  // A path with no file counts as Broken, not OtherFormat.
  EXPECT_EQ(kx::pageImageState(tmp.path() + QStringLiteral("/missing.png")), PageImage::Broken);
}

TEST(PageCheck, WriteErrorLines) {
  const struct {
    const char* line;
    bool writeError;
  } cases[] = {
      // What pdftocairo 22.12 printed on a full disk and into a folder it may not write.
      {"libpng error: Write Error", true},
      {"Internal Error: error during png row write", true},
      {"libpng error: No IDATs written into file", true},
      {"Internal Error: Error during writing header", true},
      {"Error writing /w/PDFToImageTmp/PDFToImageTmp--2096091.png", true},
      {"Internal Error: Output file write error --- out of disk space?", true},
      {"Error opening output file /w/PDFToImageTmp/PDFToImageTmp-01.png", true},
      {"fwrite: No space left on device", true},
      // Remarks about the PDF itself are no write errors.
      {"Syntax Error: Couldn't find trailer dictionary", false},
      {"Syntax Warning: May not be a PDF file (continuing anyway)", false},
      {"Syntax Error (1234): Illegal character ')'", false},
      {"I/O Error: Couldn't open file 'x.pdf': No such file or directory.", false},
      {"Wrong page range given: the first page (40) can not be after the last page (36).", false},
  };
  // Lines about writing or opening output files and about a full disk count as write errors.
  // Remarks on the PDF's syntax, an input file that cannot be opened and a bad page range do not,
  // even the one starting with I/O Error.
  for (const auto& c : cases) EXPECT_EQ(kx::reportsWriteError(QString::fromUtf8(c.line)), c.writeError) << c.line;
}

TEST(PageCheck, ErrorOutputInPieces) {
  const struct {
    const char* what;
    QList<QByteArray> pieces;
    bool writeFailed;
    const char* why;
  } cases[] = {
      {"nothing", {}, false, ""},
      {"warnings only", {"Syntax Warning: a\n", "Syntax Warning: b\n"}, false, "Syntax Warning: b"},
      {"a write error cut between pieces",
       {"libpng err", "or: Write Er", "ror\nInternal Error: x\n"},
       true,
       "libpng error: Write Error"},
      {"line ends of every kind, blank lines", {"first\r\n\r\n  second  \r", "\n\n"}, false, "second"},
      {"last line without its end", {"Syntax Error: a\nError writing /w/p-1.png"}, true, "Error writing /w/p-1.png"},
      {"a protected PDF", {"Command Line Error: Incorrect password\n"}, false, "Command Line Error: Incorrect password"},
  };
  for (const auto& c : cases) {
    kx::RendererErrors errors;
    for (const QByteArray& piece : c.pieces) errors.add(piece);
    // A line may be split anywhere between pieces, so add keeps the unfinished tail. finish then
    // judges a last line that has no line end, as the case ending in Error writing shows.
    errors.finish();
    EXPECT_EQ(errors.writeFailed(), c.writeFailed) << c.what;
    // failure() names the write error line when there is one, even if later lines follow, as
    // Internal Error: x does in the split case. Without one, it names the last non-blank line,
    // trimmed; with no output it is empty.
    EXPECT_EQ(errors.failure().line, QString::fromUtf8(c.why)) << c.what;
  }
  // Endless output keeps little: the verdict and the lines that say why.
  kx::RendererErrors flood;
  flood.add("libpng error: Write Error\n");
  for (int i = 0; i < 20000; ++i) flood.add("Syntax Error: again and again\n");
  flood.finish();
  EXPECT_TRUE(flood.writeFailed());
  EXPECT_EQ(flood.failure().line, QStringLiteral("libpng error: Write Error"));
}

TEST(PageCheck, PageSets) {
  const QString f = QStringLiteral("/w/PDFToImageTmp");
  const struct {
    QStringList names;
    int pages;
    QString problem;
  } cases[] = {
      {{"PDFToImageTmp-1.png"}, 1, {}},
      {{"PDFToImageTmp-01.png", "PDFToImageTmp-02.png", "PDFToImageTmp-12.png", "PDFToImageTmp-03.png",
        "PDFToImageTmp-04.png", "PDFToImageTmp-05.png", "PDFToImageTmp-06.png", "PDFToImageTmp-07.png",
        "PDFToImageTmp-08.png", "PDFToImageTmp-09.png", "PDFToImageTmp-10.png", "PDFToImageTmp-11.png"},
       12,
       {}},
      {{"PDFToImageTmp-1.jpg", "PDFToImageTmp-3.jpg"}, 3, f + "/PDFToImageTmp-2.jpg\nNo such file or directory"},
      {{}, 2, f + "/PDFToImageTmp-1\nNo such file or directory"},
      {{"PDFToImageTmp-01.png", "PDFToImageTmp-02.png", "PDFToImageTmp-03.png", "PDFToImageTmp-04.png",
        "PDFToImageTmp-05.png", "PDFToImageTmp-06.png", "PDFToImageTmp-07.png", "PDFToImageTmp-08.png",
        "PDFToImageTmp-09.png", "PDFToImageTmp-10.png", "PDFToImageTmp-11.png"},
       12,
       f + "/PDFToImageTmp-12.png\nNo such file or directory"},
      // A stray file in place of a page, also when the count of files is right.
      {{"PDFToImageTmp-1.png", "notes.txt"}, 2, f + "/notes.txt\nNot a page of this PDF"},
      {{"PDFToImageTmp-1.png", "PDFToImageTmp--2096091.png"},
       2,
       f + "/PDFToImageTmp--2096091.png\nNot a page of this PDF"},
      {{"PDFToImageTmp-1.png", "PDFToImageTmp-3.png"}, 2, f + "/PDFToImageTmp-3.png\nNot a page of this PDF"},
      {{"PDFToImageTmp-0.png"}, 1, f + "/PDFToImageTmp-0.png\nNot a page of this PDF"},
      {{"PDFToImageTmp-1.png", "PDFToImageTmp-01.png"}, 2, f + "/PDFToImageTmp-01.png\nNot a page of this PDF"},
      {{"PDFToImageTmp-1x.png"}, 1, f + "/PDFToImageTmp-1x.png\nNot a page of this PDF"},
      {{"PDFToImageTmp-99999999999.png"}, 1, f + "/PDFToImageTmp-99999999999.png\nNot a page of this PDF"},
  };
  // Pages must be PDFToImageTmp-<n> for n from 1 to the count, zero-padded to the digits of the
  // count, in any listing order. So 2 pages take -1 and -01 is stray, while 12 take -01 to -12. A
  // stray name is reported ahead of a missing page, as the 1 and 3 of 2 pages shows. A missing
  // page takes the other files' extension, or none when there are none. Each problem is the full
  // path, a line break and the reason.
  for (const auto& c : cases)
    EXPECT_EQ(kx::pageSetProblem(f, c.names, c.pages), c.problem) << c.names.join(' ').toStdString();
}

TEST(PageCheck, RenderedPagesOnDisk) {
  QTemporaryDir tmp;
  const QByteArray png = renderedPage(tmp, "-png");
  const QString pages = tmp.path() + QStringLiteral("/pages");
  QDir().mkpath(pages);
  kxt::writeFile(pages + QStringLiteral("/PDFToImageTmp-1.png"), png);
  kxt::writeFile(pages + QStringLiteral("/PDFToImageTmp-2.png"), png);
  QStringList asked;
  // The decoder given to the check records every path it is asked about and accepts only a file
  // holding exactly the bytes "decodable".
  auto decodes = [&](const QString& path) {
    asked << path;
    return kxt::readAll(path) == "decodable";
  };
  EXPECT_EQ(kx::renderedPagesProblem(pages, 2, decodes), QString());
  kxt::writeFile(pages + QStringLiteral("/PDFToImageTmp-2.png"), QByteArray());
  // An empty page file is reported as Incomplete image without the decoder being asked.
  EXPECT_EQ(kx::renderedPagesProblem(pages, 2, decodes),
            pages + QStringLiteral("/PDFToImageTmp-2.png\nIncomplete image"));
  // Neither PNG nor JPEG: the image reader has the last word.
  kxt::writeFile(pages + QStringLiteral("/PDFToImageTmp-2.png"), "decodable");
  EXPECT_EQ(kx::renderedPagesProblem(pages, 2, decodes), QString());
  // Only the file that is neither PNG nor JPEG reaches the decoder, so after three checks asked
  // holds one path. The whole PNGs and the empty file were judged without it.
  EXPECT_EQ(asked, QStringList({pages + QStringLiteral("/PDFToImageTmp-2.png")}));
  kxt::writeFile(pages + QStringLiteral("/PDFToImageTmp-2.png"), "garbage");
  // A file the decoder refuses gets the same reason as a cut image.
  EXPECT_EQ(kx::renderedPagesProblem(pages, 2, decodes),
            pages + QStringLiteral("/PDFToImageTmp-2.png\nIncomplete image"));
  // Hidden files and folders count as stray too.
  kxt::writeFile(pages + QStringLiteral("/PDFToImageTmp-2.png"), png);
  QDir().mkpath(pages + QStringLiteral("/.hidden"));
  // A hidden folder in the page folder is reported by its path just as a stray file is.
  EXPECT_EQ(kx::renderedPagesProblem(pages, 2, decodes), pages + QStringLiteral("/.hidden\nNot a page of this PDF"));
}
