#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "run/FailureReason.h"

namespace kx {

// What a page file holds, judged by its bytes alone.
enum class PageImage {
  Whole,        // a PNG whose chunks follow each other up to its IEND chunk at the very end, or a
                // JPEG from its start marker to its end marker at the very end
  Broken,       // empty, unreadable, or a PNG or JPEG cut off (a full disk, a killed writer)
  OtherFormat,  // neither PNG nor JPEG: only an image reader can tell
};
PageImage pageImageState(const QString& path);

// True for a line of pdftocairo's error output that tells of an output file it could not
// write: its own messages and those of the image libraries it writes with. pdftocairo may
// still exit with 0 after such a line, leaving a page cut off or empty.
bool reportsWriteError(const QString& line);

// A renderer's error output, taken in piece by piece as it arrives; only what is needed is
// kept, however much the renderer prints.
class RendererErrors {
 public:
  void add(const QByteArray& bytes);
  // The renderer has ended: a last line without its line end counts too.
  void finish();
  bool writeFailed() const { return !writeError_.isEmpty(); }
  // Why the renderer failed: its first write error, unless a line names a cause on the
  // output's side; otherwise its decisive line. The line is empty when it printed nothing.
  Failure failure() const;

 private:
  void takeLine(const QByteArray& line);
  QByteArray pending_;
  QString writeError_;
  DecisiveLine decisive_;
};

// The name the renderer gives page `page` of a PDF of pageCount pages: the output root's last
// part, "-", the number padded with "0" to the digits of pageCount, and the extension.
QString rendererPageName(int page, int pageCount, const QString& extension);

// Whether the page folder holds exactly one page file for each page 1 to pageCount, named
// "PDFToImageTmp-", the number (any padding) and an extension, and nothing else. The first
// problem as the path and its reason (a missing page, or a stray file in place of one);
// empty when the set is right.
QString pageSetProblem(const QString& folder, const QStringList& fileNames, int pageCount);

// The first problem of a finished render in the page folder: the set of page files, then
// every page whole (decodes is asked about files that are neither PNG nor JPEG). The path and
// its reason; empty when every page is there and whole.
QString renderedPagesProblem(const QString& folder, int pageCount, const std::function<bool(const QString&)>& decodes);

}  // namespace kx
