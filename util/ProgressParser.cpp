#include "util/ProgressParser.h"

#include <QStringList>
#include <cmath>

#include "util/TextRules.h"

namespace kx {

QString normaliseLineEnds(const QString& chunk) {
  QString out;
  out.reserve(chunk.size() + 16);
  const qsizetype n = chunk.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = chunk.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    out += QStringView(chunk).mid(start, i - start);
    out += QStringLiteral("\r\n");
    if (c == QLatin1Char('\r') && i + 1 < n && chunk.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) {
    out += QStringView(chunk).mid(start);
    out += QStringLiteral("\r\n");
  }
  return out;
}

namespace {

// The digits between the word and the delimiter after it, without the given separators.
bool readClockDigits(const QString& chunk, qsizetype wordEnd, QChar delimiter, const QString& drop, int32_t* out) {
  const qsizetype stop = chunk.indexOf(delimiter, wordEnd);
  if (stop < 0) return false;
  QString digits = chunk.mid(wordEnd, stop - wordEnd);
  for (QChar c : drop) digits.remove(c);
  digits = trimText(digits);
  bool ok = false;
  const int32_t v = digits.toInt(&ok, 10);
  if (!ok) return false;
  *out = v;
  return true;
}

}  // namespace

void GetDurationAndTime(const QString& chunk, DurationAndTime& state) {
  // Searched without letter case in the chunk itself: a lower-cased copy can be longer (U+0130
  // becomes two characters), which would move the position past the digits.
  const qsizetype d = chunk.indexOf(QLatin1String("duration"), 0, Qt::CaseInsensitive);
  if (d >= 0) readClockDigits(chunk, d + 8, QLatin1Char(','), QStringLiteral(":."), &state.iDuration);
  const qsizetype t = chunk.indexOf(QLatin1String("time"));
  if (t >= 0) readClockDigits(chunk, t + 4, QLatin1Char(' '), QStringLiteral(":.="), &state.iTime);
}

int progressPosition(const DurationAndTime& s) {
  if (s.iDuration == 0) return 0;
  return int(std::lround(double(s.iTime) * 100.0 / double(s.iDuration)));
}

QString progressLabel(const DurationAndTime& s) {
  if (s.iDuration == 0) return QStringLiteral("0%");
  return QString::number(double(s.iTime) / double(s.iDuration) * 100.0, 'f', 0) + QStringLiteral("%");
}

}  // namespace kx
