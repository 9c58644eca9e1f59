#include "media/ConversionCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

#include "util/CommandLine.h"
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

QString targetFile(const QString& commandLine, const QString& base) {
  const qsizetype at = base.isEmpty() ? -1 : commandLine.lastIndexOf(base);
  QString target = at < 0 ? commandLine : commandLine.mid(at);
  target.remove(QLatin1Char('"'));
  return target;
}

QStringList conversionArguments(const QString& parameterTemplate, const QString& source, const QString& base) {
  QStringList args;
  for (const QString& a : splitCommandLine(parameterTemplate, false)) args << substitutePercentArgs(a, source, base);
  return args;
}

QString findConversionTool(const QString& ffmpegDir, const QString& appExe) {
  QString name = trimText(appExe);
  if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
  const QDir dir(ffmpegDir);
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
    if (f.fileName().compare(name, Qt::CaseInsensitive) == 0 && f.isExecutable()) return f.absoluteFilePath();
  }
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

bool redirectOutput(QStringList& arguments, const QString& target, const QString& partial) {
  const qsizetype at = target.isEmpty() ? -1 : arguments.lastIndexOf(target);
  if (at < 0) return false;
  arguments[at] = partial;
  return true;
}

bool consoleReportsWriteError(QString console, const QStringList& ignoredTexts) {
  for (const QString& t : ignoredTexts)
    if (!t.isEmpty()) console.remove(t);
  static const char* const kWriteErrors[] = {
      "No space left on device", "Disk quota exceeded",   "File too large",
      "Error writing trailer",   "Input/output error",    "Read-only file system",
      "Error closing file",      "Error muxing a packet", "av_interleaved_write_frame()",
  };
  for (const char* e : kWriteErrors)
    if (console.contains(QLatin1String(e), Qt::CaseInsensitive)) return true;
  return false;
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

QString sizeLabel(qint64 bytes) {
  return QStringLiteral("Size : ") + QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 0) + QStringLiteral(" MB");
}

}  // namespace kx
