#include "config/KeyLineReader.h"

#include <QFile>

#include "util/TextRules.h"

namespace kx {

QList<QByteArray> splitRawLines(const QByteArray& bytes, bool* bom) {
  const bool hasBom = bytes.startsWith("\xEF\xBB\xBF");
  if (bom) *bom = hasBom;
  QList<QByteArray> lines;
  qsizetype start = hasBom ? 3 : 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = start; i < n; ++i) {
    const char c = bytes.at(i);
    if (c != '\r' && c != '\n') continue;
    lines << bytes.mid(start, i - start);
    if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << bytes.mid(start);
  return lines;
}

QStringList splitLines(const QByteArray& bytes) {
  // Invalid UTF-8 decodes to U+FFFD; line ends are plain ASCII, so splitting first gives
  // the same lines as decoding first.
  QStringList lines;
  for (const QByteArray& raw : splitRawLines(bytes)) lines << QString::fromUtf8(raw);
  return lines;
}

bool readFileBytes(const QString& path, QByteArray* bytes, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = path + QStringLiteral("\n") + f.errorString();
    return false;
  }
  *bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    *error = path + QStringLiteral("\n") + f.errorString();
    return false;
  }
  return true;
}

RawTextLines readRawTextLines(const QString& path) {
  RawTextLines r;
  QByteArray bytes;
  if (!readFileBytes(path, &bytes, &r.error)) return r;
  r.ok = true;
  r.lines = splitRawLines(bytes, &r.bom);
  return r;
}

int matchAsciiKey(QStringView line, const QLatin1String* lowerKeys, int count) {
  const QStringView probe = trimView(line);
  for (int k = 0; k < count; ++k) {
    const QLatin1String key = lowerKeys[k];
    if (probe.size() < key.size()) continue;
    bool same = true;
    for (qsizetype i = 0; i < key.size() && same; ++i) {
      char16_t c = probe.at(i).unicode();
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
      same = c == char16_t(uchar(key.at(i).toLatin1()));
    }
    if (same) return k;
  }
  return -1;
}

TextLines readTextLines(const QString& path) {
  TextLines r;
  const RawTextLines raw = readRawTextLines(path);
  r.ok = raw.ok;
  r.error = raw.error;
  for (const QByteArray& line : raw.lines) r.lines << QString::fromUtf8(line);
  return r;
}

int matchKeyLine(const QString& line, const QStringList& lowerKeys, QString* value) {
  const QString probe = trimText(line).toLower();
  for (int i = 0; i < lowerKeys.size(); ++i) {
    if (probe.startsWith(lowerKeys.at(i))) {
      if (value) *value = line.mid(lowerKeys.at(i).size() + 1);
      return i;
    }
  }
  return -1;
}

int matchKeyLineNoTabs(const QString& line, const QStringList& lowerKeys, QString* value) {
  QString l = line;
  l.remove(QLatin1Char('\t'));
  return matchKeyLine(l, lowerKeys, value);
}

ReadResult readKeysIntoStore(const QString& path, const std::vector<TGlobalInfo::TextKey>& keys, TGlobalInfo& store) {
  const TextLines file = readTextLines(path);
  if (!file.ok) return {false, file.error};
  QStringList lowerKeys;
  for (const auto& k : keys) lowerKeys << k.key.toLower();
  for (const QString& line : file.lines) {
    QString value;
    const int i = matchKeyLineNoTabs(line, lowerKeys, &value);
    if (i >= 0) (store.*(keys[size_t(i)].set))(value);
  }
  return {};
}

}  // namespace kx
