/*
 * Builds the scrambled output name and predicts the output path length that is checked against
 * kOutputPathLimit.
 */
#include "packaging/OutputName.h"

#include <QRandomGenerator>

#include "util/FileUtils.h"
#include "util/TextRules.h"

namespace kx {

namespace {
QString hexValue(uint v) { return QString::number(v, 16).toUpper().rightJustified(2, QLatin1Char('0')); }
}  // namespace

QString JiaMi(const QString& src, const QString& key, int startValue) {
  const QByteArray bytes = src.toUtf8();
  uint v = uint(startValue);
  QString out = hexValue(v);
  out.reserve(2 + 2 * bytes.size());
  qsizetype k = -1;
  for (const char c : bytes) {
    // Example with an empty key, start 0x10 and src "A" (0x41): v becomes 0x51, so the output is
    // "1051".
    v = (v + uint8_t(c)) % 255;
    if (!key.isEmpty()) {
      k = (k + 1) % key.size();
      v ^= key.at(k).unicode();
    }
    out += hexValue(v);
  }
  return out;
}

QString JiaMi(const QString& src, const QString& key) {
  return JiaMi(src, key, int(QRandomGenerator::global()->bounded(255)));
}

QString markedName(const QString& fileString) {
  const QString name = extractFileName(fileString);
  return ExtractFileNameNoExt(name) + QStringLiteral(".scramble") + extractFileExt(name);
}

int getSaveFileNameLength(const QString& fileString, const QString& folder, const QString& key) {
  const QString name = QStringLiteral(".-") + JiaMi(markedName(fileString), key);
  // Adds one for the separator and two for the ".-" prefix. For example, a 10-unit folder and a
  // 30-unit scrambled name give 43.
  return int(folder.size() + 1 + name.size());
}

}  // namespace kx
