#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "config/GlobalInfo.h"

namespace kx {

// A configuration file's text: UTF-8 decoded in one piece, a byte-order mark skipped at the
// very beginning and nowhere else (a U+FEFF at the start of a later line stays).
QString decodeText(const QByteArray& bytes);
// The lines of a text at LF, CR or CR LF, the last line with or without one.
QStringList splitTextLines(const QString& text);

// The lines of a configuration text file: UTF-8 with an optional byte-order mark,
// LF, CR or CR LF line ends, the last line with or without one.
struct TextLines {
  bool ok = false;
  QStringList lines;
  QString error;  // the path and the system's reason when !ok
};
TextLines readTextLines(const QString& path);
QStringList splitLines(const QByteArray& bytes);

// The same lines as bytes, undecoded, so that a writer can put back the lines it does not
// change exactly as they were (bytes that are not valid UTF-8 included). bom tells whether
// the text began with a UTF-8 byte-order mark.
QList<QByteArray> splitRawLines(const QByteArray& bytes, bool* bom = nullptr);
struct RawTextLines {
  bool ok = false;
  bool bom = false;
  QList<QByteArray> lines;
  QString error;  // the path and the system's reason when !ok
};
RawTextLines readRawTextLines(const QString& path);

// The key-line rule: the probe (the line trimmed and lower-cased) begins with a key;
// the value is the line without its first key-length + 1 characters, never trimmed.
// lowerKeys must be lower-cased already. Returns the index of the first key that
// matches, or -1.
int matchKeyLine(const QString& line, const QStringList& lowerKeys, QString* value);

// The same after deleting every tab of the line (language and settings files).
int matchKeyLineNoTabs(const QString& line, const QStringList& lowerKeys, QString* value);

// The lines of a configuration file's bytes (as splitLines gives them), handed to f one by one
// as views into the decoded text: a large file costs no string per line.
template <typename F>
void forEachLine(const QByteArray& bytes, F&& f) {
  const QString text = decodeText(bytes);
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    f(QStringView(text).sliced(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) f(QStringView(text).sliced(start));
}

// The whole file's bytes; false with the path and the system's reason in *error.
bool readFileBytes(const QString& path, QByteArray* bytes, QString* error);

// The key-line rule for keys written in lower-case ASCII: the index of the first key that the
// line, trimmed and lower-cased, begins with, or -1. Compares in place: no character outside
// ASCII lower-cases to a run of these keys' letters, so only ASCII needs folding.
int matchAsciiKey(QStringView line, const QLatin1String* lowerKeys, int count);

struct ReadResult {
  bool ok = true;
  QString error;  // path and the system's reason
};
// Reads a key-line file (tabs deleted) into the store properties of the given keys.
ReadResult readKeysIntoStore(const QString& path, const std::vector<TGlobalInfo::TextKey>& keys, TGlobalInfo& store);

}  // namespace kx
