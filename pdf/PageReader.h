#pragma once

#include <QString>

#include "run/FailureReason.h"

namespace kx {

// What a PDF run needs of the PDF and image libraries, which live in the window's part of
// Korvex: a PDF's page count, and whether a page file decodes as a picture.
class PageReader {
 public:
  struct Count {
    int pages = 0;
    QString error;  // why the PDF cannot be opened (damaged, protected); empty when it can
    FailureCause cause = FailureCause::Unknown;
  };
  virtual ~PageReader() = default;
  // Both are called beside the window, from worker threads, possibly at once.
  virtual Count count(const QString& pdfPath) = 0;
  virtual bool decodes(const QString& imagePath) const = 0;
};

}  // namespace kx
