#pragma once

#include <QByteArray>
#include <QString>

#include "run/FailureReason.h"

namespace kx {

// What reading a media file with ffprobe found out.
enum class ProbeResult {
  NotRead,     // no ffprobe, or it could not be started: nothing is known of the file
  Read,        // ffprobe read the file
  Unreadable,  // ffprobe could not read it: `failure` says why
};

// A media file as ffprobe sees it before it is converted.
struct MediaDetails {
  ProbeResult result = ProbeResult::NotRead;
  double duration = -1;  // seconds; -1 unknown (a still picture, a stream without an end)
  int width = 0;         // of the first picture stream that is no cover picture; 0 none
  int height = 0;
  QString videoCodec;    // empty without a picture stream
  QString audioCodec;    // empty without a sound stream
  qint64 fileSize = -1;  // bytes; -1 unknown
  Failure failure;       // why it is unreadable

  bool ok() const { return result == ProbeResult::Read; }
};

// The details in ffprobe's JSON (-show_format -show_streams) and its error output for `path`;
// `exitCode` is ffprobe's. A file ffprobe did not read is unreadable, damaged or no media at all
// as its error lines tell; `path` is taken out of them before they are judged, so no file name
// can pass for a cause.
MediaDetails parseProbeOutput(const QByteArray& json, const QByteArray& errorOutput, int exitCode, const QString& path);

// The texts of the waiting list's columns; empty when the value is unknown.
// Duration: m:ss, h:mm:ss from an hour, to the nearest second (at least 0:01 for a file that
// has any length).
QString durationText(double seconds);
// Picture size: 1920×1080.
QString pictureSizeText(int width, int height);
// Codecs: "h264 / aac"; only the one there is when the file has no picture or no sound.
QString codecsText(const QString& videoCodec, const QString& audioCodec);
// File size in bytes, KiB, MiB or GiB (1024 based), one decimal from KiB on: 37.6 KiB.
QString fileSizeText(qint64 bytes);

}  // namespace kx
