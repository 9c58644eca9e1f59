#include "media/ConversionCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

#include "run/FailureReason.h"
#include "util/CommandLine.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx {

QString bareName(const QString& fileName) {
  const QString ext = extractFileExt(fileName);
  QString bare = fileName;
  if (!ext.isEmpty()) bare.remove(ext, Qt::CaseSensitive);
  return bare;
}

QString outputFolder(const QString& sourcePath, bool sameAsSource, const QString& userPath, const QString& driveRoot) {
  if (sameAsSource) return extractFilePath(sourcePath);
  if (trimText(userPath).isEmpty()) return driveRoot + QStringLiteral("MyContent");
  return userPath;
}

QString outputBase(const QString& folder, const QString& bare) {
  QString base = folder + QLatin1Char('/') + bare;
  static const QRegularExpression doubled(QStringLiteral("/{2,}"));
  base.replace(doubled, QStringLiteral("/"));
  return base;
}

QString commandLineText(const QString& exePath, const QString& parameterTemplate, const QString& source,
                        const QString& base) {
  QString params = parameterTemplate;
  params.replace(QStringLiteral("%1"), source);
  params.replace(QStringLiteral("%2"), base);
  return QLatin1Char('"') + exePath + QStringLiteral("\" ") + params;
}

QStringList conversionArguments(const QString& parameterTemplate, const QString& source, const QString& base) {
  QStringList args;
  for (const QString& a : splitCommandLine(parameterTemplate, false)) args << substitutePercentArgs(a, source, base);
  return args;
}

double pictureLoad(const QString& parameterTemplate, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  static const QStringList soundOnly{QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("aac"),
                                     QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("ogg"),
                                     QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("wma"),
                                     QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("ac3")};
  const QStringList args = splitCommandLine(parameterTemplate, false);
  if (args.contains(QLatin1String("-vn"))) return 0;
  for (const QString& a : args)
    if (a.contains(QLatin1String("%2")) && soundOnly.contains(QFileInfo(a).suffix().toLower())) return 0;
  return double(width) * height / 1e6;
}

QString findConversionTool(const QString& ffmpegDir, const QString& appExe) {
  QString name = trimText(appExe);
  if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
  const QStringList names{name, name + QStringLiteral("-linux.exe")};
  const QFileInfoList files = QDir(ffmpegDir).entryInfoList(QDir::Files | QDir::Hidden);
  for (const QString& wanted : names)
    for (const QFileInfo& f : files)
      if (f.fileName().compare(wanted, Qt::CaseInsensitive) == 0 && f.isExecutable()) return f.absoluteFilePath();
  return QStandardPaths::findExecutable(name.toLower());
}

QString partialOutputPath(const QString& target) {
  const QString name = QFileInfo(target).fileName();
  const QString folder = target.left(target.size() - name.size());
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString mark = QStringLiteral(".korvex-part");
  if (dot <= 0) return folder + name + mark;
  return folder + name.left(dot) + mark + name.mid(dot);
}

namespace {

// The console cut into lines with the echoed texts kept whole: each text stands as a
// marker while the lines are cut and read, so a file name that holds a line break or an
// error's words neither splits a line nor passes for FFmpeg's own words.
struct MarkedConsole {
  QStringList lines;
  QStringList texts;  // marker i stands for texts[i]
};

QString marker(qsizetype i) { return QChar(0xFDD0) + QString::number(i) + QChar(0xFDD1); }

MarkedConsole markConsole(QString console, const QStringList& texts) {
  MarkedConsole m;
  for (const QString& t : texts) {
    if (!t.isEmpty()) console.replace(t, marker(m.texts.size()));
    m.texts << t;
  }
  console.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  console.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  m.lines = console.split(QLatin1Char('\n'));
  return m;
}

// A marked line as the user reads it: the texts back in place, one line, no outer blanks.
QString shownLine(QString line, const QStringList& texts) {
  for (qsizetype i = 0; i < texts.size(); ++i) line.replace(marker(i), visibleName(texts.at(i)));
  return trimText(line);
}

bool reportsWriteError(const QString& line) {
  static const char* const kWriteErrors[] = {
      "No space left on device", "Disk quota exceeded",   "File too large",
      "Error writing trailer",   "Input/output error",    "Read-only file system",
      "Error closing file",      "Error muxing a packet", "av_interleaved_write_frame()",
  };
  for (const char* e : kWriteErrors)
    if (line.contains(QLatin1String(e), Qt::CaseInsensitive)) return true;
  return false;
}

// Lines that tell nothing about a failure: FFmpeg's banner, the details of its inputs and
// outputs (indented, or a heading ending in ":"), its progress and summary, and the
// closing line that only repeats that the conversion failed.
bool saysNothingOfTheFailure(const QString& line) {
  const QString t = trimText(line);
  if (t.isEmpty() || line.at(0).isSpace() || t.endsWith(QLatin1Char(':'))) return true;
  static const char* const kPrefixes[] = {
      "ffmpeg version", "frame=", "size=", "video:", "Press [q]", "Conversion failed!"};
  for (const char* p : kPrefixes)
    if (t.startsWith(QLatin1String(p))) return true;
  return false;
}

}  // namespace

// FFmpeg blames codec parameters for any header it could not write, a full disk included.
static QString withoutCodecGuess(QString line) {
  line.replace(QLatin1String(" (incorrect codec parameters ?)"), QString());
  return line;
}

bool consoleReportsWriteError(const QString& console, const QStringList& ignoredTexts) {
  return !consoleWriteErrorLine(console, ignoredTexts).isEmpty();
}

QString consoleWriteErrorLine(const QString& console, const QStringList& ignoredTexts) {
  const MarkedConsole m = markConsole(console, ignoredTexts);
  for (const QString& line : m.lines)
    if (reportsWriteError(line)) return withoutCodecGuess(shownLine(line, m.texts));
  return {};
}

namespace {

// What FFmpeg's own words in one marked line say of the failure. Marker 0 stands for the
// source: a missing file or permission there means the source cannot be read.
FailureCause causeOfFFmpegLine(const QString& line, bool inputHasVideo, bool inputHasAudio) {
  static const QRegularExpression streamMap(QStringLiteral("^Stream map '[^']*:([av])[^']*' matches no streams"));
  const QRegularExpressionMatch map = streamMap.match(line.trimmed());
  if (map.hasMatch()) return map.captured(1) == QLatin1String("a") ? FailureCause::NoSound : FailureCause::NoPicture;
  if (line.contains(QLatin1String("does not contain any stream"))) {
    if (inputHasVideo && !inputHasAudio) return FailureCause::NoSound;
    if (inputHasAudio && !inputHasVideo) return FailureCause::NoPicture;
    return FailureCause::Unknown;
  }
  const FailureCause cause = causeOfLine(line);
  if (line.contains(marker(0)) && (cause == FailureCause::NoPermission || cause == FailureCause::NoFolder))
    return FailureCause::DamagedInput;
  return cause;
}

}  // namespace

Failure ffmpegFailure(const QString& console, const QStringList& echoedTexts) {
  const MarkedConsole m = markConsole(console, echoedTexts);
  // The streams FFmpeg found in its inputs, listed under "Input #…" before the outputs.
  bool inInput = false;
  bool hasVideo = false;
  bool hasAudio = false;
  for (const QString& line : m.lines) {
    if (line.startsWith(QLatin1String("Input #"))) inInput = true;
    if (line.startsWith(QLatin1String("Output #")) || line.startsWith(QLatin1String("Stream mapping"))) inInput = false;
    if (!inInput || !line.trimmed().startsWith(QLatin1String("Stream #"))) continue;
    hasVideo =
        hasVideo || (line.contains(QLatin1String(": Video:")) && !line.contains(QLatin1String("(attached pic)")));
    hasAudio = hasAudio || line.contains(QLatin1String(": Audio:"));
  }
  // On the input's side the first report says what kind of trouble it is, and FFmpeg's last
  // word on the source, which names it, is the line shown.
  FailureCause inputCause = FailureCause::Unknown;
  QString inputLine;
  bool namesSource = false;
  DecisiveLine decisive;
  for (const QString& line : m.lines) {
    if (saysNothingOfTheFailure(line)) continue;
    const FailureCause cause = causeOfFFmpegLine(line, hasVideo, hasAudio);
    if (cause == FailureCause::Unknown || onOutputSide(cause)) {
      decisive.add(shownLine(line, m.texts), cause);
      continue;
    }
    if (inputCause == FailureCause::Unknown) inputCause = cause;
    if (!namesSource) {
      inputLine = shownLine(line, m.texts);
      namesSource = line.contains(marker(0));
    }
  }
  // A write that failed for a cause Korvex can name says why the output is missing, whatever
  // else FFmpeg printed first.
  for (const QString& line : m.lines) {
    if (!reportsWriteError(line)) continue;
    const QString shown = withoutCodecGuess(shownLine(line, m.texts));
    const FailureCause cause = causeOfLine(line);
    if (cause != FailureCause::Unknown && onOutputSide(cause)) return {cause, shown, {}};
  }
  const Failure failure = decisive.failure();
  if (inputCause != FailureCause::Unknown && !onOutputSide(failure.cause)) return {inputCause, inputLine, {}};
  return decisive.failure();
}

QString sourceEndedEarlyLine(const QString& console, const QStringList& echoedTexts, const QStringList& arguments,
                             int declaredLength) {
  const MarkedConsole m = markConsole(console, echoedTexts);
  for (const QString& line : m.lines) {
    // The warning may follow a progress line that had no line end of its own.
    const qsizetype at = line.indexOf(QLatin1String("partial file"));
    if (at < 0) continue;
    const qsizetype start = line.lastIndexOf(QLatin1Char('['), at);
    return shownLine(start >= 0 ? line.mid(start) : line, m.texts);
  }
  // A template that ends the output early on purpose says nothing of the source.
  static const char* const kLimits[] = {"-t",       "-to",      "-ss", "-sseof",   "-frames",
                                        "-vframes", "-aframes", "-fs", "-shortest"};
  for (const QString& a : arguments)
    for (const char* limit : kLimits)
      if (a == QLatin1String(limit) || a.startsWith(QLatin1String(limit) + QLatin1Char(':'))) return {};
  // The furthest position FFmpeg reported: chunks may hold several progress lines, and the
  // last value read from one need not be the last one written.
  static const QRegularExpression time(QStringLiteral("time=(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d)"));
  int lastPosition = -1;
  for (const QString& line : m.lines)
    for (auto it = time.globalMatch(line); it.hasNext();) {
      const QRegularExpressionMatch t = it.next();
      const qint64 hundredths =
          ((t.captured(1).toLongLong() * 60 + t.captured(2).toInt()) * 60 + t.captured(3).toInt()) * 100 +
          t.captured(4).toInt();
      lastPosition = int(qMin<qint64>(qMax<qint64>(lastPosition, hundredths), INT32_MAX));
    }
  // Well short: under nine tenths of the length and more than a second before its end.
  if (declaredLength <= 0 || lastPosition < 0) return {};
  if (qint64(lastPosition) * 10 >= qint64(declaredLength) * 9 || declaredLength - lastPosition <= 100) return {};
  return QStringLiteral("Converted %1 s of %2 s")
      .arg(lastPosition / 100.0, 0, 'f', 2)
      .arg(declaredLength / 100.0, 0, 'f', 2);
}

bool outputIsComplete(const QString& path) {
  const QFileInfo f(path);
  return f.isFile() && f.size() > 0;
}

bool promotePartialOutput(const QString& partial, const QString& target, QString* error) {
  // rename(2) replaces an existing target atomically; QFile::rename would refuse it.
  if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0) return true;
  if (error) *error = qt_error_string(errno);
  return false;
}

QString sizeLabel(qint64 bytes, const QString& words) {
  const QString mb = QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 0);
  if (!trimText(words).isEmpty()) return QString(words).replace(QStringLiteral("%1"), mb);
  return QStringLiteral("Size : ") + mb + QStringLiteral(" MB");
}

}  // namespace kx
