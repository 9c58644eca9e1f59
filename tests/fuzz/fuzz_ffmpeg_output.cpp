// FFmpeg's console output to progress, reasons and notes, as a conversion reads it. Input: the
// console bytes, a NUL, the texts FFmpeg echoes (source, partial output, output, base; one a
// line), a NUL, the arguments (one a line), a NUL, the sizes of the pieces the console arrives
// in (one byte each).
#include <cmath>

#include "FuzzSupport.h"
#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "run/FailureReason.h"
#include "util/ConsoleChunks.h"
#include "util/ProgressParser.h"

namespace {

bool hasMarkerChars(const QString& s) {
  for (const QChar c : s)
    if (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDD2) return true;
  return false;
}

bool hasLineEnd(const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> in = kxf::parts(data, size, 4);
  const QByteArray bytes = in.at(0);
  QStringList echoed = QString::fromUtf8(in.at(1)).split(QLatin1Char('\n'));
  echoed = echoed.mid(0, 4);
  const QStringList arguments =
      in.at(2).isNull() ? QStringList() : QString::fromUtf8(in.at(2)).split(QLatin1Char('\n'));

  // The console as it arrives, in pieces, cut into chunks and read chunk by chunk.
  kx::ConsoleChunker chunker;
  QByteArrayList chunks;
  qsizetype from = 0;
  for (const char c : in.at(3)) {
    if (from >= bytes.size()) break;
    const qsizetype piece = qsizetype(uint8_t(c)) * 16 + 1;
    for (const QByteArray& chunk : chunker.feed(bytes.mid(from, piece))) {
      KXF_CHECK(chunk.size() == kx::ConsoleChunker::kChunkBytes || chunk.endsWith('\n') || chunk.endsWith('\r'),
                QStringLiteral("a whole line or a full chunk"), QString::number(chunk.size()));
      chunks << chunk;
    }
    from += piece;
  }
  if (from < bytes.size()) chunks << chunker.feed(bytes.mid(from));
  chunks << chunker.flush();
  QByteArray joined;
  for (const QByteArray& chunk : chunks) {
    KXF_CHECK(!chunk.isEmpty() && chunk.size() <= kx::ConsoleChunker::kChunkBytes, QStringLiteral("1 to 1024 bytes"),
              QString::number(chunk.size()));
    joined += chunk;
  }
  KXF_CHECK(joined == bytes, QString::number(bytes.size()) + QStringLiteral(" bytes"),
            QString::number(joined.size()) + QStringLiteral(" bytes"));

  kx::DurationAndTime progress;
  double speed = 0;
  QString console;
  for (const QByteArray& chunk : chunks) {
    const QString text = QString::fromLocal8Bit(chunk);
    kx::GetDurationAndTime(kx::normaliseLineEnds(text), progress);
    const double before = speed;
    speed = kx::GetSpeed(text, speed);
    KXF_CHECK(speed == before || (std::isfinite(speed) && speed > 0), QStringLiteral("a speed"),
              QString::number(speed));
    console += text;
  }

  for (const QString& line : console.split(QLatin1Char('\n'))) {
    kx::causeOfLine(line);
    kx::readsAsError(line);
  }

  // A failed conversion always has a reason, on one line.
  const kx::Failure failure = kx::ffmpegFailure(console, echoed);
  KXF_CHECK(!hasLineEnd(failure.line), QStringLiteral("one line"), failure.line);
  bool plain = !hasMarkerChars(console);
  for (const QString& t : echoed) plain = plain && !hasMarkerChars(t);
  if (plain) KXF_CHECK(!hasMarkerChars(failure.line), QStringLiteral("no marker"), failure.line);
  const kx::ConversionOutput unknown;
  const kx::ConversionVerdict failed = kx::judgeConversion(unknown, 1, console, echoed, QString(), {});
  KXF_CHECK(!failed.ok && !failed.failure.line.isEmpty(), QStringLiteral("a reason"), failed.failure.line);
  KXF_CHECK(!kx::failureText(failed.failure, kx::CauseTexts{}).isEmpty(), QStringLiteral("a reason"), QString());

  // Exit code 0 with a write error on the console fails too, with that line as the reason.
  const QString writeError = kx::consoleWriteErrorLine(console, echoed);
  KXF_CHECK(!hasLineEnd(writeError), QStringLiteral("one line"), writeError);
  const kx::ConversionVerdict finished = kx::judgeConversion(unknown, 0, console, echoed, QString(), {});
  KXF_CHECK(finished.ok == writeError.isEmpty(), writeError, QString::number(finished.ok));
  if (!finished.ok) KXF_CHECK(finished.failure.line == writeError, writeError, finished.failure.line);

  // The echoed texts are never read as FFmpeg's words: with each in the console replaced by a
  // neutral character the console reports a write error just the same. (Texts with digits or
  // the markers' characters could run into the markers and are left out.)
  bool neutralFits = plain;
  for (const QString& t : echoed)
    for (const QChar c : t) neutralFits = neutralFits && !c.isDigit();
  if (neutralFits) {
    QString neutral = console;
    for (const QString& t : echoed)
      if (!t.isEmpty()) neutral.replace(t, QString(QChar(0xFDD2)));
    const bool reported = !kx::consoleWriteErrorLine(neutral, {}).isEmpty();
    KXF_CHECK(reported == !writeError.isEmpty(), QString::number(reported), writeError);
  }

  const QString early = kx::sourceEndedEarlyLine(console, echoed, arguments, progress.iDuration);
  KXF_CHECK(!hasLineEnd(early), QStringLiteral("one line"), early);
  return 0;
}
