// FFmpeg's console output to progress. Input: up to four chunks separated by NUL, read in
// order into one state, as the runner does with the pieces it receives.
#include "FuzzSupport.h"
#include "util/ProgressParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kx::DurationAndTime state;
  for (const QByteArray& piece : kxf::parts(data, size, 4)) {
    if (piece.isNull()) break;
    const QString chunk = kx::normaliseLineEnds(QString::fromUtf8(piece));
    // Every line end is CR LF, so normalising again changes nothing.
    KXF_CHECK(kx::normaliseLineEnds(chunk) == chunk, chunk, kx::normaliseLineEnds(chunk));
    kx::GetDurationAndTime(chunk, state);
    kx::progressPosition(state);
    kx::progressLabel(state);
  }

  // Property: what the console printed before the duration line (file names, metadata in any
  // script) does not change the duration read from it.
  const QString before = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  if (!before.contains(QLatin1String("duration"), Qt::CaseInsensitive) && !before.contains(QLatin1String("time"))) {
    kx::DurationAndTime s;
    kx::GetDurationAndTime(kx::normaliseLineEnds(before + QStringLiteral("\n  Duration: 12:34:56.78, start: 0\n")), s);
    KXF_CHECK(s.iDuration == 4529678, QStringLiteral("4529678"), QString::number(s.iDuration));
  }
  return 0;
}
