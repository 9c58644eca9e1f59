// ffprobe's answers to details. Input: its JSON, a NUL, its error output, a NUL, its exit code,
// a NUL, the path it was given.
#include <cmath>

#include "FuzzSupport.h"
#include "media/MediaDetails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> in = kxf::parts(data, size, 4);
  bool numeric = false;
  const int exitCode = in.at(2).trimmed().toInt(&numeric);
  const QString path = QString::fromUtf8(in.at(3));
  const kx::MediaDetails d = kx::parseProbeOutput(in.at(0), in.at(1), numeric ? exitCode : 0, path);

  // ffprobe answered, so the file is either read or unreadable, and an unreadable one is
  // always damaged or no media: never a cause on the output's side.
  KXF_CHECK(d.result != kx::ProbeResult::NotRead, QStringLiteral("read or unreadable"), QStringLiteral("not read"));
  if (!d.ok()) {
    KXF_CHECK(d.failure.cause == kx::FailureCause::DamagedInput || d.failure.cause == kx::FailureCause::NotMedia,
              QStringLiteral("damaged or not media"), QString::number(int(d.failure.cause)));
    KXF_CHECK(!d.failure.line.contains(QLatin1Char('\n')), QStringLiteral("one line"), d.failure.line);
  }
  KXF_CHECK(d.duration == -1 || (std::isfinite(d.duration) && d.duration >= 0), QStringLiteral("-1 or a length"),
            QString::number(d.duration));
  KXF_CHECK(d.fileSize >= -1, QStringLiteral(">= -1"), QString::number(d.fileSize));
  if (!d.ok()) {
    KXF_CHECK(d.videoCodec.isEmpty() && d.audioCodec.isEmpty() && d.duration == -1, QStringLiteral("nothing"),
              d.videoCodec + QLatin1Char('/') + d.audioCodec);
  }

  // The list's columns take whatever was read.
  const QString length = kx::durationText(d.duration);
  KXF_CHECK(length.isEmpty() == (d.duration < 0), QString::number(d.duration), length);
  kx::pictureSizeText(d.width, d.height);
  kx::codecsText(d.videoCodec, d.audioCodec);
  kx::fileSizeText(d.fileSize);
  return 0;
}
