#include "pdf/PdfRun.h"

#include <QFileInfo>

#include "util/FileUtils.h"

namespace kx {

PdfRun::PdfRun(const QString& strCurrentPath, const PdfRenderSettings& render, PdfOutputChoice choice,
               PageReader& counter, int pdfsAtOnce)
    : work_(pdfWorkPaths(strCurrentPath)),
      render_(render),
      choice_(std::move(choice)),
      counter_(counter),
      pdfsAtOnce_(qMax(1, pdfsAtOnce)),
      folder_(std::make_shared<WorkFolder>()) {
  folder_->path = work_.workFolder;
  // Together the PDFs never start more renderers than a single one would.
  render_.budget = std::make_shared<RendererBudget>(render_.processes);
  // Side by side the pages are not held on show: the slot goes on at once.
  if (pdfsAtOnce_ > 1) render_.settleMs = 0;
}

PdfRun::~PdfRun() = default;

PdfRun::WorkFolder::~WorkFolder() {
  if (removeAtEnd) DelDirAll(path);
  lock.unlock();
  leftovers.forgotten(path);
}

bool PdfRun::lockWorkFolder(QString* error) {
  locked_ = folder_->lock.lock(work_.workFolder, error);
  // Only our own folder is recorded: another copy's goes when that copy says so.
  if (locked_ == FolderLock::Result::Locked) {
    folder_->leftovers = render_.leftovers;
    folder_->leftovers.recorded(LeftoverKind::WorkFolder, work_.workFolder);
  }
  return locked_ != FolderLock::Result::Failed;
}

std::unique_ptr<RunJob> PdfRun::jobFor(const RunItem& item, int position, int count) {
  const PdfWorkPaths work = pdfsAtOnce_ > 1 ? pdfSideBySidePaths(work_, ++jobs_) : work_;
  auto job = std::make_unique<PdfJob>(item.path, position, count, render_, choice_, counter_, work,
                                      locked_ == FolderLock::Result::HeldByOther);
  job->keepWhileAlive(folder_);
  Q_EMIT jobMade(job.get());
  return job;
}

void PdfRun::runEnds(bool endedEarly) {
  if (!folder_) return;
  // The folder of another copy of Korvex is never touched, and a run that was stopped leaves
  // the copy to the program that holds it.
  folder_->removeAtEnd = locked_ == FolderLock::Result::Locked && !endedEarly;
  folder_.reset();
}

void PdfRun::abort() {
  if (!folder_) return;
  // The renderers may still be ending: the folder goes once they have and their jobs let go.
  folder_->removeAtEnd = folder_->lock.locked();
  folder_.reset();
}

bool workFolderHeldByOther(const QString& strCurrentPath) {
  const QString folder = pdfWorkPaths(strCurrentPath).workFolder;
  if (!QFileInfo(folder).isDir()) return false;
  FolderLock look;
  return look.lock(folder, nullptr) == FolderLock::Result::HeldByOther;
}

}  // namespace kx
