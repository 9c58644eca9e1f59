/*
 * Derives the paths, arguments and names of a PDF run. pdfWorkPaths lays out the run's working
 * folder, and pdfSideBySidePaths gives each PDF rendered side by side a subfolder of its own in
 * it. pageRanges splits the pages among renderers and renderArgumentLists turns the ranges into
 * pdftocairo calls that write under outputRoot. The page and folder names used when the pages are
 * moved to their output come from pageFileName, wantedOutputFolder, freeOutputFolder and
 * partialOutputFolder.
 */
#include "pdf/PdfRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx {

PdfWorkPaths pdfWorkPaths(const QString& strCurrentPath) {
  PdfWorkPaths p;
  // strCurrentPath is joined without a separator, so it must end with one.
  p.workFolder = strCurrentPath + QStringLiteral("ConvertPDFToImageTmpFolder132");
  p.copy = p.workFolder + QStringLiteral("/PDFToImageTmp.pdf");
  p.pageFolder = p.workFolder + QStringLiteral("/PDFToImageTmp");
  // pdftocairo names each page file after this root plus a page number, inside pageFolder.
  p.outputRoot = p.pageFolder + QStringLiteral("/PDFToImageTmp");
  return p;
}

PdfWorkPaths pdfSideBySidePaths(const PdfWorkPaths& run, int number) {
  PdfWorkPaths p;
  p.workFolder = run.workFolder;
  // Each side-by-side PDF keeps its copy and pages in "PDF<number>", so two PDFs never share a
  // page folder.
  p.ownFolder = run.workFolder + QStringLiteral("/PDF") + QString::number(number);
  p.copy = p.ownFolder + QStringLiteral("/PDFToImageTmp.pdf");
  p.pageFolder = p.ownFolder + QStringLiteral("/PDFToImageTmp");
  p.outputRoot = p.pageFolder + QStringLiteral("/PDFToImageTmp");
  return p;
}

QString findPdfTool(const QString& configDir) {
  for (const QString& name : {QStringLiteral("pdftocairo"), QStringLiteral("pdftocairo-linux.exe")}) {
    const QFileInfo shipped(configDir + QStringLiteral("pdftocairo/") + name);
    if (shipped.isFile() && shipped.isExecutable()) return shipped.absoluteFilePath();
  }
  return QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
}

QStringList pdftocairoArguments(PdfImageType type, PdfResolution dpi, const QString& copy, const QString& outputRoot,
                                const PageRange& range) {
  QStringList args;
  // A dpi of 0 or less leaves pdftocairo's own resolution; a range whose first page is 0 or less
  // adds no -f/-l, so every page renders.
  if (dpi > 0) args << QStringLiteral("-r") << QString::number(dpi);
  if (range.first > 0)
    args << QStringLiteral("-f") << QString::number(range.first) << QStringLiteral("-l") << QString::number(range.last);
  args << (type == PdfImageType::Jpeg ? QStringLiteral("-jpeg") : QStringLiteral("-png"));
  args << copy << outputRoot;
  return args;
}

// Never more renderers than pages, never fewer than one: 4 cores and 2 pages give 2, and 0 pages
// give 1.
int renderProcessCount(int cores, int pageCount) { return qMax(1, qMin(cores, pageCount)); }

QList<PageRange> pageRanges(int pageCount, int processes) {
  QList<PageRange> ranges;
  if (pageCount <= 0) return ranges;
  const int n = renderProcessCount(processes, pageCount);
  // The first pageCount % n ranges get one page more: 10 pages and 3 processes give 1-4, 5-7 and
  // 8-10.
  const int length = pageCount / n;
  const int longer = pageCount % n;
  int first = 1;
  for (int i = 0; i < n; ++i) {
    const int last = first + length + (i < longer ? 1 : 0) - 1;
    ranges << PageRange{first, last};
    first = last + 1;
  }
  return ranges;
}

QList<QStringList> renderArgumentLists(PdfImageType type, PdfResolution dpi, const QString& copy,
                                       const QString& outputRoot, int pageCount, int processes) {
  const QList<PageRange> ranges = pageRanges(pageCount, processes);
  // One range means a single call without -f/-l, rendering the whole PDF.
  if (ranges.size() <= 1) return {pdftocairoArguments(type, dpi, copy, outputRoot)};
  QList<QStringList> lists;
  for (const PageRange& r : ranges) lists << pdftocairoArguments(type, dpi, copy, outputRoot, r);
  return lists;
}

QString pdfBaseName(const QString& fileName) {
  const QString ext = extractFileExt(fileName);
  QString base = fileName;
  if (!ext.isEmpty()) base.remove(ext, Qt::CaseSensitive);
  return base;
}

QString pageNumberText(const QString& pageFileName) {
  const QString ext = extractFileExt(pageFileName);
  QString number = pageFileName;
  // The tool's prefix, hyphens and extension go, and short numbers are padded to three digits:
  // "PDFToImageTmp-7" with its extension gives "007"; longer numbers stay as they are.
  number.remove(QStringLiteral("PDFToImageTmp"), Qt::CaseSensitive);
  number.remove(QLatin1Char('-'), Qt::CaseSensitive);
  if (!ext.isEmpty()) number.remove(ext, Qt::CaseSensitive);
  while (number.size() < 3) number.prepend(QLatin1Char('0'));
  return number;
}

QString pageFileName(const QString& toolFileName, bool withPdfName, const QString& baseName) {
  const QString number = pageNumberText(toolFileName) + extractFileExt(toolFileName);
  // With the PDF's name, base "Report" gives "Report-007" and the extension.
  return withPdfName ? baseName + QLatin1Char('-') + number : number;
}

QString wantedOutputFolder(const QString& pdfPath, const QString& userFolder, const QString& baseName) {
  // No user folder: the output folder goes beside the PDF, in its directory.
  if (userFolder.isEmpty()) return extractFilePath(QFileInfo(pdfPath).absoluteFilePath()) + baseName;
  QString folder = userFolder + QLatin1Char('/') + baseName;
  while (folder.contains(QStringLiteral("//"))) folder.replace(QStringLiteral("//"), QStringLiteral("/"));
  return folder;
}

QString partialOutputFolder(const QString& folder, int attempt) {
  // Attempt 0 gives "name.korvex-part", attempt 1 gives "name-2.korvex-part", so a partial folder
  // left by a killed run is passed over.
  const QString mark =
      (attempt > 0 ? QStringLiteral("-") + QString::number(attempt + 1) : QString()) + QStringLiteral(".korvex-part");
  const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
  const QString parent = folder.left(slash + 1);
  QString name = folder.mid(slash + 1);
  // File names hold at most 255 bytes in the system's encoding.
  constexpr qsizetype kNameMax = 255;
  // Characters are cut from the end of the name until name and mark fit in 255 bytes; when the cut
  // splits a surrogate pair, its high half goes too.
  while (!name.isEmpty() && QFile::encodeName(name + mark).size() > kNameMax) {
    name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
  }
  return parent + name + mark;
}

QString freeOutputFolder(const QString& wanted) {
  // Anything by that name counts as taken, a file as much as a folder or a dangling link.
  auto taken = [](const QString& p) { return QFileInfo(p).exists() || QFileInfo(p).isSymLink(); };
  // "Report" taken gives "Report_1", then "Report_2"; the search has no upper bound.
  if (!taken(wanted)) return wanted;
  for (int n = 1;; ++n) {
    const QString candidate = wanted + QLatin1Char('_') + QString::number(n);
    if (!taken(candidate)) return candidate;
  }
}

QString totalProgressText(int index, int count, const QString& pdfPath) {
  // index counts from zero: index 1 of 5 shows "[ 2 / 5 ] : " and the file's visible name.
  return QStringLiteral("[ ") + QString::number(index + 1) + QStringLiteral(" / ") + QString::number(count) +
         QStringLiteral(" ] : ") + visibleName(extractFileName(pdfPath));
}

QString pageCountText(int done, int pageCount, const QString& words) {
  // The user's words take %1 as the pages done and %2 as the total; blank words fall back to the
  // built-in text.
  if (!trimText(words).isEmpty()) return words.arg(done).arg(pageCount);
  return QStringLiteral("PageCount : ") + QString::number(done) + QStringLiteral(" / ") + QString::number(pageCount);
}

}  // namespace kx
