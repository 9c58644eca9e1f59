// pdftocairo's error output and the page files it leaves. Input: the error output, a NUL, the
// sizes of the pieces it arrives in (one byte each), a NUL, the page folder: the PDF's page
// count on the first line and a file name on each further line, a NUL, the files' contents,
// one after the other, each ended by "\n@@\n".
#include <QDir>
#include <QFile>

#include "FuzzSupport.h"
#include "pdf/PageCheck.h"
#include "util/TextRules.h"

namespace {

bool hasLineEnd(const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

// The reading of the whole output at once, for comparing with the one in pieces.
struct Reading {
  kx::Failure failure;
  bool writeFailed = false;
};

Reading read(const QByteArray& bytes, const QByteArray& pieces) {
  kx::RendererErrors errors;
  qsizetype from = 0;
  for (const char c : pieces) {
    if (from >= bytes.size()) break;
    const qsizetype piece = qsizetype(uint8_t(c)) * 8 + 1;
    errors.add(bytes.mid(from, piece));
    from += piece;
  }
  if (from < bytes.size()) errors.add(bytes.mid(from));
  errors.finish();
  return {errors.failure(), errors.writeFailed()};
}

void checkErrors(const QByteArray& bytes, const QByteArray& pieces) {
  const Reading r = read(bytes, pieces);
  KXF_CHECK(!hasLineEnd(r.failure.line), QStringLiteral("one line"), r.failure.line);
  // Every line that is not blank counts (a generic trailer only as a write error).
  bool said = false;
  bool writeError = false;
  for (const QByteArray& raw : QByteArray(bytes).replace('\r', '\n').split('\n')) {
    const QString line = kx::trimText(QString::fromLocal8Bit(raw));
    if (line.isEmpty()) continue;
    said = said || (!line.trimmed().isEmpty() && !kx::isGenericTrailer(line));
    writeError = writeError || kx::reportsWriteError(line);
  }
  // Lines are cut at 64 KiB; the fuzzer's inputs are smaller.
  if (bytes.size() > 60 * 1024) return;
  KXF_CHECK(r.writeFailed == writeError, QString::number(writeError), QString::number(r.writeFailed));
  KXF_CHECK(r.failure.line.isEmpty() == !(said || writeError), QString::number(said || writeError), r.failure.line);
  // However the output arrives, it says the same.
  const Reading whole = read(bytes, {});
  KXF_CHECK(whole.failure.line == r.failure.line && whole.failure.cause == r.failure.cause, whole.failure.line,
            r.failure.line);
}

void checkPages(const QByteArray& folderText, const QByteArray& contents) {
  const QString folder = kxf::workFolder() + QStringLiteral("/pages");
  QDir(folder).removeRecursively();
  if (!QDir().mkpath(folder)) std::abort();
  QList<QByteArray> lines = folderText.split('\n');
  bool ok = false;
  const int pageCount = qBound(0, lines.takeFirst().trimmed().toInt(&ok), 1000);
  qsizetype from = 0;
  int made = 0;
  for (const QByteArray& name : lines) {
    // Names stay inside the folder.
    if (name.isEmpty() || name.contains('/') || name == "." || name == ".." || name.size() > 200 || made >= 24)
      continue;
    const qsizetype end = contents.indexOf("\n@@\n", from);
    const QByteArray content = from > contents.size() ? QByteArray() : contents.mid(from, end < 0 ? -1 : end - from);
    from = end < 0 ? contents.size() + 1 : end + 4;
    QFile f(folder + QLatin1Char('/') + QFile::decodeName(name));
    if (f.exists()) continue;
    if (!f.open(QIODevice::WriteOnly)) continue;
    f.write(content);
    ++made;
  }
  // Only files that are neither PNG nor JPEG are left to the image reader; this one takes TIFF.
  const QString problem = kx::renderedPagesProblem(folder, pageCount, [](const QString& path) {
    KXF_CHECK(kx::pageImageState(path) == kx::PageImage::OtherFormat, QStringLiteral("other format"), path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
  });
  const QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  // A problem names a file of the folder; none means one whole page file for each page.
  if (!problem.isEmpty()) {
    KXF_CHECK(problem.startsWith(folder + QLatin1Char('/')), folder, problem);
  } else {
    KXF_CHECK(names.size() == pageCount, QString::number(pageCount), QString::number(names.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> in = kxf::parts(data, size, 4);
  checkErrors(in.at(0), in.at(1));
  for (const QByteArray& raw : in.at(0).split('\n')) kx::reportsWriteError(QString::fromLocal8Bit(raw));
  if (!in.at(2).isNull()) checkPages(in.at(2), in.at(3));
  return 0;
}
