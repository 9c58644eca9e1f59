#include "pdf/PageCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include "util/TextRules.h"

namespace kx {

namespace {

const QString kPagePrefix = QStringLiteral("PDFToImageTmp-");

QString reason(const QString& path, const QString& why) { return path + QLatin1Char('\n') + why; }

// Walks the chunks from the signature on: each is a 4-byte length, a 4-byte type, the data
// and a 4-byte checksum. A cut anywhere leaves a length that runs past the end or no IEND
// at the end; a lost block in the middle breaks the chain.
PageImage pngState(QFile& f, qint64 size) {
  qint64 pos = 8;
  bool data = false;
  while (pos + 12 <= size) {
    if (!f.seek(pos)) return PageImage::Broken;
    const QByteArray head = f.read(8);
    if (head.size() != 8) return PageImage::Broken;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    const QByteArray type = head.mid(4);
    if (length > 0x7fffffffu) return PageImage::Broken;
    for (const char c : type)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return PageImage::Broken;
    const qint64 next = pos + 12 + qint64(length);
    if (next > size) return PageImage::Broken;
    if (pos == 8 && type != "IHDR") return PageImage::Broken;
    if (type == "IDAT") data = true;
    if (type == "IEND") {
      if (length != 0 || next != size || !data) return PageImage::Broken;
      return f.read(4) == QByteArray::fromHex("ae426082") ? PageImage::Whole : PageImage::Broken;
    }
    pos = next;
  }
  return PageImage::Broken;
}

}  // namespace

PageImage pageImageState(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return PageImage::Broken;
  const qint64 size = f.size();
  const QByteArray start = f.read(8);
  if (start.isEmpty()) return PageImage::Broken;
  static const QByteArray pngSignature = QByteArray::fromHex("89504e470d0a1a0a");
  if (pngSignature.startsWith(start)) {
    if (start.size() < 8) return PageImage::Broken;
    return pngState(f, size);
  }
  if (start.startsWith(QByteArray::fromHex("ffd8"))) {
    if (size < 4 || !f.seek(size - 2)) return PageImage::Broken;
    return f.read(2) == QByteArray::fromHex("ffd9") ? PageImage::Whole : PageImage::Broken;
  }
  return PageImage::OtherFormat;
}

bool reportsWriteError(const QString& line) {
  static const char* const kWriteErrors[] = {
      // pdftocairo's own messages: "Error opening output file …", "Error writing …",
      // "Internal Error: error during png row write", "… Error during writing header",
      // "Internal Error: Output file write error --- out of disk space?"
      "Error opening output file",
      "Error writing",
      "error during png",
      "Error during writing",
      "write error",
      // libpng reports through its own prefix, "libpng error: Write Error" on a full disk.
      "libpng error",
      // The system's reasons, where a library passes them on.
      "No space left on device",
      "Disk quota exceeded",
      "File too large",
      "Read-only file system",
      "Input/output error",
  };
  for (const char* e : kWriteErrors)
    if (line.contains(QLatin1String(e), Qt::CaseInsensitive)) return true;
  return false;
}

void RendererErrors::add(const QByteArray& bytes) {
  pending_ += bytes;
  for (;;) {
    qsizetype end = -1;
    for (qsizetype i = 0; i < pending_.size(); ++i) {
      if (pending_.at(i) == '\n' || pending_.at(i) == '\r') {
        end = i;
        break;
      }
    }
    if (end < 0) break;
    takeLine(pending_.left(end));
    pending_.remove(0, end + 1);
  }
  // A line without end that grows on and on is judged in pieces.
  constexpr qsizetype kLongestLine = 64 * 1024;
  if (pending_.size() > kLongestLine) {
    takeLine(pending_);
    pending_.clear();
  }
}

void RendererErrors::finish() {
  if (!pending_.isEmpty()) takeLine(pending_);
  pending_.clear();
}

void RendererErrors::takeLine(const QByteArray& bytes) {
  const QString line = trimText(QString::fromLocal8Bit(bytes));
  if (line.isEmpty()) return;
  decisive_.add(line, causeOfLine(line));
  if (writeError_.isEmpty() && reportsWriteError(line)) writeError_ = line;
}

Failure RendererErrors::failure() const {
  const Failure decisive = decisive_.failure();
  if (writeError_.isEmpty() || onOutputSide(decisive.cause)) return decisive;
  return plainFailure(writeError_);
}

QString rendererPageName(int page, int pageCount, const QString& extension) {
  const int digits = int(QString::number(qMax(1, pageCount)).size());
  return kPagePrefix + QStringLiteral("%1").arg(page, digits, 10, QLatin1Char('0')) + extension;
}

QString pageSetProblem(const QString& folder, const QStringList& fileNames, int pageCount) {
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  QList<bool> present(qMax(0, pageCount) + 1, false);
  QString extension;
  for (const QString& name : fileNames) {
    const QString ext = extractFileExt(name);
    const QString digits = name.mid(kPagePrefix.size(), name.size() - kPagePrefix.size() - ext.size());
    bool number = name.startsWith(kPagePrefix) && !digits.isEmpty() && digits.size() <= 9;
    for (const QChar c : digits) number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int page = number ? digits.toInt() : 0;
    // Anything else, a second file for the same page among them, is not what a render leaves.
    if (page < 1 || page > pageCount || present.at(page))
      return reason(base + name, QStringLiteral("Not a page of this PDF"));
    present[page] = true;
    if (extension.isEmpty()) extension = ext;
  }
  for (int page = 1; page <= pageCount; ++page)
    if (!present.at(page))
      return reason(base + rendererPageName(page, pageCount, extension), QString::fromLocal8Bit(std::strerror(ENOENT)));
  return {};
}

QString renderedPagesProblem(const QString& folder, int pageCount, const std::function<bool(const QString&)>& decodes) {
  const QDir dir(folder);
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  const QString problem = pageSetProblem(folder, names, pageCount);
  if (!problem.isEmpty()) return problem;
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    const PageImage state =
        QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() ? pageImageState(path) : PageImage::Broken;
    if (state == PageImage::Whole || (state == PageImage::OtherFormat && decodes && decodes(path))) continue;
    return reason(path, QStringLiteral("Incomplete image"));
  }
  return {};
}

}  // namespace kx
