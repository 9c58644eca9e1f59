#include "pdf/DocumentPageReader.h"

#include <QImage>
#include <QImageReader>
#include <QPdfDocument>

#include <cerrno>
#include <cstring>

namespace kx {

namespace {
// Why the counter could not open a PDF, in the system's words and as a cause.
PageReader::Count unreadable(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return {0, QString::fromLocal8Bit(std::strerror(ENOENT))};
    case QPdfDocument::Error::InvalidFileFormat:
      return {0, QStringLiteral("Not a PDF file, or damaged"), FailureCause::DamagedPdf};
    case QPdfDocument::Error::IncorrectPassword:
      return {0, QStringLiteral("Protected by a password"), FailureCause::ProtectedPdf};
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return {0, QStringLiteral("Protected in a way that cannot be opened"), FailureCause::ProtectedPdf};
    default:
      return {0, QStringLiteral("The page count cannot be read")};
  }
}
}  // namespace

PageReader::Count DocumentPageReader::count(const QString& pdfPath) {
  // A document of the asking thread: the PDF library guards itself, a document object does not.
  QPdfDocument FCtrl;
  FCtrl.load(pdfPath);
  return FCtrl.status() == QPdfDocument::Status::Ready ? Count{FCtrl.pageCount(), {}} : unreadable(FCtrl.error());
}

bool DocumentPageReader::decodes(const QString& imagePath) const {
  QImageReader reader(imagePath);
  QImage image;
  return reader.read(&image) && !image.isNull();
}

}  // namespace kx
