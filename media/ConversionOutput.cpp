#include "media/ConversionOutput.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include "media/ConversionCommand.h"
#include "util/CommandLine.h"

namespace kx {

namespace {

// True when the template argument takes the output base: it holds a "%2" that the
// substitution replaces (read as substitutePercentArgs reads it).
bool takesOutputBase(const QString& arg) {
  for (qsizetype i = 0; i + 1 < arg.size(); ++i) {
    if (arg.at(i) != QLatin1Char('%')) continue;
    const QChar d = arg.at(i + 1);
    if (d == QLatin1Char('2')) return true;
    if (d == QLatin1Char('1')) ++i;
  }
  return false;
}

// True when the template argument itself numbers files: FFmpeg finds a "%d" or "%0Nd" in
// it. Only the template's own text counts, so a file name that holds "%d" never makes a
// single output a sequence.
bool numbersFiles(const QString& arg) {
  const QString own = substitutePercentArgs(arg, QStringLiteral("x"), QStringLiteral("x"));
  for (qsizetype i = 0; i < own.size(); ++i) {
    if (own.at(i) != QLatin1Char('%')) continue;
    qsizetype j = i + 1;
    while (j < own.size() && own.at(j).isDigit()) ++j;
    if (j < own.size() && own.at(j) == QLatin1Char('d')) return true;
    i = j;
  }
  return false;
}

}  // namespace

ConversionCall conversionCall(const QString& parameterTemplate, const QString& source, const QString& base) {
  ConversionCall call;
  const QStringList own = splitCommandLine(parameterTemplate, false);
  for (const QString& a : own) call.arguments << substitutePercentArgs(a, source, base);
  // FFmpeg takes the last argument as its output; only one made from "%2" names a file
  // Korvex knows.
  if (own.isEmpty() || !takesOutputBase(own.last())) return call;
  call.output.argument = call.arguments.size() - 1;
  call.output.path = call.arguments.last();
  call.output.kind = numbersFiles(own.last()) ? OutputKind::Sequence : OutputKind::File;
  return call;
}

bool parseFramePattern(const QString& name, FramePattern* pattern) {
  FramePattern p;
  QString text;
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = name.at(i);
    if (c != QLatin1Char('%')) {
      text += c;
      continue;
    }
    int width = 0;
    qsizetype j = i + 1;
    for (; j < n && name.at(j).isDigit(); ++j) {
      width = width * 10 + name.at(j).digitValue();
      if (width > 1000) return false;
    }
    if (j >= n) return false;
    if (name.at(j) == QLatin1Char('%')) {
      text += QLatin1Char('%');
    } else if (name.at(j) == QLatin1Char('d')) {
      p.texts << text;
      p.widths << width;
      text.clear();
    } else {
      return false;
    }
    i = j;
  }
  p.texts << text;
  if (p.widths.isEmpty()) return false;
  if (pattern) *pattern = p;
  return true;
}

QStringList sequenceStamps(const QString& numberedName) {
  FramePattern p;
  if (!parseFramePattern(numberedName, &p)) return {};
  // The numbers stand in the file's name; a name that numbers folders finds nothing.
  for (qsizetype i = 1; i < p.texts.size(); ++i)
    if (p.texts.at(i).contains(QLatin1Char('/'))) return {};
  const QString& first = p.texts.first();
  const qsizetype slash = first.lastIndexOf(QLatin1Char('/'));
  const QString folder = first.left(slash + 1);
  QString expression = QStringLiteral("\\A") + QRegularExpression::escape(first.mid(slash + 1));
  for (qsizetype i = 0; i < p.widths.size(); ++i)
    expression +=
        QStringLiteral("[0-9]{%1,}").arg(qMax(1, p.widths.at(i))) + QRegularExpression::escape(p.texts.at(i + 1));
  const QRegularExpression numbered(expression + QStringLiteral("\\z"));
  QStringList stamps;
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    if (!numbered.match(entry).hasMatch()) continue;
    const QFileInfo f(folder + entry);
    stamps << f.filePath() + QLatin1Char('|') + QString::number(f.size()) + QLatin1Char('|') +
                  QString::number(f.lastModified().toMSecsSinceEpoch());
  }
  return stamps;
}

QString fileFailure(const QString& path, const QString& reason) { return path + QLatin1Char('\n') + reason; }

ConversionVerdict judgeConversion(const ConversionOutput& output, int exitCode, const QString& console,
                                  const QStringList& echoedTexts, const QString& written,
                                  const QStringList& stampsBefore) {
  if (exitCode != 0) {
    Failure failure = ffmpegFailure(console, echoedTexts);
    if (failure.line.isEmpty()) failure.line = QStringLiteral("exit code ") + QString::number(exitCode);
    return {false, failure};
  }
  // FFmpeg may exit with 0 after a write error and leave a short file.
  const QString writeError = consoleWriteErrorLine(console, echoedTexts);
  if (!writeError.isEmpty()) return {false, {causeOfLine(writeError), writeError, {}}};
  switch (output.kind) {
    case OutputKind::File: {
      const QFileInfo info(written);
      if (!info.exists()) return {false, plainFailure(fileFailure(written, qt_error_string(ENOENT)))};
      if (!info.isFile()) return {false, plainFailure(fileFailure(written, QStringLiteral("Not a file")))};
      if (info.size() == 0) return {false, plainFailure(fileFailure(written, QStringLiteral("The file is empty")))};
      return {true, {}};
    }
    case OutputKind::Sequence:
      for (const QString& stamp : sequenceStamps(output.path))
        if (!stampsBefore.contains(stamp)) return {true, {}};
      return {false, plainFailure(fileFailure(output.path, QStringLiteral("No file of this sequence was written")))};
    case OutputKind::Unknown:
      break;
  }
  return {true, {}};
}

}  // namespace kx
