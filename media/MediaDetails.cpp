/*
 * Turns ffprobe's JSON and error output for one file into a MediaDetails record, and formats its
 * fields as short texts. parseProbeOutput takes the size from disk first. A non-zero exit code or
 * a missing "format" object makes the file Unreadable, with its cause found by probeFailure.
 * Otherwise it reads the size, the length and the first picture and sound codecs from the JSON.
 * The text helpers return an empty string for an unknown value (negative, zero or missing), so
 * such a value shows as nothing.
 */
#include "media/MediaDetails.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

#include "util/FileNames.h"

namespace kx {

namespace {

// ffprobe gives lengths as strings. A missing, non-numeric, infinite, NaN or negative value
// becomes -1, the "unknown" mark that parseProbeOutput compares against and that durationText
// turns into an empty text.
double secondsOf(const QJsonValue& value) {
  bool ok = false;
  const double seconds = value.toString().toDouble(&ok);
  return ok && std::isfinite(seconds) && seconds >= 0 ? seconds : -1;
}

// Why ffprobe could not read the file: damage inside a file it recognised wins over a file that
// is no media at all; otherwise its last line that reads as an error, with no cause named.
Failure probeFailure(const QByteArray& errorOutput, const QString& path) {
  const QString shown = visibleName(QFileInfo(path).fileName());
  Failure damaged{FailureCause::DamagedInput, {}, {}};
  Failure notMedia{FailureCause::NotMedia, {}, {}};
  QString other;
  const QStringList lines = QString::fromLocal8Bit(errorOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    // The path is taken out before the line is classified, so words in a file name cannot set the
    // cause. The shown line puts the visible name in the path's place.
    const FailureCause cause = causeOfLine(QString(line).remove(path));
    const QString readable = QString(line).replace(path, shown);
    if (cause == FailureCause::DamagedInput && damaged.line.isEmpty()) damaged.line = readable;
    if (cause == FailureCause::NotMedia && notMedia.line.isEmpty()) notMedia.line = readable;
    // Keeps the last non-empty line of any cause. It is used only when no line read as damage or
    // as not media.
    other = readable;
  }
  if (!damaged.line.isEmpty()) return damaged;
  if (!notMedia.line.isEmpty()) return notMedia;
  // Nothing telling (a file gone, a folder, no read permission): it cannot be read.
  return {FailureCause::DamagedInput, other, {}};
}

}  // namespace

MediaDetails parseProbeOutput(const QByteArray& json, const QByteArray& errorOutput, int exitCode,
                              const QString& path) {
  MediaDetails d;
  const QFileInfo info(path);
  // Set from disk before the exit code is checked, so an unreadable file still reports its size.
  // ffprobe's own figure replaces it below when it parses.
  if (info.isFile()) d.fileSize = info.size();
  const QJsonObject root = QJsonDocument::fromJson(json).object();
  const QJsonObject format = root.value(QLatin1String("format")).toObject();
  if (exitCode != 0 || format.isEmpty()) {
    d.result = ProbeResult::Unreadable;
    d.failure = probeFailure(errorOutput, path);
    return d;
  }
  d.result = ProbeResult::Read;
  bool ok = false;
  const qint64 size = format.value(QLatin1String("size")).toString().toLongLong(&ok);
  if (ok && size >= 0) d.fileSize = size;
  d.duration = secondsOf(format.value(QLatin1String("duration")));
  double longestStream = -1;
  for (const QJsonValue& value : root.value(QLatin1String("streams")).toArray()) {
    const QJsonObject stream = value.toObject();
    const QString type = stream.value(QLatin1String("codec_type")).toString();
    const QString codec = stream.value(QLatin1String("codec_name")).toString();
    // A sound file's cover picture is no picture of the file's own.
    const bool cover =
        stream.value(QLatin1String("disposition")).toObject().value(QLatin1String("attached_pic")).toInt() == 1;
    // Only the first video stream that is not a cover sets the codec and the picture size; later
    // ones are passed over.
    if (type == QLatin1String("video") && !cover && d.videoCodec.isEmpty()) {
      d.videoCodec = codec;
      d.width = stream.value(QLatin1String("width")).toInt();
      d.height = stream.value(QLatin1String("height")).toInt();
    } else if (type == QLatin1String("audio") && d.audioCodec.isEmpty()) {
      d.audioCodec = codec;
    }
    // Cover pictures count here too. Streams of 10.0 s and 12.5 s, with no format length, give a
    // duration of 12.5.
    if (type == QLatin1String("video") || type == QLatin1String("audio"))
      longestStream = std::max(longestStream, secondsOf(stream.value(QLatin1String("duration"))));
  }
  // Some containers know their streams' lengths only.
  if (d.duration < 0) d.duration = longestStream;
  return d;
}

QString durationText(double seconds) {
  if (!(seconds >= 0) || !std::isfinite(seconds)) return {};
  qint64 whole = qint64(std::llround(seconds));
  // A length under half a second would round to 0:00 and read as nothing. Any positive length
  // shows at least 0:01.
  if (whole == 0 && seconds > 0) whole = 1;
  const qint64 h = whole / 3600;
  // Minutes get two digits only after an hour figure: 3725 s gives 1:02:05, and 65 s gives 1:05.
  const QString mm = QStringLiteral("%1").arg(whole / 60 % 60, h > 0 ? 2 : 1, 10, QLatin1Char('0'));
  const QString ss = QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
  return (h > 0 ? QString::number(h) + QLatin1Char(':') : QString()) + mm + QLatin1Char(':') + ss;
}

QString pictureSizeText(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  return QString::number(width) + QChar(0x00D7) + QString::number(height);
}

QString codecsText(const QString& videoCodec, const QString& audioCodec) {
  if (videoCodec.isEmpty()) return audioCodec;
  if (audioCodec.isEmpty()) return videoCodec;
  return videoCodec + QStringLiteral(" / ") + audioCodec;
}

QString fileSizeText(qint64 bytes) {
  if (bytes < 0) return {};
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = double(bytes) / 1024;
  int unit = 0;
  // 1023.96 KiB would read 1024.0 KiB: it moves up while its rounded figure does.
  while (unit < 3 && std::round(value * 10) / 10 >= 1024) {
    value /= 1024;
    ++unit;
  }
  // The unit stops at TiB. For example, 1048575 bytes is 1023.999 KiB, which rounds to 1024.0, so
  // it moves up and shows as 1.0 MiB.
  return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

}  // namespace kx
