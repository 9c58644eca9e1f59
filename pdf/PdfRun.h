#pragma once

#include <QObject>

#include "pdf/PdfJob.h"
#include "util/RunEngine.h"
#include "util/platform/FolderLock.h"

namespace kx {

// A run of the PDF list. It holds the working folder under strCurrentPath for the whole run:
// locked, so that a second copy of Korvex never works in the same folder, and removed at the
// end unless the run was stopped by a working copy that another program holds.
class PdfRun : public QObject, public RunPlan {
  Q_OBJECT
 public:
  PdfRun(const QString& strCurrentPath, const PdfRenderSettings& render, PdfOutputChoice choice, PageReader& counter);
  ~PdfRun() override;
  // Locks (and creates) the working folder; false with the path and the system's reason.
  bool lockWorkFolder(QString* error);

  std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) override;
  void runEnds(bool endedEarly) override;
  void abort() override;

 Q_SIGNALS:
  void jobMade(kx::PdfJob* job);

 private:
  PdfWorkPaths work_;
  PdfRenderSettings render_;
  PdfOutputChoice choice_;
  PageReader& counter_;
  FolderLock lock_;
  FolderLock::Result locked_ = FolderLock::Result::Failed;
};

}  // namespace kx
