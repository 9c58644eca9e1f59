/*
 * Runs pdfinfo once per call in a child process of its own and turns what it printed into a page
 * count or a reason. findPdfInfoTool picks the tool, count runs it and waits in place, and
 * pdfInfoCount reads the output, the error text and the exit code. Each call of count is
 * independent, so worker threads may call it at once.
 */
#include "pdf/PdfInfoPageReader.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/ChildProcess.h"
#include "platform/ToolEnvironment.h"

namespace kx {

QString findPdfInfoTool(const QString& configDir) {
  // configDir is joined without a separator, so it must end with one; the first shipped name that
  // is an executable file wins over the PATH.
  for (const QString& name : {QStringLiteral("pdfinfo"), QStringLiteral("pdfinfo-linux.exe")}) {
    const QFileInfo shipped(configDir + QStringLiteral("pdftocairo/") + name);
    if (shipped.isFile() && shipped.isExecutable()) return shipped.absoluteFilePath();
  }
  return QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
}

PdfInfoPageReader::PdfInfoPageReader(QString tool)
    : tool_(tool.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("pdfinfo")) : std::move(tool)) {}

PageReader::Count PdfInfoPageReader::count(const QString& pdfPath) {
  if (tool_.isEmpty()) return {0, QStringLiteral("The page count cannot be read: pdfinfo is not found")};
  // Called from worker threads: a process of its own, waited for in place.
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessEnvironment(toolProcessEnvironment());
  prepareToolProcess(p);
  p.start(tool_, {pdfPath});
  // A run that has not ended after sixty seconds is killed and given a second to go.
  const bool ended = p.waitForFinished(60000);
  if (!ended) {
    p.kill();
    p.waitForFinished(1000);
  }
  // A timed-out or crashed run gets -1 in place of an exit code, which pdfInfoCount reports as
  // unreadable.
  const int code = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return pdfInfoCount(p.readAllStandardOutput(), p.readAllStandardError(), code, pdfPath);
}

PageReader::Count pdfInfoCount(const QByteArray& output, const QByteArray& errors, int exitCode,
                               const QString& pdfPath) {
  // Multiline, so the line "Pages:          12" matches wherever it stands in the output and
  // captures 12.
  static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = pages.match(QString::fromLocal8Bit(output));
  if (exitCode == 0 && m.hasMatch()) return {m.captured(1).toInt(), {}};
  // Checked before the exit code, so a PDF removed meanwhile is reported as missing even after a
  // timeout.
  if (!QFileInfo::exists(pdfPath)) return {0, QString::fromLocal8Bit(std::strerror(ENOENT))};
  if (exitCode == -1) return {0, QStringLiteral("The page count cannot be read")};
  if (errors.contains("Incorrect password"))
    return {0, QStringLiteral("Protected by a password"), FailureCause::ProtectedPdf};
  // A file it could open but not read as a PDF; one it could not open at all says why.
  const QString said = QString::fromLocal8Bit(errors).trimmed();
  // Only the first line of the I/O error is kept as the reason.
  if (said.startsWith(QLatin1String("I/O Error"))) return {0, said.section(QLatin1Char('\n'), 0, 0)};
  return {0, QStringLiteral("Not a PDF file, or damaged"), FailureCause::DamagedPdf};
}

}  // namespace kx
