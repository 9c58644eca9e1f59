#pragma once

#include "pdf/PdfInfoPageReader.h"

namespace kxt {

// The page count as poppler's pdfinfo reads it (the core's reader of korvex-cli): a reader of
// the PDF that is not the window's own.
using PdfInfoReader = kx::PdfInfoPageReader;

}  // namespace kxt
