#pragma once

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <functional>

#include "media/MediaJob.h"
#include "run/RunEngine.h"
#include "run/RunOutputs.h"
#include "util/FileUtils.h"

namespace kx {

// A run of the waiting list: each waiting file converted by a MediaJob with the settings of
// the moment the run comes to it (choosing another type during a run changes the template for
// the files still to come).
class MediaRun : public QObject, public RunPlan {
  Q_OBJECT
 public:
  explicit MediaRun(std::function<MediaFileSettings()> settings) : settings_(std::move(settings)) {}
  std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) override {
    auto job = std::make_unique<MediaJob>(item.path, settings_(), position, count, outputs_);
    // Followed until it ends: connected before the engine, so it is let go first.
    QPointer<MediaJob> p(job.get());
    working_ << p;
    connect(job.get(), &RunJob::finished, this, [this, p] { working_.removeAll(p); });
    Q_EMIT jobMade(job.get(), item.id);
    return job;
  }
  // Files side by side must not meet: one file's output is never written by two conversions at
  // once, nor read while another writes it. The later file waits, and the one listed last
  // writes last, as one file after the other would. Paths are compared by the file they lead
  // to, so a linked folder or the same file listed twice under two names counts as one.
  bool mustWait(const RunItem& item) override {
    const QString source = QFileInfo(item.path).absoluteFilePath();
    const QString output = mediaOutputPath(item.path, settings_());
    for (const QPointer<MediaJob>& job : std::as_const(working_)) {
      if (!job) continue;
      const QString written = job->outputPath();
      if ((!output.isEmpty() &&
           ((!written.isEmpty() && samePlace(output, written)) || samePlace(output, job->source()))) ||
          (!written.isEmpty() && samePlace(source, written)))
        return true;
    }
    return false;
  }

 Q_SIGNALS:
  // A job was made for the next file, before it starts: the view follows its own signals.
  void jobMade(kx::MediaJob* job, quint64 id);

 private:
  std::function<MediaFileSettings()> settings_;
  QList<QPointer<MediaJob>> working_;
  // What the run's files write: the folders made for the run and the files being written.
  std::shared_ptr<RunOutputs> outputs_ = std::make_shared<RunOutputs>();
};

}  // namespace kx
