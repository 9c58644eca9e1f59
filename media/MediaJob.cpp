#include "media/MediaJob.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "media/ConversionCommand.h"
#include "platform/ProcessTable.h"
#include "util/FileNames.h"
#include "util/FileUtils.h"
#include "util/TextRules.h"

namespace kx {

namespace {

// Whether FFmpeg's output says the disk is full, in the system's words or the English ones.
bool namesFullDisk(const QString& chunk) {
  static const QStringList words = {QString::fromLocal8Bit(std::strerror(ENOSPC)),
                                    QString::fromLocal8Bit(std::strerror(EDQUOT)),
                                    QStringLiteral("No space left on device"), QStringLiteral("Disk quota exceeded")};
  return std::any_of(words.begin(), words.end(), [&](const QString& w) { return chunk.contains(w); });
}

// The smaller of two readings of the room left; -1 is none.
qint64 lesserRoom(qint64 a, qint64 b) { return a < 0 ? b : b < 0 ? a : qMin(a, b); }

// Creates the folder with any missing parents; otherwise why not, with the folder's path.
bool makeFolder(const QString& folder, Failure* failure) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
  if (QFileInfo(folder).isDir()) return true;
  const int error = ec ? ec.value() : ENOTDIR;
  *failure = {causeOfError(error), fileFailure(folder, qt_error_string(error)), folder};
  return false;
}

}  // namespace

QString mediaOutputPath(const QString& source, const MediaFileSettings& settings) {
  const QString absolute = QFileInfo(source).absoluteFilePath();
  const QString folder = outputFolder(absolute, settings.sameAsSource, settings.userFolder, settings.driveRoot);
  const ConversionCall call =
      conversionCall(settings.parameterTemplate, absolute, outputBase(folder, bareName(extractFileName(absolute))));
  return call.output.kind == OutputKind::Unknown ? QString() : call.output.path;
}

MediaJob::MediaJob(const QString& source, const MediaFileSettings& settings, int position, int count,
                   std::shared_ptr<RunOutputs> outputs, QObject* parent)
    : RunJob(parent),
      // Paths are made absolute so the output lands beside the source and no name can pass
      // for an option.
      source_(QFileInfo(source).absoluteFilePath()),
      settings_(settings),
      position_(position),
      count_(count),
      // Names are shown with their control characters visible, so a log entry stays one line.
      shownName_(visibleName(extractFileName(source_))),
      outputs_(outputs ? std::move(outputs) : std::make_shared<RunOutputs>()) {
  startLine = QStringLiteral("Changing...    ") + shownName_;
  connect(&tool_, &ToolProcess::output, this, &MediaJob::takeOutput);
  connect(&tool_, &ToolProcess::finished, this, &MediaJob::onToolFinished);
}

MediaJob::~MediaJob() {
  // Let go while its tool still ends (the program closes): what it wrote goes all the same.
  if (leaving()) finishAbort();
  // Never heard of by the files beside it once it is gone.
  outputs_->stopWriting(this);
}

void MediaJob::leaveOutputs(bool failed) {
  // A file another job of the run writes under the same name is never taken from it.
  if (!partial_.isEmpty() && !outputs_->writtenByOther(partial_, this)) {
    if (failed) {
      outputs_->takingBack(this);
      QFile::remove(partial_);
    }
    // Removed, or renamed to the output: nothing is left under the partial name.
    if (std::exchange(partialRecorded_, false)) settings_.leftovers.forgotten(partial_);
  }
  outputs_->stopWriting(this);
  outputs_->leaveFolders(std::exchange(madeFolders_, {}), failed);
}

Failure MediaJob::withRefusingFolder(Failure failure) const {
  if (failure.folder.isEmpty()) failure.folder = folder_;
  if (failure.cause == FailureCause::DiskFull || failure.cause == FailureCause::NoPermission) {
    failure.folder = RunOutputs::folderBefore(failure.folder, madeFolders_);
    // The room left when the write failed, before anything is taken back.
    if (failure.cause == FailureCause::DiskFull && failure.freeBytes < 0)
      failure.freeBytes = lesserRoom(freeAtWriteError_ >= 0 ? freeAtWriteError_ : freeSpaceAt(failure.folder),
                                     roomBeforeOthersTookBack_);
  }
  return failure;
}

void MediaJob::fail(const Failure& failure) {
  const Failure f = failure.folder.isEmpty() ? failure : withRefusingFolder(failure);
  leaveOutputs(true);
  finishSoon({false, failureText(f, settings_.why), QStringLiteral("NG    ") + shownName_, false});
}

void MediaJob::conversionFailed(const Failure& failure) {
  const Failure f = withRefusingFolder(failure);
  leaveOutputs(true);
  Q_EMIT finished({false, failureText(f, settings_.why), QStringLiteral("NG    ") + shownName_, false});
}

void MediaJob::start() {
  folder_ = outputFolder(source_, settings_.sameAsSource, settings_.userFolder, settings_.driveRoot);
  base_ = outputBase(folder_, bareName(extractFileName(source_)));
  // The output is read from the argument list FFmpeg gets, so every name below is the one
  // FFmpeg writes, whatever quotes or blanks the file name holds.
  call_ = conversionCall(settings_.parameterTemplate, source_, base_);
  const ConversionOutput& output = call_.output;
  const bool single = output.kind == OutputKind::File;
  const QString target = single ? output.path : QString();

  Q_EMIT fileLabel(QStringLiteral("[ ") + QString::number(position_ + 1) + QStringLiteral(" / ") +
                   QString::number(count_) + QStringLiteral(" ] : ") + shownName_);
  qint64 size = 0;
  QString error;
  if (!GetFileLength(source_, &size, &error)) return fail(plainFailure(error));
  Q_EMIT sizeLabel(kx::sizeLabel(size, settings_.sizeWords));
  // A folder made for the run goes again when the last file that used it failed and nothing
  // else came into it.
  madeFolders_ = outputs_->useFolder(folder_);
  Failure failure;
  if (!makeFolder(folder_, &failure)) return fail(failure);

  // A single output file is written under a name that shows it is incomplete; only a
  // complete output takes the target's name, so a failure or a kill never leaves a file
  // that passes for a finished one, and an existing target is replaced only by a complete
  // new one. Outputs Korvex cannot name (a sequence, an option after the output, no output
  // file) are left to FFmpeg and judged by its exit code.
  QStringList arguments = call_.arguments;
  partial_ = single ? partialOutputPath(target) : QString();
  if (single) arguments[output.argument] = partial_;
  const QString sourceReal = QFileInfo(source_).canonicalFilePath();
  const QString isSource = QStringLiteral("This is the source file itself");
  if (single && QFileInfo::exists(target)) {
    // Never delete or overwrite the source itself: it may be the user's only copy.
    if (QFileInfo(target).canonicalFilePath() == sourceReal) return fail(plainFailure(fileFailure(target, isSource)));
    const QString busy = fileInUseReason(target);
    if (!busy.isEmpty()) return fail(plainFailure(fileFailure(target, busy)));
  }
  // Another file that takes back its output frees room: the room left is read before that.
  const auto readRoomFirst = [this] {
    if (!folder_.isEmpty()) roomBeforeOthersTookBack_ = lesserRoom(roomBeforeOthersTookBack_, freeSpaceAt(folder_));
  };
  if (single && !outputs_->startWriting(partial_, this, readRoomFirst))
    return fail(plainFailure(fileFailure(target, QStringLiteral("Another file of this run writes this file"))));
  if (single && QFileInfo::exists(partial_)) {
    // What a killed run left behind under our own partial name goes.
    if (QFileInfo(partial_).canonicalFilePath() == sourceReal)
      return fail(plainFailure(fileFailure(partial_, isSource)));
    // Another copy of Korvex (a second korvex-cli) converts the same file there now: its
    // partial output is not ours to take.
    if (fileHeldByOtherProcess(partial_)) {
      const QString theirs = std::exchange(partial_, QString());
      return fail(plainFailure(fileFailure(theirs, QStringLiteral("Another program writes this file now"))));
    }
    QFile leftover(partial_);
    if (!leftover.remove()) return fail(plainFailure(fileFailure(partial_, leftover.errorString())));
  }
  if (output.kind == OutputKind::Sequence) stampsBefore_ = sequenceStamps(output.path);

  if (single) {
    settings_.leftovers.recorded(LeftoverKind::PartialFile, partial_);
    partialRecorded_ = true;
  }
  Q_EMIT conversionStarts();
  converting_.start();
  tool_.start(settings_.exePath, arguments, ToolProcess::Capture::AllOutput);
}

void MediaJob::takeChunk(const QByteArray& bytes) {
  const QString chunk = QString::fromLocal8Bit(bytes);
  const bool sizeKnown = progress_.iDuration > 0;
  GetDurationAndTime(normaliseLineEnds(chunk), progress_);
  speed_ = GetSpeed(chunk, speed_);
  if (!sizeKnown && progress_.iDuration > 0) Q_EMIT sized(progress_.iDuration / 100.0);
  console_ += chunk;
  // The room left as the write fails: files beside this one may take their partial outputs
  // back before this one ends.
  if (freeAtWriteError_ < 0 && !folder_.isEmpty() && namesFullDisk(chunk)) freeAtWriteError_ = freeSpaceAt(folder_);
  if (shown_.take(progress_)) Q_EMIT shownProgress(shown_.position(), shown_.label());
  Q_EMIT progress(shown_.fraction());
  Q_EMIT output(chunk);
}

void MediaJob::takeOutput(const QByteArray& bytes) {
  for (const QByteArray& chunk : chunker_.feed(bytes)) takeChunk(chunk);
}

void MediaJob::onToolFinished(int exitCode) {
  for (const QByteArray& chunk : chunker_.flush()) takeChunk(chunk);
  const ConversionOutput& output = call_.output;
  const bool single = output.kind == OutputKind::File;
  // FFmpeg may exit with 0 after a write error and leave a short file: the console and the
  // files on disk have the last word.
  ConversionVerdict verdict =
      exitCode == -1 ? ConversionVerdict{false, plainFailure(fileFailure(settings_.exePath, tool_.startError()))}
                     : judgeConversion(output, exitCode, console_, {source_, partial_, output.path, base_}, partial_,
                                       stampsBefore_);
  QString error;
  if (verdict.ok && single && !promotePartialOutput(partial_, output.path, &error))
    verdict = {false, {causeOfLine(error), fileFailure(output.path, error), {}}};
  if (!verdict.ok) return conversionFailed(verdict.failure);
  leaveOutputs(false);
  // Only a name FFmpeg was given follows the arrow; without one the log names the source.
  const QString written = output.kind == OutputKind::Unknown
                              ? QString()
                              : QStringLiteral(" → ") + visibleName(extractFileName(output.path));
  // FFmpeg converts a cut-off source to its end and exits with 0: the file is finished, with a
  // note that its source ended early.
  const QString early =
      sourceEndedEarlyLine(console_, {source_, partial_, output.path, base_}, call_.arguments, progress_.iDuration);
  const QString note = early.isEmpty() ? QString() : settings_.why.endedEarly() + QLatin1Char('\n') + early;
  if (output.kind != OutputKind::Unknown) madeOutput = output.path;
  Q_EMIT finished({true, note, QStringLiteral("OK    ") + shownName_ + written, false});
}

RunningWork MediaJob::work() const {
  if (!converting_.isValid()) return {};
  const double seconds = converting_.elapsed() / 1000.0;
  const double done = qMax(0, progress_.iTime) / 100.0;
  // FFmpeg's own speed: the work over the time it spent on it, its start not counted.
  return {progress_.iDuration > 0 ? progress_.iDuration / 100.0 : -1, done, speed_ > 0 ? speed_ : 0, seconds};
}

JobEnd MediaJob::abort() {
  // The output of a conversion that was cut off goes once FFmpeg has let go of it, so nothing
  // incomplete stays; the window does not wait for that.
  if (tool_.running()) {
    setLeaving(true);
    connect(&tool_, &ToolProcess::gone, this, [this] {
      leaveOutputs(true);
      goneNow();
    });
    tool_.terminate();
  } else {
    tool_.end();
    leaveOutputs(true);
  }
  return {false, closedReason(), QStringLiteral("NG    ") + shownName_, false};
}

void MediaJob::finishAbort() { tool_.waitGone(); }

}  // namespace kx
