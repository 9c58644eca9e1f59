#include "media/ConversionCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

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

QString sizeLabel(qint64 bytes) {
  return QStringLiteral("Size : ") + QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 0) + QStringLiteral(" MB");
}

}  // namespace kx
