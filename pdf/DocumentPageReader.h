#pragma once

#include "pdf/PageReader.h"

namespace kx {

// Counts pages with a hidden document (FCtrl) of the thread that asks, so that a long or slow
// PDF never holds the window; decodes pages with Qt's image readers.
class DocumentPageReader : public PageReader {
 public:
  Count count(const QString& pdfPath) override;
  bool decodes(const QString& imagePath) const override;
};

}  // namespace kx
