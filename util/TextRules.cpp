/*
 * Small string helpers for trimming, splitting paths, catalogue line breaks, folding full-width
 * characters and bar-separated lists. The functions stand alone, except that extractFileExt builds
 * on extractFileName and splitBarList builds on trimText.
 */
#include "util/TextRules.h"

namespace kx {

// Any code unit up to U+0020 counts as blank, so control characters are removed too; an all-blank
// string leaves b equal to e and returns empty.
QString trimText(const QString& s) {
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20) ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

QStringView trimView(QStringView s) {
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20) ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

// lastIndexOf gives -1 when there is no '/', so mid(0) returns the whole path; "a/b.txt" gives
// "b.txt".
QString extractFileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// With no '/', left(0) is empty; "a/b.txt" gives "a/".
QString extractFilePath(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString extractFileExt(const QString& path) {
  const QString name = extractFileName(path);
  // Only the name is searched, so a dot in a folder does not count: "x.d/file" has no extension,
  // and "a.tar.gz" gives ".gz".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeEnter(const QString& text) {
  const QString pair = QStringLiteral("\\n");
  if (!text.contains(pair)) return text;
  QString joined = text;
  // Existing bars and the backslash-n pairs both become split points, so "a\nb|c" yields "a", "b"
  // and "c", each followed by CR LF, the last one included.
  joined.replace(pair, QStringLiteral("|"));
  QString out;
  for (const QString& piece : joined.split(QLatin1Char('|'))) out += piece + QStringLiteral("\r\n");
  return out;
}

QString ToDBC(const QString& input) {
  QString out = input;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    // U+3000 ideographic space maps to an ASCII space; U+FF01 to U+FF5E map by subtracting 0xFEE0,
    // so U+FF21 (full-width A) becomes U+0041 "A".
    if (u == 0x3000)
      c = QChar(0x20);
    else if (u >= 0xFF01 && u <= 0xFF5E)
      c = QChar(char16_t(u - 0xFEE0));
  }
  return out;
}

QStringList splitBarList(const QString& value, bool trimPieces) {
  QStringList out;
  for (const QString& piece : value.split(QLatin1Char('|'))) {
    const QString t = trimText(piece);
    // Blankness is judged on the trimmed piece, but with trimPieces false the piece keeps its
    // spaces: " a | | b" gives " a " and " b".
    if (!t.isEmpty()) out << (trimPieces ? t : piece);
  }
  return out;
}

bool containsNoCase(const QStringList& list, const QString& s) { return list.contains(s, Qt::CaseInsensitive); }

}  // namespace kx
