#pragma once

#include <QString>

#include "pdf/PageReader.h"

namespace kx {

// pdfinfo (poppler's, from the same tools as the renderer): ConvertConfig/pdftocairo/pdfinfo
// when it is an executable file, then pdfinfo-linux.exe there (the portable folder on a FAT32
// stick), else pdfinfo on the PATH; empty when none exists.
QString findPdfInfoTool(const QString& configDir);

// Counts pages with pdfinfo, for the front ends without the window's PDF library (korvex-cli,
// the tests). Page images are judged by their bytes alone: the renderer writes PNG or JPEG, so a
// page file of any other kind is no picture of a page.
class PdfInfoPageReader : public PageReader {
 public:
  // tool: the pdfinfo to run; empty for the one on the PATH.
  explicit PdfInfoPageReader(QString tool = QString());
  const QString& tool() const { return tool_; }
  Count count(const QString& pdfPath) override;
  bool decodes(const QString&) const override { return false; }

 private:
  QString tool_;
};

// The count from what pdfinfo said about pdfPath: its standard output and error and its exit
// code (-1 when it did not run to its end). The causes are those the window's reader names.
PageReader::Count pdfInfoCount(const QByteArray& output, const QByteArray& errors, int exitCode,
                               const QString& pdfPath);

}  // namespace kx
