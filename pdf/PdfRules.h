#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// The fixed working places of a PDF run under strCurrentPath.
struct PdfWorkPaths {
  QString workFolder;  // strCurrentPath + "ConvertPDFToImageTmpFolder132"
  QString copy;        // the PDF being rendered, copied under a fixed name
  QString pageFolder;  // where the tool writes the page files
  QString outputRoot;  // the tool's output root inside the page folder
  QString ownFolder;   // a PDF's own folder inside the working folder; empty when it has none
};
PdfWorkPaths pdfWorkPaths(const QString& strCurrentPath);
// The working places of the number-th PDF of a run that works on PDFs side by side: the same
// names inside a folder of its own in the working folder.
PdfWorkPaths pdfSideBySidePaths(const PdfWorkPaths& run, int number);

// The renderer: ConvertConfig/pdftocairo/pdftocairo when it is an executable file, then
// pdftocairo-linux.exe there (the portable folder's starter on a FAT32 stick, where only such
// names can be started), else pdftocairo on the PATH; empty when none exists.
QString findPdfTool(const QString& configDir);

enum class PdfImageType { Png, Jpeg };
// The resolution in dots per inch; 0 is the tool's own default (no switch at all).
using PdfResolution = int;

// Pages first to last, counted from 1; an empty range (0, 0) stands for the whole PDF.
struct PageRange {
  int first = 0;
  int last = 0;
  bool operator==(const PageRange& o) const { return first == o.first && last == o.last; }
};

// The tool's arguments: resolution switch, page range, type switch, the copy and the output
// root, one argument per item. Paths are absolute, so none of them can be read as an option.
QStringList pdftocairoArguments(PdfImageType type, PdfResolution dpi, const QString& copy, const QString& outputRoot,
                                const PageRange& range = {});

// How many renderers share one PDF: one per usable core, at most one per page, at least one.
int renderProcessCount(int cores, int pageCount);

// Pages 1 to pageCount cut into that many consecutive ranges whose lengths differ by one at
// most, the longer ones first: 12 pages in 5 give 1-3, 4-6, 7-8, 9-10, 11-12.
QList<PageRange> pageRanges(int pageCount, int processes);

// The argument list of each renderer of one PDF. A single renderer gets the whole PDF without
// a range; several each get their range with the same switches, copy and output root, so they
// write the same files under the same names as a single one would.
QList<QStringList> renderArgumentLists(PdfImageType type, PdfResolution dpi, const QString& copy,
                                       const QString& outputRoot, int pageCount, int processes);

// The file name with every occurrence of its extension removed (letter case must match):
// Notes.PDF -> Notes, x.pdfs.pdf -> xs; a name without extension stays whole.
QString pdfBaseName(const QString& fileName);

// The page number of a page file: its name without every "PDFToImageTmp", every "-" and
// every occurrence of its extension, padded with "0" in front to at least three digits.
// PDFToImageTmp-7.png and PDFToImageTmp-07.png both give 007.
QString pageNumberText(const QString& pageFileName);

// The name a page file gets in the output folder: 007.png, or Report-007.png when the PDF's
// name goes in front.
QString pageFileName(const QString& toolFileName, bool withPdfName, const QString& baseName);

// The folder a finished PDF's pages are meant for: beside the PDF, or under the user folder
// (already absolute). An empty user folder means beside the PDF.
QString wantedOutputFolder(const QString& pdfPath, const QString& userFolder, const QString& baseName);

// The first of folder, folder_1, folder_2, ... that names nothing yet, so an earlier output
// is never mixed with or overwritten by a new one.
QString freeOutputFolder(const QString& wanted);

// The name an output folder has while its pages are moved in, so a folder that was never
// completed does not pass for a finished one: the folder's name and ".korvex-part"; when that
// is taken (a run killed before), the name, "-", attempt + 1 and ".korvex-part". The folder's
// name is cut (at a character) where the whole would not fit in a file name.
QString partialOutputFolder(const QString& folder, int attempt = 0);

// The labels of a run.
QString totalProgressText(int index, int count, const QString& pdfPath);  // "[ 2 / 5 ] : Report.pdf"
// "PageCount : 3 / 12", or `words` with "%1" the pages done and "%2" all when it is not blank.
QString pageCountText(int done, int pageCount, const QString& words = QString());

}  // namespace kx
