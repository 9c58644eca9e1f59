#include "util/ProgressParser.h"

#include <QStringList>
#include <cmath>
#include <cstdint>
#include <utility>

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

// A clock reading [-]H:MM:SS.ff in hundredths of a second; false when it is none or does not
// fit.
bool readClock(QString text, int32_t* out) {
  text = trimText(text);
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) text.remove(0, 1);
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 3) return false;
  bool okH = false, okM = false, okS = false;
  const qint64 hours = parts[0].toLongLong(&okH, 10);
  const int minutes = parts[1].toInt(&okM, 10);
  const double seconds = parts[2].toDouble(&okS);
  if (!okH || !okM || !okS || hours < 0 || minutes < 0 || seconds < 0 || parts[2].startsWith(QLatin1Char('+')))
    return false;
  const double hundredths = std::round(((double(hours) * 60 + minutes) * 60 + seconds) * 100);
  if (hundredths > double(INT32_MAX)) return false;
  *out = int32_t(negative ? -hundredths : hundredths);
  return true;
}

// The clock reading between the word and the delimiter after it.
bool readValue(const QString& chunk, qsizetype wordEnd, QChar delimiter, int32_t* out) {
  const qsizetype stop = chunk.indexOf(delimiter, wordEnd);
  if (stop < 0) return false;
  // "Duration: 00:01:23.45," and "time=00:00:59.00 ": the word's own ":" or "=" first.
  QString text = trimText(chunk.mid(wordEnd, stop - wordEnd));
  if (text.startsWith(QLatin1Char(':')) || text.startsWith(QLatin1Char('='))) text.remove(0, 1);
  return readClock(text, out);
}

}  // namespace

void GetDurationAndTime(const QString& chunk, DurationAndTime& state) {
  // Searched without case in the chunk itself: lower-casing may change the text's length
  // ("İ" becomes two code units), and the position is used in the original.
  const qsizetype d = chunk.indexOf(QLatin1String("duration"), 0, Qt::CaseInsensitive);
  int32_t duration = 0;
  // A duration is never negative.
  if (d >= 0 && readValue(chunk, d + 8, QLatin1Char(','), &duration) && duration >= 0) state.iDuration = duration;
  const qsizetype t = chunk.indexOf(QLatin1String("time"));
  if (t >= 0) readValue(chunk, t + 4, QLatin1Char(' '), &state.iTime);
}

double GetSpeed(const QString& chunk, double previous) {
  const qsizetype at = chunk.lastIndexOf(QLatin1String("speed="));
  if (at < 0) return previous;
  const qsizetype x = chunk.indexOf(QLatin1Char('x'), at + 6);
  if (x < 0) return previous;
  bool ok = false;
  const double speed = trimText(chunk.mid(at + 6, x - at - 6)).toDouble(&ok);
  return ok && std::isfinite(speed) && speed > 0 ? speed : previous;
}

double progressFraction(const DurationAndTime& s) {
  if (s.iDuration <= 0) return 0;
  return qBound(0.0, double(s.iTime) / double(s.iDuration), 1.0);
}

namespace {
// The bar's position and the label ("%.f" and "%") for a share of 0 to 1.
int positionOf(double fraction) { return int(std::lround(fraction * 100.0)); }
QString labelOf(double fraction) { return QString::number(fraction * 100.0, 'f', 0) + QStringLiteral("%"); }
}  // namespace

int progressPosition(const DurationAndTime& s) { return positionOf(progressFraction(s)); }

QString progressLabel(const DurationAndTime& s) { return labelOf(progressFraction(s)); }

bool FileProgress::take(const DurationAndTime& s) {
  if (s.iDuration <= 0) return false;
  const double f = progressFraction(s);
  if (shown_ && f <= fraction_) return false;
  const bool wasShown = std::exchange(shown_, true);
  const int oldPosition = position();
  const QString oldLabel = label();
  fraction_ = f;
  return !wasShown || position() != oldPosition || label() != oldLabel;
}

int FileProgress::position() const { return positionOf(fraction_); }

QString FileProgress::label() const { return labelOf(fraction_); }

}  // namespace kx
