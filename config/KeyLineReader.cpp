/*
 * Reads configuration files as lines and fills the TGlobalInfo store from them. Lines can be raw
 * bytes or decoded UTF-8 text, split at CR, LF or CRLF. readKeysIntoStore reads and decodes a
 * file, strips the tabs from each line and matches the line by prefix against the lower-cased
 * keys. It hands the rest of the line to the key's setter.
 */
#include "config/KeyLineReader.h"

#include <QFile>
#include <QStringDecoder>

#include "util/TextRules.h"

namespace kx {

// Example: "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", "" and "b"; a final line end adds
// no empty line. A leading byte-order mark is skipped, and it is reported through bom when bom is
// not null.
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

QString decodeText(const QByteArray& bytes) {
  // One piece, and the mark skipped here only: a decoder fed line by line would take a
  // U+FEFF at the start of every line for a byte-order mark and drop it.
  const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  QStringDecoder utf8(QStringConverter::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return utf8.decode(QByteArrayView(bytes).sliced(start));
}

QStringList splitTextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines << text.mid(start, i - start);
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) lines << text.mid(start);
  return lines;
}

QStringList splitLines(const QByteArray& bytes) {
  // Invalid UTF-8 decodes to U+FFFD and never swallows a line end, so these lines stand
  // one for one with splitRawLines.
  return splitTextLines(decodeText(bytes));
}

// A failure either to open or to read sets error to the path, a line end, then the device's error
// text.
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

// Returns the index of the first key that the trimmed line starts with, comparing only ASCII
// letters without regard to case, or -1. The keys must already be lower case. Example: "
// Restore=ON" matches the key "restore".
int matchAsciiKey(QStringView line, const QLatin1String* lowerKeys, int count) {
  const QStringView probe = trimView(line);
  for (int k = 0; k < count; ++k) {
    const QLatin1String key = lowerKeys[k];
    // A line shorter than the key cannot start with it.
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
  QByteArray bytes;
  if (!readFileBytes(path, &bytes, &r.error)) return r;
  r.ok = true;
  r.lines = splitLines(bytes);
  return r;
}

// The first matching key wins, so a key that is a prefix of a later one shadows it. The value is
// taken from the line as given, skipping the key's length plus one separator character: "Key=Val"
// with "key" gives "Val".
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
  // Tabs are removed everywhere in the line, inside the value too.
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
    // Unmatched lines are ignored, and a later line for the same key overwrites an earlier one.
    if (i >= 0) (store.*(keys[size_t(i)].set))(value);
  }
  return {};
}

}  // namespace kx
