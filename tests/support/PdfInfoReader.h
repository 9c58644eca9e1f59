#pragma once

#include <QProcess>
#include <QRegularExpression>

#include "pdf/PageReader.h"

namespace kxt {

// The page count as poppler's pdfinfo reads it: a reader of the PDF that is not Korvex's own.
class PdfInfoReader : public kx::PageReader {
 public:
  Count count(const QString& pdfPath) override {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdfPath});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (p.exitCode() != 0 || !m.hasMatch()) return {0, QStringLiteral("Not a PDF file, or damaged")};
    return {m.captured(1).toInt(), {}};
  }
  // Pages are PNG or JPEG here, which the run judges by their bytes.
  bool decodes(const QString&) const override { return false; }
};

}  // namespace kxt
