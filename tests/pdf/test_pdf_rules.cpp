/*
 * Tests the conversion rules: pdftocairo argument lists with optional resolution and page ranges
 * split across renderers, working paths under a drive root, base names, page numbers and file
 * names, output and partial folder names, progress labels, and where pdftocairo is found.
 * MoveTheFile then runs on page files that writePages names as the renderer does. It is checked
 * for three-digit names, the naming callback asked for every page, a partial folder that takes its
 * final name only when complete, and failures. moveFileNoReplace and FolderLock follow, the lock
 * also against a separate holder process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "pdf/PageMover.h"
#include "pdf/PdfRules.h"
#include "platform/FileMove.h"
#include "support/TestSupport.h"

using kx::PdfImageType;

TEST(PdfRules, ArgumentsPerTypeAndResolution) {
  const QString copy = QStringLiteral("/w/PDFToImageTmp.pdf");
  const QString root = QStringLiteral("/w/PDFToImageTmp/PDFToImageTmp");
  struct Case {
    PdfImageType type;
    int dpi;
    QStringList args;
  };
  const Case cases[] = {
      {PdfImageType::Png, 72, {"-r", "72", "-png", copy, root}},
      {PdfImageType::Png, 300, {"-r", "300", "-png", copy, root}},
      {PdfImageType::Jpeg, 600, {"-r", "600", "-jpeg", copy, root}},
      {PdfImageType::Jpeg, 150, {"-r", "150", "-jpeg", copy, root}},
      {PdfImageType::Png, 0, {"-png", copy, root}},  // the hidden "Default": no switch at all
  };
  // A dpi of 0 drops -r and its value. Otherwise -r comes first, then the type switch, the PDF
  // copy and the output root.
  for (const Case& c : cases) EXPECT_EQ(kx::pdftocairoArguments(c.type, c.dpi, copy, root), c.args) << c.dpi;
}

TEST(PdfRules, RenderersPerPdf) {
  const struct {
    int cores, pages, processes;
  } cases[] = {{2, 1, 1}, {2, 12, 2}, {4, 12, 4}, {8, 3, 3}, {1, 100, 1}, {0, 5, 1}, {16, 16, 16}};
  // The count is the smaller of cores and pages but at least 1: 0 cores with 5 pages still give 1,
  // and 8 cores with 3 pages give 3.
  for (const auto& c : cases) EXPECT_EQ(kx::renderProcessCount(c.cores, c.pages), c.processes) << c.cores << c.pages;
}

TEST(PdfRules, ArgumentListsOfThePageRanges) {
  const QString copy = QStringLiteral("/w/PDFToImageTmp.pdf");
  const QString root = QStringLiteral("/w/PDFToImageTmp/PDFToImageTmp");
  auto png300 = [&](QStringList range) { return QStringList{"-r", "300"} + range + QStringList{"-png", copy, root}; };
  struct Case {
    PdfImageType type;
    int dpi;
    int pages;
    int processes;
    QList<QStringList> lists;
  };
  // Pages split into one range per renderer, the first ranges a page longer when the division
  // leaves a remainder. 12 over 5 is 2 with 2 over, giving 1-3, 4-6, 7-8, 9-10 and 11-12; 7 over 3
  // gives 3, 2 and 2 pages. -f and -l sit after -r and before the type switch.
  const Case cases[] = {
      // One renderer takes the whole PDF without a range, as a single process always did.
      {PdfImageType::Png, 300, 1, 4, {png300({})}},
      {PdfImageType::Png, 300, 12, 1, {png300({})}},
      {PdfImageType::Png, 300, 12, 2, {png300({"-f", "1", "-l", "6"}), png300({"-f", "7", "-l", "12"})}},
      {PdfImageType::Png,
       300,
       12,
       5,
       {png300({"-f", "1", "-l", "3"}), png300({"-f", "4", "-l", "6"}), png300({"-f", "7", "-l", "8"}),
        png300({"-f", "9", "-l", "10"}), png300({"-f", "11", "-l", "12"})}},
      // Never more renderers than pages.
      {PdfImageType::Png,
       300,
       3,
       8,
       {png300({"-f", "1", "-l", "1"}), png300({"-f", "2", "-l", "2"}), png300({"-f", "3", "-l", "3"})}},
      {PdfImageType::Jpeg,
       0,
       100,
       2,
       {{"-f", "1", "-l", "50", "-jpeg", copy, root}, {"-f", "51", "-l", "100", "-jpeg", copy, root}}},
      {PdfImageType::Jpeg,
       72,
       7,
       3,
       {{"-r", "72", "-f", "1", "-l", "3", "-jpeg", copy, root},
        {"-r", "72", "-f", "4", "-l", "5", "-jpeg", copy, root},
        {"-r", "72", "-f", "6", "-l", "7", "-jpeg", copy, root}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kx::renderArgumentLists(c.type, c.dpi, copy, root, c.pages, c.processes), c.lists)
        << c.pages << " pages, " << c.processes << " processes";
}

TEST(PdfRules, WorkPathsUnderTheDriveRoot) {
  const kx::PdfWorkPaths p = kx::pdfWorkPaths(QStringLiteral("/media/stick/"));
  EXPECT_EQ(p.workFolder, QStringLiteral("/media/stick/ConvertPDFToImageTmpFolder132"));
  EXPECT_EQ(p.copy, QStringLiteral("/media/stick/ConvertPDFToImageTmpFolder132/PDFToImageTmp.pdf"));
  EXPECT_EQ(p.pageFolder, QStringLiteral("/media/stick/ConvertPDFToImageTmpFolder132/PDFToImageTmp"));
  // Each path builds on the one before. The copy lies in the work folder, the page folder sits
  // beside it, and the output root is the page folder plus PDFToImageTmp, to which pdftocairo adds
  // -<page>.png. The trailing slash of the drive root gives no double slash.
  EXPECT_EQ(p.outputRoot, QStringLiteral("/media/stick/ConvertPDFToImageTmpFolder132/PDFToImageTmp/PDFToImageTmp"));
}

TEST(PdfRules, BaseNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Report.pdf", "Report"},
      {"Notes.PDF", "Notes"},
      {"a.pdf.pdf", "a"},
      {"x.pdfs.pdf", "xs"},
      {"noext", "noext"},
      {"Big.Pdf.pdf", "Big.Pdf"},
      {"-lead 'q' \"d\" ä.pdf", "-lead 'q' \"d\" ä"},
  };
  // A final .pdf goes in any case. A .pdf left inside the name is taken out only in lower case, so
  // x.pdfs.pdf becomes xs while Big.Pdf.pdf keeps .Pdf. Quotes, a leading dash and non-ASCII
  // letters stay as they are.
  for (const auto& [name, base] : cases)
    EXPECT_EQ(kx::pdfBaseName(QString::fromUtf8(name)), QString::fromUtf8(base)) << name;
}

TEST(PdfRules, PageNumbersAndNames) {
  const std::pair<const char*, const char*> numbers[] = {
      {"PDFToImageTmp-7.png", "007"},   {"PDFToImageTmp-07.png", "007"},    {"PDFToImageTmp-007.png", "007"},
      {"PDFToImageTmp-120.jpg", "120"}, {"PDFToImageTmp-1234.png", "1234"}, {"PDFToImageTmp-01.png", "001"},
  };
  // Each number is given at least three digits: 07 and 007 both give 007, 01 gives 001, and 1234
  // stays four digits.
  for (const auto& [file, number] : numbers)
    EXPECT_EQ(kx::pageNumberText(QString::fromUtf8(file)), QString::fromUtf8(number));
  EXPECT_EQ(kx::pageFileName(QStringLiteral("PDFToImageTmp-07.png"), false, QStringLiteral("Report")),
            QStringLiteral("007.png"));
  EXPECT_EQ(kx::pageFileName(QStringLiteral("PDFToImageTmp-07.png"), true, QStringLiteral("Report")),
            QStringLiteral("Report-007.png"));
  // The page's own extension is kept; with the prefix asked for, the base name and a dash go in
  // front, and an empty base is fine without it.
  EXPECT_EQ(kx::pageFileName(QStringLiteral("PDFToImageTmp-3.jpg"), false, QString()), QStringLiteral("003.jpg"));
}

TEST(PdfRules, OutputFolders) {
  EXPECT_EQ(kx::wantedOutputFolder(QStringLiteral("/docs/Report.pdf"), QString(), QStringLiteral("Report")),
            QStringLiteral("/docs/Report"));
  EXPECT_EQ(
      kx::wantedOutputFolder(QStringLiteral("/docs/Report.pdf"), QStringLiteral("/out"), QStringLiteral("Report")),
      QStringLiteral("/out/Report"));
  // An empty output folder means the PDF's own folder; / gives /Report with a single slash.
  EXPECT_EQ(kx::wantedOutputFolder(QStringLiteral("/docs/Report.pdf"), QStringLiteral("/"), QStringLiteral("Report")),
            QStringLiteral("/Report"));

  QTemporaryDir tmp;
  const QString wanted = tmp.path() + QStringLiteral("/Report");
  EXPECT_EQ(kx::freeOutputFolder(wanted), wanted);
  QDir().mkpath(wanted);
  // A taken name gets _1, then _2. A plain file by that name counts as taken just as a folder
  // does.
  EXPECT_EQ(kx::freeOutputFolder(wanted), wanted + QStringLiteral("_1"));
  kxt::writeFile(wanted + QStringLiteral("_1"), "a file by that name counts as taken");
  EXPECT_EQ(kx::freeOutputFolder(wanted), wanted + QStringLiteral("_2"));
}

TEST(PdfRules, PartialOutputFolders) {
  EXPECT_EQ(kx::partialOutputFolder(QStringLiteral("/docs/Report")), QStringLiteral("/docs/Report.korvex-part"));
  EXPECT_EQ(kx::partialOutputFolder(QStringLiteral("/docs/Report_1")), QStringLiteral("/docs/Report_1.korvex-part"));
  // A second argument of 1 puts -2 before the suffix, while 0 gives the plain name.
  EXPECT_EQ(kx::partialOutputFolder(QStringLiteral("/docs/Report"), 1), QStringLiteral("/docs/Report-2.korvex-part"));
  EXPECT_EQ(kx::partialOutputFolder(QStringLiteral("/Report"), 0), QStringLiteral("/Report.korvex-part"));
  // Names that fill a file name are cut so that the partial name still fits in 255 bytes,
  // never in the middle of a character.
  const struct {
    QString name;
    QString kept;
  } cases[] = {
      {QString(243, QLatin1Char('a')), QString(243, QLatin1Char('a'))},
      {QString(250, QLatin1Char('a')), QString(243, QLatin1Char('a'))},
      {QString(125, QChar(0xE4)), QString(121, QChar(0xE4))},  // ä: two bytes each
      {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62), QString::fromUtf8("\xF0\x9F\x98\x80").repeated(60)},
  };
  // .korvex-part is 12 bytes, leaving 243 for the name, so 250 letters become 243. 125 two-byte ä
  // (250 bytes) become 121 (242), since 122 would need 244. 62 four-byte characters (248) become
  // 60 (240), and none is split between its two UTF-16 units.
  for (const auto& c : cases) {
    const QString partial = kx::partialOutputFolder(QStringLiteral("/out/") + c.name);
    EXPECT_EQ(partial, QStringLiteral("/out/") + c.kept + QStringLiteral(".korvex-part")) << c.name.size();
    // mid(5) drops /out/, leaving the last name component, which must encode to at most 255 bytes.
    EXPECT_LE(QFile::encodeName(partial.mid(5)).size(), 255);
  }
}

TEST(PdfRules, Labels) {
  EXPECT_EQ(kx::totalProgressText(1, 5, QStringLiteral("/d/Report.pdf")), QStringLiteral("[ 2 / 5 ] : Report.pdf"));
  // The index counts from 0 and is shown from 1. A line break in the file name is shown as the
  // U+240A character, keeping the label on one line.
  EXPECT_EQ(kx::totalProgressText(0, 1, QStringLiteral("/d/two\nlines.pdf")),
            QStringLiteral("[ 1 / 1 ] : two\u240Alines.pdf"));
  EXPECT_EQ(kx::pageCountText(3, 12), QStringLiteral("PageCount : 3 / 12"));
}

TEST(PdfRules, ToolFromConfigElsePath) {
  QTemporaryDir tmp;
  const QString config = tmp.path() + QStringLiteral("/ConvertConfig/");
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
  ASSERT_FALSE(onPath.isEmpty());
  // With nothing in the config folder the tool is found on PATH.
  EXPECT_EQ(kx::findPdfTool(config), onPath);
  const QString shipped = config + QStringLiteral("pdftocairo/pdftocairo");
  kxt::writeFile(shipped, "#!/bin/sh\n");
  EXPECT_EQ(kx::findPdfTool(config), onPath);  // not executable yet
  QFile::setPermissions(shipped, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(kx::findPdfTool(config), shipped);
  // PATH is saved and put back at the end. The checks in between use EXPECT, which does not return
  // early, so the restore always runs.
  const QByteArray path = qgetenv("PATH");
  QFile::remove(shipped);
  qputenv("PATH", tmp.path().toLocal8Bit());
  // With PATH set to a folder without the tool and no shipped copy, the result is empty.
  EXPECT_TRUE(kx::findPdfTool(config).isEmpty());
  qputenv("PATH", path);
}

// On a FAT32 stick only the portable folder's starter named pdftocairo-linux.exe keeps its
// execute bit: it is taken when pdftocairo cannot be started, and pdftocairo first when both can.
TEST(PdfRules, ToolByItsFat32NameWhenItsOwnCannotStart) {
  QTemporaryDir tmp;
  const QString config = tmp.path() + QStringLiteral("/ConvertConfig/");
  const QString plain = config + QStringLiteral("pdftocairo/pdftocairo");
  const QString fat32 = config + QStringLiteral("pdftocairo/pdftocairo-linux.exe");
  for (const QString& file : {plain, fat32}) kxt::writeFile(file, "#!/bin/sh\n");
  QFile::setPermissions(fat32, QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(kx::findPdfTool(config), fat32);
  QFile::setPermissions(plain, QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(kx::findPdfTool(config), plain);
}

namespace {
// Page files as the renderer names them: PDFToImageTmp-<page padded to the digits of n>.png
QStringList writePages(const QString& folder, int n) {
  QStringList names;
  // Padding follows the digits of n: names run -1 to -9 for 9 pages, -01 to -12 for 12 and -001 to
  // -120 for 120. Each file holds page k, so a moved page can be recognised by its content.
  const int digits = int(QString::number(n).size());
  for (int page = 1; page <= n; ++page) {
    const QString name = QStringLiteral("PDFToImageTmp-%1.png").arg(page, digits, 10, QLatin1Char('0'));
    kxt::writeFile(folder + QLatin1Char('/') + name, "page " + QByteArray::number(page));
    names << name;
  }
  return names;
}
// Only files are listed, sorted by name, so folders are left out and expected lists compare in
// order.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
}  // namespace

TEST(PageMover, PadsEveryPaddingToThreeDigits) {
  // The three counts cover the renderer's one-, two- and three-digit padding, each of which must
  // become three digits.
  for (int n : {9, 12, 120}) {
    QTemporaryDir tmp;
    const QString pages = tmp.path() + QStringLiteral("/pages");
    writePages(pages, n);
    QStringList progress;
    const kx::PageMoveResult r = kx::MoveTheFile(
        pages, tmp.path() + QStringLiteral("/out/Report"), QStringLiteral("Report"), [] { return false; },
        [&](int k, int total) { progress << QStringLiteral("%1 / %2").arg(k).arg(total); });
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.total, n);
    EXPECT_EQ(r.moved, n);
    EXPECT_EQ(r.folder, tmp.path() + QStringLiteral("/out/Report"));
    QStringList expected;
    for (int page = 1; page <= n; ++page) expected << QStringLiteral("%1.png").arg(page, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(filesIn(r.folder), expected);
    // 007.png holding page 7 shows that the number in the name, not the listing order, decides the
    // new name.
    EXPECT_EQ(kxt::readAll(r.folder + QStringLiteral("/007.png")), QByteArray("page 7"));
    EXPECT_EQ(progress.size(), n);
    // Progress is reported once per page and ends at n / n.
    EXPECT_EQ(progress.last(), QStringLiteral("%1 / %1").arg(n));
    EXPECT_TRUE(filesIn(pages).isEmpty());
  }
}

TEST(PageMover, NamingChoiceReadForEveryFileAndNewFolderEachTime) {
  QTemporaryDir tmp;
  const QString pages = tmp.path() + QStringLiteral("/pages");
  const QString wanted = tmp.path() + QStringLiteral("/Report");
  writePages(pages, 3);
  int asked = 0;
  const kx::PageMoveResult first = kx::MoveTheFile(
      pages, wanted, QStringLiteral("Report"), [&] { return ++asked >= 2; }, [](int, int) {});
  EXPECT_EQ(filesIn(first.folder), QStringList({"001.png", "Report-002.png", "Report-003.png"}));
  writePages(pages, 3);
  const kx::PageMoveResult second = kx::MoveTheFile(
      pages, wanted, QStringLiteral("Report"), [] { return false; }, [](int, int) {});
  // A second move to the same wanted folder takes Report_1 and leaves the first folder as it was.
  EXPECT_EQ(second.folder, wanted + QStringLiteral("_1"));
  EXPECT_EQ(filesIn(first.folder), QStringList({"001.png", "Report-002.png", "Report-003.png"}));
}

TEST(PageMover, UncreatableFolderIsAFailure) {
  QTemporaryDir tmp;
  const QString pages = tmp.path() + QStringLiteral("/pages");
  writePages(pages, 2);
  kxt::writeFile(tmp.path() + QStringLiteral("/blocker"), "a file where a folder should go");
  // blocker is a file, so no folder can be created under it.
  const kx::PageMoveResult r = kx::MoveTheFile(
      pages, tmp.path() + QStringLiteral("/blocker/Report"), QStringLiteral("Report"), [] { return false; },
      [](int, int) {});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.moved, 0);
  EXPECT_TRUE(r.error.startsWith(tmp.path() + QStringLiteral("/blocker/Report"))) << r.error.toStdString();
  EXPECT_EQ(filesIn(pages).size(), 2);  // nothing lost
}

TEST(PageMover, FolderTakesItsNameOnlyWhenEveryPageIsIn) {
  QTemporaryDir tmp;
  const QString pages = tmp.path() + QStringLiteral("/pages");
  const QString wanted = tmp.path() + QStringLiteral("/out/Report");
  writePages(pages, 5);
  QStringList seen;
  const kx::PageMoveResult r = kx::MoveTheFile(
      pages, wanted, QStringLiteral("Report"), [] { return false; },
      [&](int k, int) {
        seen << QStringLiteral("%1:%2:%3")
                    .arg(k)
                    .arg(QFileInfo::exists(wanted) ? "final" : "-")
                    .arg(filesIn(wanted + QStringLiteral(".korvex-part")).size());
      });
  EXPECT_TRUE(r.ok()) << r.error.toStdString();
  // While pages move, the wanted name does not exist yet and the partial folder gains one file per
  // call. Only after the last page is it renamed, and no partial folder is left beside it.
  EXPECT_EQ(seen, QStringList({"1:-:1", "2:-:2", "3:-:3", "4:-:4", "5:-:5"}));
  EXPECT_EQ(r.folder, wanted);
  EXPECT_EQ(filesIn(wanted).size(), 5);
  EXPECT_EQ(QDir(tmp.path() + QStringLiteral("/out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"Report"}));

  // A folder a killed run left incomplete stays as it was; the new pages take the free name.
  const QString leftover = wanted + QStringLiteral("_1.korvex-part");
  kxt::writeFile(leftover + QStringLiteral("/001.png"), "from a killed run");
  writePages(pages, 2);
  const kx::PageMoveResult again = kx::MoveTheFile(
      pages, wanted, QStringLiteral("Report"), [] { return false; }, [](int, int) {});
  EXPECT_TRUE(again.ok()) << again.error.toStdString();
  // Report is taken by the first move, so the free name is Report_1. The leftover
  // Report_1.korvex-part does not count as holding that name.
  EXPECT_EQ(again.folder, wanted + QStringLiteral("_1"));
  EXPECT_EQ(filesIn(again.folder), QStringList({"001.png", "002.png"}));
  EXPECT_EQ(filesIn(leftover), QStringList({"001.png"}));
  EXPECT_EQ(kxt::readAll(leftover + QStringLiteral("/001.png")), QByteArray("from a killed run"));
}

TEST(PageMover, AcrossFileSystems) {
  // /dev/shm is another file system on Linux: every page is copied, checked and removed.
  if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable()) GTEST_SKIP() << "no /dev/shm";
  QTemporaryDir shm(QStringLiteral("/dev/shm/korvex-test-XXXXXX"));
  QTemporaryDir tmp;
  const QString pages = shm.path() + QStringLiteral("/pages");
  writePages(pages, 3);
  const kx::PageMoveResult r = kx::MoveTheFile(
      pages, tmp.path() + QStringLiteral("/Report"), QStringLiteral("Report"), [] { return true; }, [](int, int) {});
  EXPECT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(r.folder, tmp.path() + QStringLiteral("/Report"));
  // The callback always answers yes, so every page carries the Report- prefix; page 2's content
  // shows the copy is the page itself.
  EXPECT_EQ(filesIn(r.folder), QStringList({"Report-001.png", "Report-002.png", "Report-003.png"}));
  EXPECT_EQ(kxt::readAll(r.folder + QStringLiteral("/Report-002.png")), QByteArray("page 2"));
  EXPECT_TRUE(filesIn(pages).isEmpty());
}

TEST(PageMover, FailedMoveLeavesNoOutputFolder) {
  // Page names too long for the file system, from the first page or from the third on.
  const QString longName(250, QLatin1Char('n'));
  for (int firstLong : {1, 3}) {
    QTemporaryDir tmp;
    const QString pages = tmp.path() + QStringLiteral("/pages");
    const QString out = tmp.path() + QStringLiteral("/out");
    writePages(pages, 4);
    int asked = 0;
    // With the callback answering yes, a page name is the 250-letter base plus -001.png, 258
    // bytes, over the 255-byte limit, while the 200-letter folder name fits. firstLong 1 fails on
    // the first page. firstLong 3 moves pages 1 and 2 as 001.png and 002.png and fails on the
    // third.
    const kx::PageMoveResult r = kx::MoveTheFile(
        pages, out + QLatin1Char('/') + longName.left(200), longName, [&] { return ++asked >= firstLong; },
        [](int, int) {});
    EXPECT_FALSE(r.ok()) << firstLong;
    EXPECT_TRUE(r.folder.isEmpty());
    EXPECT_EQ(r.moved, 0);
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("\nFile name too long"))) << r.error.toStdString();
    // Neither an empty nor a partly filled folder is left in the output place.
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) << firstLong;
    // The pages that never moved are still in the page folder.
    EXPECT_EQ(filesIn(pages).size(), 4 - (firstLong - 1));
  }
}

TEST(FileMove, NeverReplacesAndCrossesFileSystems) {
  QTemporaryDir tmp;
  const QString a = tmp.path() + QStringLiteral("/a");
  const QString b = tmp.path() + QStringLiteral("/b");
  kxt::writeFile(a, "new");
  kxt::writeFile(b, "old");
  QString error;
  // An existing target is never overwritten: the move fails with an error, and both files keep
  // their content.
  EXPECT_FALSE(kx::moveFileNoReplace(a, b, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(kxt::readAll(b), QByteArray("old"));
  EXPECT_EQ(kxt::readAll(a), QByteArray("new"));
  const QString c = tmp.path() + QStringLiteral("/c");
  EXPECT_TRUE(kx::moveFileNoReplace(a, c, &error));
  EXPECT_EQ(kxt::readAll(c), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(a));
  // /dev/shm is another file system on Linux: the move becomes a checked copy.
  if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/korvex-test-XXXXXX"));
    const QString d = shm.path() + QStringLiteral("/d");
    // Into /dev/shm the move crosses file systems, and the source must still be gone afterwards.
    EXPECT_TRUE(kx::moveFileNoReplace(c, d, &error)) << error.toStdString();
    EXPECT_EQ(kxt::readAll(d), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(c));
  }
}

#include <QProcess>

#include <signal.h>

#include "platform/FolderLock.h"

TEST(FolderLock, ExclusiveUntilReleased) {
  QTemporaryDir tmp;
  const QString folder = tmp.path() + QStringLiteral("/work/folder");
  QString error;
  kx::FolderLock first;
  // lock creates the missing folder path. A second FolderLock on the same folder gets HeldByOther
  // until the first calls unlock.
  ASSERT_EQ(first.lock(folder, &error), kx::FolderLock::Result::Locked) << error.toStdString();
  EXPECT_TRUE(QFileInfo(folder).isDir());
  kx::FolderLock second;
  EXPECT_EQ(second.lock(folder, &error), kx::FolderLock::Result::HeldByOther);
  first.unlock();
  EXPECT_EQ(second.lock(folder, &error), kx::FolderLock::Result::Locked);
}

TEST(FolderLock, SymbolicLinkRefused) {
  QTemporaryDir tmp;
  QDir().mkpath(tmp.path() + QStringLiteral("/elsewhere"));
  QFile::link(tmp.path() + QStringLiteral("/elsewhere"), tmp.path() + QStringLiteral("/link"));
  kx::FolderLock lock;
  QString error;
  // A symbolic link to a folder gives Failed, and the error starts with the link path and a line
  // break.
  EXPECT_EQ(lock.lock(tmp.path() + QStringLiteral("/link"), &error), kx::FolderLock::Result::Failed);
  EXPECT_TRUE(error.startsWith(tmp.path() + QStringLiteral("/link\n")));
}

TEST(FolderLock, HolderKilledLeavesNoLock) {
  QTemporaryDir tmp;
  const QString folder = tmp.path() + QStringLiteral("/work");
  QDir().mkpath(folder);
  QProcess holder;
  // KORVEX_LOCK_HOLDER names a helper program that locks the folder and prints locked. After
  // SIGKILL, which gives it no chance to clean up, the lock must be free again.
  holder.start(QStringLiteral(KORVEX_LOCK_HOLDER), {folder});
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));
  kx::FolderLock lock;
  QString error;
  EXPECT_EQ(lock.lock(folder, &error), kx::FolderLock::Result::HeldByOther);
  ::kill(pid_t(holder.processId()), SIGKILL);
  ASSERT_TRUE(holder.waitForFinished(30000));
  EXPECT_EQ(lock.lock(folder, &error), kx::FolderLock::Result::Locked);
}
