#pragma once

#include <QObject>
#include <functional>

#include "media/MediaJob.h"
#include "util/RunEngine.h"

namespace kx {

// A run of the waiting list: each waiting file converted by a MediaJob with the settings of
// the moment the run comes to it (choosing another type during a run changes the template for
// the files still to come).
class MediaRun : public QObject, public RunPlan {
  Q_OBJECT
 public:
  explicit MediaRun(std::function<MediaFileSettings()> settings) : settings_(std::move(settings)) {}
  std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) override {
    auto job = std::make_unique<MediaJob>(item.path, settings_(), position, count);
    Q_EMIT jobMade(job.get(), item.id);
    return job;
  }

 Q_SIGNALS:
  // A job was made for the next file, before it starts: the view follows its own signals.
  void jobMade(kx::MediaJob* job, quint64 id);

 private:
  std::function<MediaFileSettings()> settings_;
};

}  // namespace kx
