#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <functional>

#include "packaging/MediumTool.h"
#include "run/FailureReason.h"
#include "run/RunEngine.h"
#include "util/ToolProcess.h"

namespace kx {

// What every file of a packaging run is handed over with, fixed when the run starts.
struct PackagingRunSettings {
  ToolInvocation tool;       // the packaging tool found on the medium
  bool withFolder = false;   // an output choice is selected
  QString folder;            // the output folder the tool gets
  QString predictionFolder;  // the folder the output-name prediction counts with
  QString key;               // the medium key
  QStringList nameExtensions;
  QStringList bodyExtensions;
  QStringList streamExtensions;
  // The log texts of the language file: tool failure, path too long, no such file.
  QString failedText;
  QString tooLongText;
  QString missingText;
  CauseTexts why;  // the user's words for the causes of a failure
};

// The check boxes, read when a file is decided on and again when its log line is written.
struct PackagingChoice {
  std::function<bool()> autoDetection;
  std::function<bool()> tvStream;
};

// Why the packaging tool failed, from (the end of) its error output: its decisive line, with
// the cause's sentence where one is named (`folder` the output folder it names); the log line
// when it printed nothing.
QString packagingToolReason(const QByteArray& errorOutput, const QString& logLine, const QString& folder,
                            const CauseTexts& why);

// One line of the input list: the checks, the switches, the packaging tool and its log line.
class PackagingJob : public RunJob {
  Q_OBJECT
 public:
  PackagingJob(const QString& path, int position, int count, const PackagingRunSettings& settings,
               PackagingChoice choice, QObject* parent = nullptr);
  void start() override;
  JobEnd abort() override;

 Q_SIGNALS:
  void message(const QString& text);  // "(2 / 5) clip.mp4"

 private:
  void onToolFinished(int exitCode);
  // Why the tool failed, from its error output; the log line when it printed nothing.
  QString toolReason(const QString& logLine);

  QString path_;
  int position_;
  int count_;
  PackagingRunSettings settings_;
  PackagingChoice choice_;
  QString shownName_;
  QTemporaryFile errors_;  // the tool's error output, read once it has ended
  ToolProcess tool_;
};

// A run over the input list: the number of lines is taken at the start (the list holds that
// many items), and each line is read when the run comes to it; a blank line is passed over.
class PackagingRun : public QObject, public RunPlan {
  Q_OBJECT
 public:
  PackagingRun(const PackagingRunSettings& settings, PackagingChoice choice, std::function<QString(int)> line)
      : settings_(settings), choice_(std::move(choice)), line_(std::move(line)) {}
  std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) override;

 Q_SIGNALS:
  void jobMade(kx::PackagingJob* job);

 private:
  PackagingRunSettings settings_;
  PackagingChoice choice_;
  std::function<QString(int)> line_;
};

}  // namespace kx
