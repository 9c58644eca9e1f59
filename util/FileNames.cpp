/*
 * Turns file names into text that fits on one line, and checks whether a name's bytes come back
 * unchanged after decoding and encoding. shownBytes walks the raw bytes with utf8SequenceAt, keeps
 * each well-formed UTF-8 sequence as text and writes every other byte as a \xHH escape. It then
 * passes the result through visibleName. visibleName maps C0 controls and DEL to their
 * control-picture signs, and maps C1 controls and the line and paragraph separators to <U+XXXX>.
 * unusableNamesMessage puts such shown names under a lead text.
 */
#include "util/FileNames.h"

#include <QFile>

namespace kx {

namespace {

// Length of the valid UTF-8 sequence at bytes[i], or 0.
int utf8SequenceAt(const QByteArray& bytes, qsizetype i) {
  const auto at = [&](qsizetype k) { return uchar(bytes.at(k)); };
  const uchar lead = at(i);
  int len = 0;
  uchar lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they can only start overlong forms of ASCII; leads from
  // 0xF5 up fall to the final else.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    // A second byte at most 0x8F after 0xF4 keeps the code point at or below U+10FFFF.
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short at the end counts as invalid, so the caller escapes only its lead byte
  // and goes on from the next byte.
  if (i + len > bytes.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (int k = 2; k < len; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return len;
}

}  // namespace

QString visibleName(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u < 0x20) {
      // Maps into the control-picture block, e.g. 0x0A becomes U+240A and a tab (0x09) becomes
      // U+2409.
      out += QChar(char16_t(0x2400 + u));
    } else if (u == 0x7F) {
      out += QChar(char16_t(0x2421));
    } else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
      // E.g. 0x85 gives "<U+0085>": upper-case hex, padded to four digits.
      out += QStringLiteral("<U+") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
             QLatin1Char('>');
    } else {
      out += c;
    }
  }
  return out;
}

bool nameRoundTrips(const QByteArray& bytes) { return QFile::encodeName(QFile::decodeName(bytes)) == bytes; }

QString shownBytes(const QByteArray& bytes) {
  QString text;
  for (qsizetype i = 0; i < bytes.size();) {
    const int len = utf8SequenceAt(bytes, i);
    if (len == 0) {
      // A lone 0xFF becomes "\xFF"; each invalid byte is escaped on its own.
      text +=
          QStringLiteral("\\x") + QString::number(uchar(bytes.at(i)), 16).toUpper().rightJustified(2, QLatin1Char('0'));
      ++i;
    } else {
      text += QString::fromUtf8(bytes.constData() + i, len);
      i += len;
    }
  }
  return visibleName(text);
}

QString unusableNamesMessage(const QStringList& shownNames, const QString& words) {
  // Falls back to the built-in English when the given words are empty or only whitespace.
  const QString lead = words.trimmed().isEmpty()
                           ? QStringLiteral("These file names are not valid text in this system's encoding, so the "
                                            "files cannot be converted. Rename them and add them again:")
                           : words;
  return lead + QLatin1Char('\n') + shownNames.join(QLatin1Char('\n'));
}

}  // namespace kx
