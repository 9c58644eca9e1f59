#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>

#include "config/LeftoverHooks.h"
#include "media/ConversionOutput.h"
#include "run/RunJob.h"
#include "run/RunOutputs.h"
#include "run/TimeLeft.h"
#include "util/ConsoleChunks.h"
#include "util/ProgressParser.h"
#include "util/ToolProcess.h"

namespace kx {

// What a media file is converted with, read when the run comes to it.
struct MediaFileSettings {
  QString exePath;            // the FFmpeg executable of the run
  QString parameterTemplate;  // the chosen type's template
  bool sameAsSource = true;   // the output beside the source, else in userFolder
  QString userFolder;         // the typed output folder, absolute; blank for driveRoot + "MyContent"
  QString driveRoot;          // strCurrentPath
  CauseTexts why;             // the user's words for the causes of a failure, and for a note
  QString sizeWords;          // the size label's words ("%1" the MB); blank for the built-in ones
  LeftoverHooks leftovers;    // told of the partial output while FFmpeg writes it
};

// The output a media file's conversion writes with these settings: the one file, or the
// numbered name of a sequence; empty when FFmpeg is given no name Korvex can read.
QString mediaOutputPath(const QString& source, const MediaFileSettings& settings);

// One media file: output folder, partial name, FFmpeg, the judgement of its output and the
// partial output's promotion to the target's name.
class MediaJob : public RunJob {
  Q_OBJECT
 public:
  // position and count: the file's place in the waiting list, for its label; outputs: what the
  // other files of the run write (a job alone keeps its own).
  MediaJob(const QString& source, const MediaFileSettings& settings, int position, int count,
           std::shared_ptr<RunOutputs> outputs = nullptr, QObject* parent = nullptr);
  ~MediaJob() override;
  void start() override;
  JobEnd abort() override;
  void finishAbort() override;
  // Where the conversion stands in seconds of media, for the run's time left.
  RunningWork work() const override;
  // The source, absolute, and the output it writes (known once started).
  const QString& source() const { return source_; }
  const QString& outputPath() const { return call_.output.path; }

 Q_SIGNALS:
  void fileLabel(const QString& text);  // "[ 2 / 5 ] : clip.mov"
  void sizeLabel(const QString& text);  // "Size : 3 MB"
  // FFmpeg is about to start: the progress and the console transcript begin anew.
  void conversionStarts();
  // The file's share as the bar (0 to 100) and the label ("48%") show it; it never goes back.
  void shownProgress(int position, const QString& label);

 private:
  // Ends a file that failed before FFmpeg started; the folders made for it, while empty, go.
  void fail(const Failure& failure);
  // Ends a file whose conversion failed: its partial output and the folders made for it, while
  // empty, go.
  void conversionFailed(const Failure& failure);
  // The file no longer writes: its folders are left, and taken back while empty when it failed.
  void leaveOutputs(bool failed);
  // The folder named by a full disk or a refused permission: the one that was there before.
  Failure withRefusingFolder(Failure failure) const;
  void takeOutput(const QByteArray& bytes);
  void takeChunk(const QByteArray& bytes);
  void onToolFinished(int exitCode);

  QString source_;
  MediaFileSettings settings_;
  int position_;
  int count_;
  QString shownName_;
  QString base_;
  ConversionCall call_;
  QString folder_;  // where the output goes
  std::shared_ptr<RunOutputs> outputs_;
  QStringList madeFolders_;  // the folders the run made on this file's output path, outermost first
  QString partial_;          // the incomplete output while FFmpeg writes it
  bool partialRecorded_ = false;
  QStringList stampsBefore_;
  ToolProcess tool_;
  ConsoleChunker chunker_;
  DurationAndTime progress_;
  double speed_ = 0;
  QElapsedTimer converting_;
  FileProgress shown_;
  QString console_;
  qint64 freeAtWriteError_ = -1;  // the room left when FFmpeg first said the disk was full
  // The least room left read just before another file of the run took back its output.
  qint64 roomBeforeOthersTookBack_ = -1;
};

}  // namespace kx
