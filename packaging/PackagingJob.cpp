#include "packaging/PackagingJob.h"

#include <QFileInfo>

#include "packaging/OutputName.h"
#include "packaging/ScrambleCommand.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx {

PackagingJob::PackagingJob(const QString& path, int position, int count, const PackagingRunSettings& settings,
                           PackagingChoice choice, QObject* parent)
    : RunJob(parent), path_(path), position_(position), count_(count), settings_(settings), choice_(std::move(choice)) {
  connect(&tool_, &ToolProcess::finished, this, &PackagingJob::onToolFinished);
}

void PackagingJob::start() {
  // Every line that names something is accounted for in the log, also when it is not packaged.
  if (!namesExistingFile(path_)) {
    const QString line = errorLogLine(settings_.missingText, visibleName(path_));
    finishSoon({false, line, line, false});
    return;
  }
  const QString f = QFileInfo(path_).fileName();
  // The log and the label show the name on one line; the tool gets the real path.
  shownName_ = visibleName(f);
  if (getSaveFileNameLength(f, settings_.predictionFolder, settings_.key) >= kOutputPathLimit) {
    const QString line = errorLogLine(settings_.tooLongText, shownName_);
    finishSoon({false, line, line, false});
    return;
  }
  const ScrambleSwitches sw = decideSwitches(f, choice_.autoDetection(), choice_.tvStream(), settings_.nameExtensions,
                                             settings_.bodyExtensions, settings_.streamExtensions);
  Q_EMIT message(QStringLiteral("(%1 / %2) ").arg(position_ + 1).arg(count_) + shownName_);
  if (!settings_.tool.startable) {
    const QString line = errorLogLine(settings_.failedText, shownName_);
    finishSoon({false, line, line, false});
    return;
  }
  // The error output goes to a file: the tool may outlive Korvex and must not lose its writer.
  const bool errorsKept = errors_.open();
  if (errorsKept) tool_.setErrorFile(errors_.fileName());
  tool_.start(settings_.tool.program,
              settings_.tool.arguments + scrambleArguments(settings_.withFolder, settings_.folder, sw, path_),
              errorsKept ? ToolProcess::Capture::ErrorToFile : ToolProcess::Capture::None, ToolLife::FinishesOnItsOwn);
}

void PackagingJob::onToolFinished(int exitCode) {
  const bool packaged = toolPackaged(exitCode);
  const QString line =
      packaged ? packagedLogLine(choice_.autoDetection(), shownName_) : errorLogLine(settings_.failedText, shownName_);
  Q_EMIT finished({packaged, packaged ? QString() : toolReason(line), line, false});
}

QString packagingToolReason(const QByteArray& errorOutput, const QString& logLine, const QString& folder,
                            const CauseTexts& why) {
  DecisiveLine decisive;
  for (const QByteArray& bytes : errorOutput.split('\n')) {
    const QString line = trimText(QString::fromLocal8Bit(bytes));
    decisive.add(line, causeOfLine(line));
  }
  if (decisive.isEmpty()) return logLine;
  Failure failure = decisive.failure();
  failure.folder = folder;
  return failureText(failure, why);
}

QString PackagingJob::toolReason(const QString& logLine) {
  if (!errors_.isOpen()) return logLine;
  // The end of what the tool printed is enough to say why.
  constexpr qint64 kTail = 64 * 1024;
  errors_.seek(qMax<qint64>(0, errors_.size() - kTail));
  return packagingToolReason(errors_.readAll(), logLine, settings_.folder, settings_.why);
}

// A packaging tool writing a file on the stick finishes it on its own; the log has no line for
// it yet.
JobEnd PackagingJob::abort() { return {false, closedReason(), {}, false}; }

std::unique_ptr<RunJob> PackagingRun::jobFor(const RunItem&, int position, int count) {
  const QString path = line_(position);
  if (trimText(path).isEmpty()) return nullptr;
  auto job = std::make_unique<PackagingJob>(path, position, count, settings_, choice_);
  Q_EMIT jobMade(job.get());
  return job;
}

}  // namespace kx
