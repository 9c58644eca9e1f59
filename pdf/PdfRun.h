#pragma once

#include <QObject>

#include <memory>

#include "pdf/PdfJob.h"
#include "platform/FolderLock.h"
#include "run/RunEngine.h"

namespace kx {

// A run of the PDF list. It holds the working folder under strCurrentPath for the whole run:
// locked, so that a second copy of Korvex never works in the same folder, and removed at the
// end unless the run was stopped by a working copy that another program holds. PDFs side by
// side each work in a folder of their own inside it and share one budget of renderers.
class PdfRun : public QObject, public RunPlan {
  Q_OBJECT
 public:
  // pdfsAtOnce: the PDFs the run works on side by side; one keeps the pause of a second before
  // each PDF is finished.
  PdfRun(const QString& strCurrentPath, const PdfRenderSettings& render, PdfOutputChoice choice, PageReader& counter,
         int pdfsAtOnce = 1);
  ~PdfRun() override;
  // Locks (and creates) the working folder; false with the path and the system's reason.
  bool lockWorkFolder(QString* error);

  std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int count) override;
  void runEnds(bool endedEarly) override;
  void abort() override;
  // A PDF running alone gets every renderer.
  bool sharesProcessors() const override { return true; }

 Q_SIGNALS:
  void jobMade(kx::PdfJob* job);

 private:
  // The locked working folder: it goes (when it is to) once the run and every job that was
  // cut off and still ends have let go of it.
  struct WorkFolder {
    QString path;
    FolderLock lock;
    bool removeAtEnd = false;
    LeftoverHooks leftovers;
    ~WorkFolder();
  };
  PdfWorkPaths work_;
  PdfRenderSettings render_;
  PdfOutputChoice choice_;
  PageReader& counter_;
  int pdfsAtOnce_;
  int jobs_ = 0;
  std::shared_ptr<WorkFolder> folder_;
  FolderLock::Result locked_ = FolderLock::Result::Failed;
};

// True when another copy of Korvex runs PDFs in the working folder under strCurrentPath now (it
// holds the folder's lock): a run started now would end at its first PDF. Looking makes no folder.
bool workFolderHeldByOther(const QString& strCurrentPath);

}  // namespace kx
